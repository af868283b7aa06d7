// SPDX-License-Identifier: MIT
// TForm2, the about box: the program's and the library's versions and the
// user's name.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace kelvara {

// "Kelvara 200601 Unicode /DLL 200601" followed by the library's comment.
QString VersionLine(int library_version, const QString& comment);

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // The text is built here, once, from a second reference to the library
    // of `program_folder`; without a library the labels stay empty.
    explicit TForm2(const QString& program_folder, QWidget* parent = nullptr);
    // Shows the box without blocking its owner, centred on it.
    void showCentredOn(QWidget* owner);

    QLabel* Label1 = nullptr;  // the version line
    QLabel* Label2 = nullptr;  // the user's name
};

}  // namespace kelvara
