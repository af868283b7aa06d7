// SPDX-License-Identifier: MIT
// AAC stream files: the first frame of an ADTS or LOAS stream for the line,
// the frames counted for the play time (every frame holds 1,024 samples of
// each channel at the core rate), and the tags around them as the MPEG audio
// file lists them.
#include "aac_file.h"

#include <algorithm>
#include <cstring>

#include "aac.h"
#include "detect.h"
#include "latm.h"
#include "mediafile.h"
#include "mp4_avi_flv_asf/mp4.h"
#include "record.h"
#include "tags.h"
#include "trace.h"

namespace kvx {
namespace {

// Frames are counted over at most these bytes; beyond them the stream's
// frames are taken to be the size of those counted.
constexpr size_t kFrameWalk = 256 * 1024;
// The first frame is looked for in these bytes after the ID3v2 tags.
constexpr size_t kSyncSearch = 5120;
constexpr size_t kFrameHeader = 9;  // an ADTS header with its CRC; a LOAS one is 3

struct FrameCount {
    uint64_t frames = 0;  // of the whole stream
    uint64_t walked_frames = 0, walked_bytes = 0;
};

// Counts the frames that follow each other from `at` (the length of each
// taken by `bytes_of`) over the stream's `data` bytes.
template <typename BytesOf>
FrameCount CountFrames(FileHead& head, size_t at, uint64_t data, BytesOf&& bytes_of) {
    FrameCount c;
    size_t pos = at;
    while (pos - at < kFrameWalk && pos - at < data && head.Has(pos, kFrameHeader)) {
        const int n = bytes_of(head.At(pos));
        if (n == 0) break;
        pos += static_cast<size_t>(n);
        ++c.walked_frames;
    }
    c.walked_bytes = std::min<uint64_t>(pos - at, data);
    if (c.walked_bytes >= data || c.walked_frames == 0) c.frames = c.walked_frames;
    else c.frames = data * c.walked_frames / c.walked_bytes;
    return c;
}

}  // namespace

int ParseAacFile(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    uint8_t start[12] = {};
    ReadMediaFile(f, start, sizeof start);
    if (IsBoxStart(start)) {
        CloseMediaFile(f);
        return ParseQuickTime(fi);
    }
    TagSizes tags;
    osd_gettagsize(f, tags);
    FileHead head;
    if (head.Load(f, static_cast<uint64_t>(tags.id3v2)) != 0) return 1;
    // Zero bytes after the tags, then the first frame that the next follows.
    size_t zeros = 0;
    while (head.Has(zeros, 1) && *head.At(zeros) == 0 && zeros < kSyncSearch) ++zeros;
    size_t first = zeros;
    bool adts = false, loas = false;
    for (; first < zeros + kSyncSearch && head.Has(first, kFrameHeader); ++first) {
        const int a = AdtsFrameBytes(head.At(first));
        if (a != 0 && head.Has(first + static_cast<size_t>(a), kFrameHeader) &&
            AdtsFrameBytes(head.At(first + static_cast<size_t>(a))) != 0) {
            adts = true;
            break;
        }
        const int l = LoasFrameBytes(head.At(first));
        if (l != 0 && head.Has(first + static_cast<size_t>(l), 3) &&
            LoasFrameBytes(head.At(first + static_cast<size_t>(l))) != 0) {
            loas = true;
            break;
        }
    }
    if (!adts && !loas) return 1;
    SetText(fi->label, adts ? "[AAC(ADTS)]" : "[AAC(LOAS)]");
    tags.other = static_cast<int32_t>(first - zeros);
    const uint64_t tagged = static_cast<uint64_t>(tags.id3v2) + tags.id3v1 + tags.ape + first;
    const uint64_t data = fi->filesize > tagged ? fi->filesize - tagged : 0;

    double rate = 0;
    if (adts) {
        AdtsHeader h;
        if (ParseAdtsHeader(head.At(first), h) != 0) return 1;
        const FrameCount c = CountFrames(head, first, data, AdtsFrameBytes);
        rate = h.samplerate;
        // The stream's average frame and rate, in the form of the first frame's line.
        if (c.walked_frames != 0) h.frame_length = static_cast<int>((c.walked_bytes + c.walked_frames / 2) / c.walked_frames);
        h.bitrate = static_cast<int>(static_cast<int64_t>(h.samplerate) * h.frame_length * 8 / 1024);
        StreamFields fields;
        AdtsFields(h, fields);
        AddAudioLine(fi, AdtsText(h).c_str(), std::move(fields));
        fi->playtime = static_cast<double>(c.frames) * 1024 / rate;
    } else {
        // The configuration may come with a later frame than the first.
        const size_t reach = std::min<size_t>(head.limit() - first, 64 * 1024);
        LatmConfig config;
        if (!head.Has(first, reach) || FindLatmConfig(head.At(first), reach, config) != 0) return 1;
        const FrameCount c = CountFrames(head, first, data, LoasFrameBytes);
        rate = AacSampleRate(config.aac.frequency_index);
        if (c.walked_frames != 0)
            config.frame_bytes = static_cast<uint32_t>((c.walked_bytes + c.walked_frames / 2) / c.walked_frames);
        StreamFields fields;
        AacFields(config.aac, fields);
        fields.codec = "aac_latm";
        AddAudioLine(fi, LatmText(config).c_str(), std::move(fields));
        if (rate > 0) fi->playtime = static_cast<double>(c.frames) * 1024 / rate;
    }
    const std::string note = TagNoteText(tags, zeros != 0);
    if (!note.empty()) AddExtraLine(fi, note.c_str());
    Trace("aac file: %s from %zu, %g Hz", adts ? "ADTS" : "LOAS", first, rate);
    return 0;
}

}  // namespace kvx
