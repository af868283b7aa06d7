// SPDX-License-Identifier: MIT
// kelvara — the folder browser.
#include <QApplication>
#include <cstdio>

#include "Unit1.h"
#include "fonts.h"
#include "messages.h"
#include "program_start.h"
#include "translations.h"
#include "single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kvx::desktop::LogMessagesIfAsked();
    kvx::desktop::LoadQtTranslations();
    QApplication::setApplicationName("Kelvara");
    QApplication::setApplicationDisplayName("Kelvara");
    QGuiApplication::setDesktopFileName("kelvara");
    // Menus and Qt's dialogs show file names too: a backslash must read as one.
    kvx::desktop::UsePathFontByDefault();

    kvx::desktop::SingleInstance instance(kvx::desktop::DefaultLockPath());
    if (instance.heldElsewhere()) {
        kvx::desktop::ShowMessage(QStringLiteral("すでにプログラムは起動しています。"), nullptr,
                                  kvx::desktop::MessageKind::kWarning);
        return 0;
    }
    // A lock file that cannot be made says nothing of another instance: the
    // program starts without the guard, and says why on standard error.
    if (!instance.failure().isEmpty())
        std::fprintf(stderr, "kelvara: cannot create the lock file %s; starting without the single-instance guard\n",
                     qPrintable(instance.failure()));

    kelvara::TForm1 window(kvx::desktop::ProgramFolder());
    if (!window.Start(kvx::desktop::PathArguments(argc, argv))) return 1;
    window.show();
    return QApplication::exec();
}
