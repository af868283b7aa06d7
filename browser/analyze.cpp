#include "analyze.h"

#include <QFileInfo>
#include <algorithm>

#include "extensions.h"
#include "qtext.h"

using kvx::desktop::FromCp932;

namespace kelvara {
namespace {

QString Bracketed(const char (*lines)[KVX_LINE_BYTES], int count) {
    QStringList parts;
    for (int i = 0; i < std::clamp(count, 0, static_cast<int>(KVX_STREAM_LINES)); ++i) parts << "[" + FromCp932(lines[i]) + "]";
    return parts.join(' ');
}

}  // namespace

AnalysisResult AnalyzeEntry(const kvx::desktop::KvxApi& api, const kvx::desktop::ReadOptions& options, FileEntry& e,
                            const std::function<void()>& before_info) {
    // A path with no UTF-16 form cannot be handed to the library.
    if (e.name_not_utf8) {
        e.cells[kNoticeRow][kNameColumn] = QStringLiteral("ファイルオープンエラー");
        return AnalysisResult::kOpenFailed;
    }
    const QString path = e.path();
    // Anything by that name but a folder is tried; the library refuses what
    // it cannot open (a FIFO, a device).
    if (const QFileInfo info(path); !info.exists() || info.isDir()) return AnalysisResult::kNoSuchFile;

    FileInfo fi;
    // A path longer than the record holds is not analysed: the record carries
    // its refusal, shown like any other finding.
    if (kvx::desktop::PrepareRecord(fi, kvx::desktop::ToU16(path)) == kvx::desktop::PathStatus::kOk &&
        !kvx::desktop::DetectAndAnalyze(api, fi, options, [&] {
            e.cells[kFileRow][kStreamColumn] = QStringLiteral("ファイル末尾検索中");
            if (before_info) before_info();
        })) {
        e.cells[kNoticeRow][kNameColumn] = QStringLiteral("ファイルオープンエラー");
        return AnalysisResult::kOpenFailed;
    }

    e.cells[kNoticeRow][kNameColumn] = kvx::desktop::FromU16(
        kvx::desktop::ExtensionNotice(fi, kvx::desktop::ExtensionOf(kvx::desktop::ToU16(e.name()))));
    if (int icon = AnalysedIcon(fi.filetype); icon != kNoIcon) e.file_icon = icon;
    e.other_icon = 0;

    const QString label = FromCp932(fi.label);
    QString video;
    if (fi.video_count > 0) video = label + " ";
    if (fi.video_count > 1) video += "[" + QString::number(fi.video_count) + "]";
    video += FromCp932(fi.video_line[0]);
    QString audio;
    if (fi.video_count == 0 && fi.audio_count > 0) audio = label + " ";
    if (fi.audio_count > 1) audio += "[" + QString::number(fi.audio_count) + "]";
    audio += FromCp932(fi.audio_line[0]);
    e.cells[kFileRow][kStreamColumn] = video;
    e.cells[kFolderRow][kStreamColumn] = audio.trimmed();

    e.cells[kNoticeRow][kStreamColumn] = FromCp932(fi.writing_app);
    e.cells[kFolderRow][kInfoColumn] = FromCp932(fi.extra_line[1]);
    e.cells[kNoticeRow][kInfoColumn] = FromCp932(fi.extra_line[0]);
    if (fi.filetype == FILETYPE_UNKNOWN) {
        e.cells[kFolderRow][kInfoColumn].clear();
        e.cells[kNoticeRow][kInfoColumn].clear();
    }
    e.cells[kFileRow][kSizeColumn] = QString::number(fi.filesize);
    e.cells[kFolderRow][kSizeColumn] = PlayTimeText(fi.playtime);

    e.streams[0] = Bracketed(fi.video_line, fi.video_count);
    e.streams[1] = Bracketed(fi.audio_line, fi.audio_count);
    if (fi.end_position > 0) e.streams[2] = QString::number(fi.end_position);

    if (fi.format_count > 0) {
        e.cells[kFileRow][kStreamColumn] = FromCp932(fi.format_line[0]);
        e.cells[kFolderRow][kStreamColumn] = FromCp932(fi.format_line[1]);
    }
    return AnalysisResult::kDone;
}

}  // namespace kelvara
