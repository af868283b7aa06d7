// SPDX-License-Identifier: MIT
// The report copy: each chosen file analysed afresh and reported in full by
// the library, then the about box's version line.
#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "analysis.h"
#include "filelist.h"

namespace kelvara {

// Sets what the report's analysis reads after detection: the list's options
// (without the FLV play-time option), the MPEG read size for transport
// streams too, and the end position the list keeps for MPEG, OGM and
// transport stream files.
void ApplyReportOptions(FileInfo& fi, const kvx::desktop::ReadOptions& options, const QString& end_position);

// For each file (indices into `entries`, in that order): its name, CR LF,
// the library's full report and CR LF; then the version line and CR LF.
QString ReportText(const kvx::desktop::KvxApi& api, const std::vector<FileEntry>& entries, const QList<int>& files,
                   const kvx::desktop::ReadOptions& options, const QString& version_line);

}  // namespace kelvara
