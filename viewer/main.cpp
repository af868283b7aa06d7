// kelvara_veru — the single-file viewer.
#include <QApplication>

#include "Unit1.h"
#include "messages.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kvx::desktop::LogMessagesIfAsked();
    QApplication::setApplicationName("Kelvara mini");
    QGuiApplication::setDesktopFileName("kelvara_veru");
    // The program's folder holds the library and the codec table;
    // KELVARA_PROGRAM_DIR names another one (tests).
    QString folder = qEnvironmentVariable("KELVARA_PROGRAM_DIR");
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();

    veru::TForm1 window(folder);
    // The paths as given, bytes and all (QApplication has taken its own options).
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) arguments << QByteArray(argv[i]);
    if (!window.Start(arguments)) return 1;
    window.show();
    return QApplication::exec();
}
