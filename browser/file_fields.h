// SPDX-License-Identifier: MIT
// The structured view of one listed file for the fields window: a fresh
// analysis with the fields filled, as name and value rows.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "analysis.h"
#include "filelist.h"

namespace kelvara {

using FieldRow = QPair<QString, QString>;

// "container" / "matroska", "streams[0].width" / "1920" ...: every field the
// file states, in kvxinfo --json's order; empty when the library has no
// structured export or the path cannot be analysed.
QList<FieldRow> FieldRowsOf(const kvx::desktop::KvxApi& api, const FileEntry& entry,
                            const kvx::desktop::ReadOptions& options);

}  // namespace kelvara
