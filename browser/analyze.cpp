// SPDX-License-Identifier: MIT
#include "analyze.h"

#include <QFileInfo>

#include "extensions.h"
#include "list_cells.h"
#include "qtext.h"

namespace kelvara {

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

    const kvx::desktop::ListCells cells = kvx::desktop::CellsOf(fi);
    using kvx::desktop::FromU16;
    e.cells[kFileRow][kStreamColumn] = FromU16(cells.video);
    e.cells[kFolderRow][kStreamColumn] = FromU16(cells.audio);
    e.cells[kNoticeRow][kStreamColumn] = FromU16(cells.writing_app);
    e.cells[kFolderRow][kInfoColumn] = FromU16(cells.info1);
    e.cells[kNoticeRow][kInfoColumn] = FromU16(cells.info2);
    e.cells[kFileRow][kSizeColumn] = FromU16(cells.size);
    e.cells[kFolderRow][kSizeColumn] = FromU16(cells.playtime);
    e.streams[0] = FromU16(cells.video_streams);
    e.streams[1] = FromU16(cells.audio_streams);
    if (!cells.end_position.empty()) e.streams[2] = FromU16(cells.end_position);
    return AnalysisResult::kDone;
}

}  // namespace kelvara
