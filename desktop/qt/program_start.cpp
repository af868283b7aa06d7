// SPDX-License-Identifier: MIT
// The program's folder and the command line's paths.
#include "program_start.h"

#include <QCoreApplication>

namespace kvx::desktop {

QString ProgramFolder() {
    QString folder = qEnvironmentVariable("KELVARA_PROGRAM_DIR");
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
    return folder;
}

QList<QByteArray> PathArguments(int argc, char** argv) {
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) arguments << QByteArray(argv[i]);
    return arguments;
}

}  // namespace kvx::desktop
