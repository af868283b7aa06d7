#include "browser_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Unit1.h"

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

std::unique_ptr<kelvara::TForm1> StartedWindow(const ProgramFolder& folder, const QStringList& arguments) {
    auto window = std::make_unique<kelvara::TForm1>(folder.path());
    window->Start(arguments);
    return window;
}

}  // namespace browsertest
