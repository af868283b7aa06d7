// Outside programs started for a listed file: the system's media player, the
// three configured players, the associated application and the file manager.
// Every program gets an argument list and is never started through a shell,
// so quotes, ";", "$()" or blanks in a name are only characters of one
// argument.  Full paths always begin with "/", so no name reads as an option.
#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace kelvara {

// The fixed media player of "再生(mplayer2)".
constexpr const char* kSystemPlayer = "/usr/bin/mpv";

struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

// `player` with one argument: a file's full path, or a folder with its
// trailing "/".
Command PlayerCommand(const QString& player, const QString& target);

// Starts the program detached, not waited for; a program that cannot start
// is not reported.
void StartDetached(const Command& command);

// Opens the file with the application the desktop associates with it.
void OpenWithAssociatedApplication(const QString& path);

// Asks the desktop's file manager to show the file selected
// (org.freedesktop.FileManager1.ShowItems on the session bus); when no file
// manager answers, the file's folder is opened instead.  The answer is
// awaited in the event loop; `context` ends the wait when destroyed.
void RevealInFileManager(const QString& path, QObject* context);

}  // namespace kelvara
