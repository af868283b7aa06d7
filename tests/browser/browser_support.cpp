// SPDX-License-Identifier: MIT
#include "browser_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include "Unit1.h"
#include "filelist_model.h"

namespace browsertest {

// Each lambda captures `this`, so the recorder must outlive the seams it hands out. A question is
// recorded before it is answered, and Cancel wins over `answer` whenever `cancel` is set.
kelvara::CommandSeams CommandRecorder::seams() {
    kelvara::CommandSeams seams;
    seams.tell = [this](const QString& text) { messages << text; };
    seams.confirm = [this](const QString& question) {
        messages << question;
        return answer;
    };
    seams.ask = [this](const QString& question) {
        messages << question;
        if (cancel) return kvx::desktop::Answer::kCancel;
        return answer ? kvx::desktop::Answer::kYes : kvx::desktop::Answer::kNo;
    };
    seams.progress = [this](const kelvara::LoopProgress& at) {
        // A report with `part` exactly 0 comes before a file, for example "a.mp3 2/5". Any other
        // `part` falls between the pieces of a copy and prints with two decimals, for example 0.5
        // gives "a.mp3 0.50".
        steps << (at.part == 0 ? QString("%1 %2/%3").arg(at.entry->name()).arg(at.done).arg(at.total)
                               : QString("%1 %2").arg(at.entry->name()).arg(at.part, 0, 'f', 2));
        // An empty `goOn` is never called; the loop simply goes on.
        return !goOn || goOn(at);
    };
    return seams;
}

struct ProgramFolder::Impl {
    QTemporaryDir dir;
};

// Both files are symbolic links into the temporary folder, and any failure to link is ignored. An
// empty `library` leaves no libkvx.so in the folder. `impl_` is built in the initializer list, so
// `file()` already has a path here.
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
    // Opening with Truncate replaces any earlier content, and the bytes are written exactly as
    // given.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void CopyToNative(const QString& from, const QByteArray& to) {
    const QByteArray bytes = ReadBytes(from);
    // The POSIX call takes the name's bytes unchanged, so a name that is not UTF-8 survives.
    // O_CLOEXEC keeps this descriptor out of any program started later by exec.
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
    // The drop is sent only after the enter event is accepted, the same order a window system
    // uses.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

// `font` is taken by value, so setting the pixel size leaves the caller's font as it was.
bool DrawsABackslash(QFont font) {
    QImage glyph(120, 120, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    {
        QPainter painter(&glyph);
        font.setPixelSize(96);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(glyph.rect(), Qt::AlignCenter, "\\");
    }
    auto inked = [&](int x, int y) { return qGray(glyph.pixel(x, y)) < 128; };
    int first = glyph.height(), last = -1;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (inked(x, y)) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
    // This is false when there is no ink at all or when the ink covers only one row.
    if (last <= first) return false;
    // The ink's mean column in the top and in the bottom third.
    auto ink_column = [&](int from, int to) {
        double sum = 0, count = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (inked(x, y)) {
                    sum += x;
                    ++count;
                }
        return count > 0 ? sum / count : -1.0;
    };
    // For inked rows 10 to 99, third is 30, so the top band is rows 10 to 39 and the bottom band
    // is rows 70 to 99.
    const int third = (last - first + 1) / 3;
    const double top = ink_column(first, first + third), bottom = ink_column(last + 1 - third, last + 1);
    // The bottom's ink must lie more than an eighth of the height to the right of the top's: with
    // the rows above, 89 / 8 ≈ 11.1 pixels.
    return bottom - top > (last - first) / 8.0;
}

QAction* Action(QWidget* window, const QString& text) {
    // findChildren searches recursively, and the first action whose text matches is returned.
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == text) return action;
    return nullptr;
}

QString KvxinfoOutput(const QStringList& arguments) {
    QProcess kvxinfo;
    kvxinfo.start(BinFolder() + "kvxinfo", arguments);
    // The wait is 60000 ms, and a program that fails to start also ends up here. Only standard
    // output is returned; standard error is dropped.
    if (!kvxinfo.waitForFinished(60000)) return "kvxinfo did not finish\n";
    return QString::fromUtf8(kvxinfo.readAllStandardOutput());
}

void SelectRow(kelvara::TForm1* window, int row) {
    // Select adds to the current selection instead of replacing it, and Rows widens column 0 to
    // the whole row.
    window->ListView1->selectionModel()->select(window->model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::unique_ptr<kelvara::TForm1> StartedWindow(const ProgramFolder& folder, const QList<QByteArray>& arguments) {
    auto window = std::make_unique<kelvara::TForm1>(folder.path());
    window->Start(arguments);
    return window;
}

}  // namespace browsertest
