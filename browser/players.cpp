// Command lines of players as argument lists; the associated application and
// the file manager through the desktop's own services.
#include "players.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace kelvara {

Command PlayerCommand(const QString& player, const QString& target) { return {player, {target}}; }

void StartDetached(const Command& command) { QProcess::startDetached(command.program, command.arguments); }

void OpenWithAssociatedApplication(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void RevealInFileManager(const QString& path, QObject* context) {
    const QString folder = path.left(path.lastIndexOf('/') + 1);
    auto open_folder = [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        open_folder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, open_folder] {
        if (watcher->isError()) open_folder();
        watcher->deleteLater();
    });
}

}  // namespace kelvara
