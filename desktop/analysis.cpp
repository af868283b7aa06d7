// SPDX-License-Identifier: MIT
#include "analysis.h"

#include <cstring>

#include "cp932.h"
#include "messages.h"

namespace kvx::desktop {
namespace {

// The record must already be zeroed. strncpy copies at most KVX_LINE_BYTES - 1 bytes, so the
// line's last byte keeps that zero and the text stays terminated.
void Refuse(FileInfo& fi, int filetype, const std::string& line) {
    fi.filetype = filetype;
    fi.format_count = 1;
    std::strncpy(fi.format_line[0], line.c_str(), KVX_LINE_BYTES - 1);
}

}  // namespace

void ApplyReadOptions(FileInfo& fi, const ReadOptions& o) {
    // MPEG-2 falls through, so it gets its delay bits and the MPEG read size. Codes not listed are
    // left as detected.
    switch (fi.filetype) {
        case FILETYPE_MPEG2:
            if (o.delay_ms) fi.options |= OPT_DELAY_MS;
            if (o.delay_pts) fi.options |= OPT_DELAY_PTS;
            if (o.delay_samples) fi.options |= OPT_DELAY_SAMPLES;
            [[fallthrough]];
        case FILETYPE_MPEG1:
        case FILETYPE_MPEG1VCD:
        case FILETYPE_MPEG:
            if (o.mpeg_read_bytes != 0) fi.max_read_size = o.mpeg_read_bytes;
            break;
        case FILETYPE_WMV:
        case FILETYPE_WMA:
            if (o.asf_read_bytes != 0) fi.max_read_size = o.asf_read_bytes;
            break;
        case FILETYPE_WAVPACK:
            if (o.wavpack_metaseek) fi.options |= OPT_WAVPACK_METASEEK;
            break;
        case FILETYPE_FLV:
            if (o.flv_force_playtime) fi.options |= OPT_FLV_FORCE_PLAYTIME;
            break;
    }
}

PathStatus PrepareRecord(FileInfo& fi, std::u16string_view path) {
    std::memset(&fi, 0, sizeof fi);
    // The length is counted in UTF-16 units, the same unit the record stores.
    if (path.size() > KVX_PATH_UNITS) {
        Refuse(fi, FILETYPE_LONGPATH, LongPathMessage(static_cast<int>(path.size())));
        return PathStatus::kTooLong;
    }
    std::memcpy(fi.path, path.data(), path.size() * sizeof(char16_t));
    return PathStatus::kOk;
}

PathStatus PrepareRecordUtf8(FileInfo& fi, std::string_view path) {
    std::u16string wide;
    if (!Utf8ToUtf16(path, wide)) {
        // Zeroed here because this branch never reaches PrepareRecord, and Refuse expects a zeroed
        // record.
        std::memset(&fi, 0, sizeof fi);
        Refuse(fi, FILETYPE_OPENFAILED, OpenFailedMessage());
        return PathStatus::kNoUtf16;
    }
    return PrepareRecord(fi, wide);
}

bool DetectAndAnalyze(const KvxApi& api, FileInfo& fi, const ReadOptions& options,
                      const std::function<void()>& before_info, KvxFields* fields) {
    // Detection comes first because the detected filetype decides which options apply.
    // ApplyReadOptions must therefore sit between detection and the analysis.
    api.GetFileFormat(&fi);
    if (fi.filetype == FILETYPE_OPENFAILED) return false;
    ApplyReadOptions(fi, options);
    if (before_info) before_info();
    // Fields are filled only when the caller asks for them and the library exports GetInfoFields;
    // otherwise plain GetInfo runs.
    if (fields != nullptr && api.GetInfoFields != nullptr) api.GetInfoFields(&fi, fields);
    else api.GetInfo(&fi);
    return true;
}

PathStatus AnalyzeFile(const KvxApi& api, FileInfo& fi, std::string_view utf8_path, const ReadOptions& options,
                       KvxFields* fields) {
    PathStatus status = PrepareRecordUtf8(fi, utf8_path);
    // The open result is dropped here; callers see it through fi.filetype.
    if (status == PathStatus::kOk) DetectAndAnalyze(api, fi, options, {}, fields);
    return status;
}

std::string FullReport(const KvxApi& api, const FileInfo& fi) {
    char buffer[1024] = {};
    // The buffer is zeroed and the library gets one byte less than its size, so the last byte
    // stays NUL and the string ends there.
    api.ReFormFull(&fi, buffer, 1023);
    return buffer;
}

}  // namespace kvx::desktop
