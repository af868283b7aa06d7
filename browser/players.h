// SPDX-License-Identifier: MIT
// Outside programs started for a listed file: the system's media player, the
// three configured players, the associated application and the file manager.
// Every program gets an argument list and is never started through a shell,
// so quotes, ";", "$()" or blanks in a name are only characters of one
// argument.  Full paths always begin with "/", so no name reads as an option.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QObject;

namespace kelvara {

// The fixed media player of "再生(mplayer2)".
constexpr const char* kSystemPlayer = "/usr/bin/mpv";

// A program and its arguments as the file system and the program see them:
// bytes, so that a name that is not UTF-8 reaches the player whole.
struct Command {
    QByteArray program;
    QList<QByteArray> arguments;
    bool operator==(const Command&) const = default;
};

// `player` with one argument: a file's full path, or a folder with its
// trailing "/".
Command PlayerCommand(const QString& player, const QByteArray& target);

// Starts the program detached (its own session, not waited for, reaped at
// once); a program without a "/" is looked up on PATH.  A program that cannot
// start is not reported.
void StartDetached(const Command& command);

// Opens the file with the application the desktop associates with it.
void OpenWithAssociatedApplication(const QString& path);

// Asks the desktop's file manager to show the file selected
// (org.freedesktop.FileManager1.ShowItems on the session bus); when no file
// manager answers, the file's folder is opened instead.  The answer is
// awaited in the event loop; `context` ends the wait when destroyed.
void RevealInFileManager(const QByteArray& path, QObject* context);

}  // namespace kelvara
