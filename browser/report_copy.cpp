// SPDX-License-Identifier: MIT
// The report copy's text: a fresh analysis of each file and its full report.
#include "report_copy.h"

#include <memory>

#include "qtext.h"

namespace kelvara {

// flv_force_playtime is cleared on a copy only, so the caller's options stay as they are. The type
// switch needs fi.filetype, so it must run after GetFileFormat. A transport stream first takes a
// nonzero mpeg_read_bytes as its max_read_size, then falls through to the end-position step.
void ApplyReportOptions(FileInfo& fi, const kvx::desktop::ReadOptions& options, const QString& end_position) {
    kvx::desktop::ReadOptions report = options;
    report.flv_force_playtime = false;
    kvx::desktop::ApplyReadOptions(fi, report);
    switch (fi.filetype) {
        case FILETYPE_MPEG2_TS:
            if (options.mpeg_read_bytes != 0) fi.max_read_size = options.mpeg_read_bytes;
            [[fallthrough]];
        case FILETYPE_MPEG1:
        case FILETYPE_MPEG1VCD:
        case FILETYPE_OGGMEDIA:
        case FILETYPE_MPEG2:
        case FILETYPE_MPEG:
            // An empty end position leaves the record's own value; a text that is not a number
            // reads as 0.
            if (!end_position.isEmpty()) fi.end_position = end_position.toULongLong();
            break;
    }
}

QString ReportText(const kvx::desktop::KvxApi& api, const std::vector<FileEntry>& entries, const QList<int>& files,
                   const kvx::desktop::ReadOptions& options, const QString& version_line) {
    QString text;
    // One heap record is reused for every file; PrepareRecord resets it for each path.
    auto fi = std::make_unique<FileInfo>();
    for (int file : files) {
        const FileEntry& e = entries[static_cast<size_t>(file)];
        // A path the record cannot hold is reported by its refusal alone.
        if (kvx::desktop::PrepareRecord(*fi, kvx::desktop::ToU16(e.path())) == kvx::desktop::PathStatus::kOk) {
            api.GetFileFormat(fi.get());
            // The order matters: detect the format, apply the options that depend on its type,
            // then read the info.
            ApplyReportOptions(*fi, options, e.streams[2]);
            api.GetInfo(fi.get());
        }
        // The report is built even when PrepareRecord refused the path; its CP932 bytes are
        // converted to QString.
        const std::string report = kvx::desktop::FullReport(api, *fi);
        text += e.name() + "\r\n" + kvx::desktop::FromCp932(report.c_str(), report.size()) + "\r\n";
    }
    // With no files, the text is the version line and CR LF alone.
    return text + version_line + "\r\n";
}

}  // namespace kelvara
