// SPDX-License-Identifier: MIT
// One file's analysis as every caller runs it: the record's path (or the
// refusal of a path the record cannot hold), detection, the reading options
// that apply to the detected code, the analysis, and the report text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kvx.h"

namespace kvx::desktop {

// The library's entry points, bound by name (the programs) or linked (kvxinfo).
struct KvxApi {
    int32_t (*GetDllVersion)(void) = nullptr;
    int32_t (*GetInfo)(FileInfo*) = nullptr;
    void (*Init)(void) = nullptr;
    void (*ReFormFull)(const FileInfo*, char*, int32_t) = nullptr;
    void (*GetFileFormat)(FileInfo*) = nullptr;
    void (*SetPath)(const char16_t*) = nullptr;
    void (*GetDllComment)(FileInfo*) = nullptr;
    void (*InitFree)(void) = nullptr;
    int32_t (*Unicode)(void) = nullptr;
    // The structured export; null with a library that has none.
    int32_t (*GetInfoFields)(FileInfo*, KvxFields*) = nullptr;
};

// The reading options the programs set after detection.  A read size of 0
// leaves the library's default.
struct ReadOptions {
    uint32_t mpeg_read_bytes = 0;  // MPEG program streams
    uint32_t asf_read_bytes = 0;   // ASF (WMV, WMA)
    bool delay_ms = false;         // MPEG-2 program stream delay notations
    bool delay_pts = false;
    bool delay_samples = false;
    bool wavpack_metaseek = false;
    bool flv_force_playtime = false;
};

// Sets the option bits and read size that concern fi.filetype.
void ApplyReadOptions(FileInfo& fi, const ReadOptions& options);

enum class PathStatus { kOk, kTooLong, kNoUtf16 };

// Zeroes the record and writes the path.  A path longer than the record
// holds (256 UTF-16 units) is never cut: the record gets code 3 and the
// library's text for it.  A name with no UTF-16 form (bytes that are not
// UTF-8) gets code 2 and the library's open-failure text.
PathStatus PrepareRecord(FileInfo& fi, std::u16string_view path);
PathStatus PrepareRecordUtf8(FileInfo& fi, std::string_view path);

// Detection, the reading options of the detected code, and the analysis of a
// record that holds its path.  `before_info` runs between detection and the
// analysis.  False when the file cannot be opened (the analysis is skipped).
// With `fields`, the analysis also fills the structured view (left zeroed
// by a library without it).
bool DetectAndAnalyze(const KvxApi& api, FileInfo& fi, const ReadOptions& options,
                      const std::function<void()>& before_info = {}, KvxFields* fields = nullptr);

// The whole analysis of one file into `fi`; a refused path skips the library.
PathStatus AnalyzeFile(const KvxApi& api, FileInfo& fi, std::string_view utf8_path, const ReadOptions& options,
                       KvxFields* fields = nullptr);

// The full report in CP932, as the viewer shows it (1,023 bytes at most).
std::string FullReport(const KvxApi& api, const FileInfo& fi);

}  // namespace kvx::desktop
