// SPDX-License-Identifier: MIT
// kelvara_veru — the single-file viewer.
#include <QApplication>

#include "Unit1.h"
#include "fonts.h"
#include "messages.h"
#include "program_start.h"
#include "translations.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kvx::desktop::LogMessagesIfAsked();
    kvx::desktop::LoadQtTranslations();
    // Qt's dialogs show file names too: a backslash must read as one.
    kvx::desktop::UsePathFontByDefault();
    QApplication::setApplicationName("Kelvara mini");
    QGuiApplication::setDesktopFileName("kelvara_veru");

    veru::TForm1 window(kvx::desktop::ProgramFolder());
    if (!window.Start(kvx::desktop::PathArguments(argc, argv))) return 1;
    window.show();
    return QApplication::exec();
}
