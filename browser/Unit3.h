// SPDX-License-Identifier: MIT
// TForm3 (analysis progress, also that of copying, moving and deleting files)
// and TForm4 (folder search progress): small windows above the main window
// with a stop button.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelvara {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    QPushButton* stopButton() const { return stop_; }
    // Shows the window centred on `owner`.
    void showCentredOn(QWidget* owner);

signals:
    void stopClicked();

protected:
    ProgressWindow(QWidget* parent, const QString& object_name);
    void closeEvent(QCloseEvent* event) override;
    QPushButton* stop_ = nullptr;
};

// TForm3's title while files are analysed.
inline QString AnalysisTitle() { return QStringLiteral("全ファイル解析中"); }

class TForm3 : public ProgressWindow {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    // What runs: "全ファイル解析中" for the analysis; the file commands that
    // use the window name themselves here while they run.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;  // folder of the file being analysed
    QLabel* Label3 = nullptr;  // its name
    QProgressBar* ProgressBar1 = nullptr;
};

class TForm4 : public ProgressWindow {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    QLabel* Label11 = nullptr;  // the folder being searched
};

}  // namespace kelvara
