// SPDX-License-Identifier: MIT
// One listed file's analysis through the library, into its three rows.
#pragma once

#include <functional>

#include "analysis.h"
#include "filelist.h"

namespace kelvara {

enum class AnalysisResult {
    kDone,
    kNoSuchFile,  // the caller shows "ファイル名が不正(" + path + ")"
    kOpenFailed,  // the notice row now reads "ファイルオープンエラー"
};

// Analyses the entry's file and writes what the library found into its cells,
// icons and stream texts.  `before_info` runs after detection, once the video
// cell reads "ファイル末尾検索中", so the window can show it.
AnalysisResult AnalyzeEntry(const kvx::desktop::KvxApi& api, const kvx::desktop::ReadOptions& options, FileEntry& e,
                            const std::function<void()>& before_info = {});

}  // namespace kelvara
