// SPDX-License-Identifier: MIT
// What both programs take from their start: the program's folder and the
// paths given on the command line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kvx::desktop {

// The folder that holds the library and the codec table:
// KELVARA_PROGRAM_DIR when set (tests), otherwise the program's own folder.
// Needs the application object.
QString ProgramFolder();

// The paths as given, bytes and all, once QApplication has taken its own
// options out of argc and argv.
QList<QByteArray> PathArguments(int argc, char** argv);

// The folder with a trailing '/'.
inline QString WithSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

}  // namespace kvx::desktop
