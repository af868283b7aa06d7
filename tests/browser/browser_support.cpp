// SPDX-License-Identifier: MIT
#include "browser_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>
#include <fcntl.h>
#include <unistd.h>

#include "Unit1.h"
#include "filelist_model.h"

namespace browsertest {

struct ProgramFolder::Impl {
    QTemporaryDir dir;
};

ProgramFolder::ProgramFolder(const QString& library, bool with_table) : impl_(std::make_unique<Impl>()) {
    if (!library.isEmpty()) QFile::link(library, file("libkvx.so"));
    if (with_table) QFile::link(BinFolder() + "kvx-codec.ini", file("kvx-codec.ini"));
}

ProgramFolder::~ProgramFolder() = default;

QString ProgramFolder::path() const { return impl_->dir.path() + "/"; }

QString ProgramFolder::RealLibrary() { return BinFolder() + "libkvx.so"; }

QString StandIn(const char* name) { return QString(KVX_STANDIN_DIR) + "/" + name; }
QString SamplesFolder() { return QString(KVX_SAMPLES_DIR) + "/"; }
QString BinFolder() { return QString(KVX_BIN_DIR) + "/"; }

void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void CopyToNative(const QString& from, const QByteArray& to) {
    const QByteArray bytes = ReadBytes(from);
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) { /* the test sees it */ }
    ::close(fd);
}

QUrl FileUrl(const QByteArray& path) { return QUrl::fromEncoded("file://" + path.toPercentEncoding("/")); }

bool Drop(QWidget* window, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

QAction* Action(QWidget* window, const QString& text) {
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == text) return action;
    return nullptr;
}

QString KvxinfoOutput(const QStringList& arguments) {
    QProcess kvxinfo;
    kvxinfo.start(BinFolder() + "kvxinfo", arguments);
    if (!kvxinfo.waitForFinished(60000)) return "kvxinfo did not finish\n";
    return QString::fromUtf8(kvxinfo.readAllStandardOutput());
}

void SelectRow(kelvara::TForm1* window, int row) {
    window->ListView1->selectionModel()->select(window->model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::unique_ptr<kelvara::TForm1> StartedWindow(const ProgramFolder& folder, const QList<QByteArray>& arguments) {
    auto window = std::make_unique<kelvara::TForm1>(folder.path());
    window->Start(arguments);
    return window;
}

}  // namespace browsertest
