// kelvara — the folder browser.
#include <QApplication>
#include <cstdio>

#include "Unit1.h"
#include "messages.h"
#include "single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kvx::desktop::LogMessagesIfAsked();
    QApplication::setApplicationName("Kelvara");
    QApplication::setApplicationDisplayName("Kelvara");
    QGuiApplication::setDesktopFileName("kelvara");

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
    // The program's folder holds the library, the codec table and the
    // settings file; KELVARA_PROGRAM_DIR names another one (tests).
    QString folder = qEnvironmentVariable("KELVARA_PROGRAM_DIR");
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();

    kelvara::TForm1 window(folder);
    // The paths as given, bytes and all (QApplication has taken its own options).
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) arguments << QByteArray(argv[i]);
    if (!window.Start(arguments)) return 1;
    window.show();
    return QApplication::exec();
}
