// SPDX-License-Identifier: MIT
// The library's ten exports.
#include <algorithm>
#include <cstring>
#include <string>

#include "codec.h"
#include "detect.h"
#include "dispatch.h"
#include "kvx.h"
#include "makeformat.h"
#include "read_cache.h"
#include "record.h"
#include "trace.h"

using namespace kvx;

namespace {

constexpr size_t kBodyLimit = 1024;

int Clamp(int32_t count, int capacity) { return std::clamp<int32_t>(count, 0, capacity); }

void AppendField(std::string& out, const char* field, size_t size) { out.append(field, strnlen(field, size)); }

void ReportInto(const FileInfo* info, char* out, int32_t capacity);

}  // namespace

extern "C" {

KVX_EXPORT void Init(void) {}
KVX_EXPORT void InitFree(void) {}
KVX_EXPORT int32_t GetDllVersion(void) { return KVX_VERSION; }
KVX_EXPORT int32_t Unicode(void) { return 1; }
KVX_EXPORT void GetDllComment(FileInfo*) {}
KVX_EXPORT void _GetFileFormat(FileInfo*) {}

// No exception may reach a caller through the C interface: every export
// that does work catches everything as its last guard (the parsers already
// turn a memory shortage into their own results).
KVX_EXPORT void SetPath(const char16_t* folder) {
    try {
        size_t n = 0;
        if (folder != nullptr)
            while (n < 255 && folder[n] != 0) ++n;
        SetCodecFolder(std::u16string_view(folder != nullptr ? folder : u"", n));
    } catch (...) {
        Trace("SetPath: exception caught");
    }
}

KVX_EXPORT void GetFileFormat(FileInfo* info) {
    if (info == nullptr) return;
    try {
        // What detection read is kept for the analysis of the same file
        // that normally follows.
        ReadCacheScope cache(PathOf(info), ReadCacheScope::kKeepForNextCall);
        DetectInto(info);
    } catch (...) {
        Trace("GetFileFormat: exception caught");
    }
}

// The record keeps what it held when an exception stopped the analysis, and
// the call reports a file that could not be analysed.
KVX_EXPORT int32_t GetInfo(FileInfo* info) {
    if (info == nullptr) return FILETYPE_ERROR;
    try {
        ReadCacheScope cache(PathOf(info));  // detection and the parser share what was read
        DetectInto(info);
        switch (info->filetype) {
            case FILETYPE_UNKNOWN:
            case FILETYPE_OPENFAILED:
            case FILETYPE_LONGPATH:
                return info->filetype;
        }
        return Dispatch(info);
    } catch (...) {
        Trace("GetInfo: exception caught");
        return FILETYPE_OPENFAILED;
    }
}

KVX_EXPORT void ReFormFull(const FileInfo* info, char* out, int32_t capacity) {
    if (info == nullptr || out == nullptr || capacity < 0) return;
    try {
        ReportInto(info, out, capacity);
    } catch (...) {
        Trace("ReFormFull: exception caught");
        out[0] = 0;
    }
}

}  // extern "C"

namespace {

void ReportInto(const FileInfo* info, char* out, int32_t capacity) {
    std::string body;
    auto lines = [&](const char (*field)[KVX_LINE_BYTES], int count, int capacity_lines, const char* counter) {
        count = Clamp(count, capacity_lines);
        if (counter != nullptr && count > 1) body += Sprintf(counter, count);
        for (int i = 0; i < count; ++i) {
            AppendField(body, field[i], KVX_LINE_BYTES);
            body += "\r\n";
        }
    };
    lines(info->format_line, info->format_count, KVX_FORMAT_LINES, nullptr);
    lines(info->video_line, info->video_count, KVX_STREAM_LINES, "[%d videos]\r\n");
    lines(info->audio_line, info->audio_count, KVX_STREAM_LINES, "[%d audios]\r\n");
    if (info->writing_app[0] != 0) {
        AppendField(body, info->writing_app, KVX_LINE_BYTES);
        body += "\r\n";
    }
    lines(info->extra_line, info->extra_count, KVX_STREAM_LINES, "[%d extras]\r\n");
    if (body.size() > kBodyLimit) body.resize(kBodyLimit);

    std::string label;
    AppendField(label, info->label, KVX_LABEL_BYTES);
    // A record handed in by a caller may hold any play time.
    const double playtime = SignedFigure(info->playtime);
    std::string time;
    timeformat(playtime, time);
    std::string report = body + Sprintf("%s %sByte %s(%.4fsec)", label.c_str(),
                                        FormatThousands(static_cast<int64_t>(info->filesize)).c_str(),
                                        time.c_str(), playtime);
    int streams = Clamp(info->video_count, KVX_STREAM_LINES) + Clamp(info->audio_count, KVX_STREAM_LINES) +
                  Clamp(info->extra_count, KVX_STREAM_LINES);
    report += streams == 0 ? Sprintf("[%d:%d.%d.%d]\r\n", info->filetype, info->video_count, info->audio_count,
                                     info->extra_count)
                           : "\r\n";
    size_t n = std::min(report.size(), static_cast<size_t>(capacity));
    std::memcpy(out, report.data(), n);
    out[n] = 0;
}

}  // namespace
