// SPDX-License-Identifier: MIT
// Command lines of players as argument lists; the associated application and
// the file manager through the desktop's own services.
#include "players.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace kelvara {
namespace {

// A file URL spelling every byte of the path ("%E9" for a byte that is not
// UTF-8).
QString FileUri(const QByteArray& path) { return QString::fromLatin1("file://" + path.toPercentEncoding("/")); }

}  // namespace

Command PlayerCommand(const QString& player, const QByteArray& target) { return {QFile::encodeName(player), {target}}; }

void StartDetached(const Command& command) {
    QByteArray program = command.program;
    if (!program.contains('/')) program = QFile::encodeName(QStandardPaths::findExecutable(QFile::decodeName(program)));
    if (program.isEmpty()) return;
    // Everything the children use is made before fork: between fork and exec
    // only calls that are safe there are made.
    std::vector<QByteArray> strings{program};
    for (const QByteArray& argument : command.arguments) strings.push_back(argument);
    std::vector<char*> argv;
    for (QByteArray& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    // The player runs as a grandchild in a session of its own, so that it
    // outlives this program and never stays a zombie of it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(0);
    }
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void OpenWithAssociatedApplication(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void RevealInFileManager(const QByteArray& path, QObject* context) {
    const QByteArray folder = path.left(path.lastIndexOf('/') + 1);
    auto open_folder = [folder] { QDesktopServices::openUrl(QUrl(FileUri(folder))); };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        open_folder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{FileUri(path)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, open_folder] {
        if (watcher->isError()) open_folder();
        watcher->deleteLater();
    });
}

}  // namespace kelvara
