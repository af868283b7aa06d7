// SPDX-License-Identifier: MIT
#include "Unit2.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "binding.h"
#include "platform.h"
#include "qtext.h"

namespace kelvara {

// The library version is zero-padded to at least six digits, so 1234 gives "DLL 001234". The
// comment is appended with no separator in between.
QString VersionLine(int library_version, const QString& comment) {
    return QStringLiteral("Kelvara 200601 Unicode /") + QString::asprintf("DLL %.06d", library_version) + comment;
}

TForm2::TForm2(const QString& program_folder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("Form2");
    setWindowTitle("Kelvara ver.");
    setModal(false);
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), "IPAPGothic", "IPAGothic"});
    font.setPixelSize(12);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    QFont large = font;
    large.setPixelSize(16);
    Label1->setFont(large);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    auto* ok = new QPushButton("OK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // This binding is separate from the main window's, and is made and released within the
    // constructor, so the text is fixed from here on. When binding fails, both labels keep their
    // empty text.
    kvx::desktop::Binding library = kvx::desktop::BindLibrary(program_folder.toStdString());
    if (library.ok()) {
        auto fi = std::make_unique<FileInfo>();  // zeroed
        library.api.GetDllComment(fi.get());
        // The library's comment arrives as CP932 bytes in the record and is converted before it
        // joins the version line.
        Label1->setText(VersionLine(library.api.GetDllVersion(), kvx::desktop::FromCp932(fi->comment)));
        Label2->setText(QStringLiteral("ユーザー名:") + QString::fromStdString(kvx::desktop::UserName()));
    }
    // Unbind runs whether or not the binding succeeded.
    kvx::desktop::Unbind(library);
}

// adjustSize comes first so that rect() has the final size when the box is centred. raise brings
// an already visible box back to the front.
void TForm2::showCentredOn(QWidget* owner) {
    adjustSize();
    if (owner != nullptr) move(owner->geometry().center() - rect().center());
    show();
    raise();
}

}  // namespace kelvara
