// SPDX-License-Identifier: MIT
// FLAC: the stream information block for the audio line, then a walk over
// the metadata blocks noting a cue sheet, a Vorbis comment (with an embedded
// cue sheet) and a picture.
#include "flac.h"

#include <algorithm>

#include <cstring>

#include "audio_head.h"
#include "bytes.h"
#include "cp932.h"
#include "record.h"

namespace kvx {
namespace {

enum BlockType { kStreamInfo = 0, kPadding = 1, kApplication = 2, kSeekTable = 3, kVorbisComment = 4, kCueSheet = 5, kPicture = 6 };

struct BlocksSeen {
    bool cuesheet = false;
    int tracks = 0;
    bool comment = false;
    bool comment_cuesheet = false;  // a "CUESHEET=" entry in the Vorbis comment
    bool picture = false;
};

// True when one of the comment entries of a Vorbis comment block (its data
// from `at`, `length` bytes) is an embedded cue sheet.
bool HasCuesheetEntry(const HeadBytes& d, size_t at, size_t length) {
    if (!d.Has(at, length)) length = d.limit() > at ? d.limit() - at : 0;
    const size_t end = at + length;
    auto u32 = [&](size_t pos, uint32_t& v) {
        if (pos > end || end - pos < 4) return false;
        v = d.U32LE(pos);
        return true;
    };
    uint32_t vendor, count;
    if (!u32(at, vendor) || vendor > end - at - 4) return false;
    size_t pos = at + 4 + vendor;
    if (!u32(pos, count)) return false;
    pos += 4;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t len;
        if (!u32(pos, len) || len > end - pos - 4) return false;
        pos += 4;
        if (len >= 9 && d.Has(pos, 9) &&
            (std::memcmp(d.At(pos), "cuesheet=", 9) == 0 || std::memcmp(d.At(pos), "CUESHEET=", 9) == 0))
            return true;
        pos += len;
    }
    return false;
}

// The metadata blocks from offset 4 of the data, up to the last one or the
// end of the bytes read.
BlocksSeen WalkBlocks(const HeadBytes& d) {
    BlocksSeen seen;
    for (size_t pos = 4; d.Has(pos, 4);) {
        const uint8_t* h = d.At(pos);
        const bool last = h[0] & 0x80;
        const int type = h[0] & 0x7F;
        const size_t length = ReadU24BE(h + 1);
        const size_t data = pos + 4;
        size_t next = data + length;
        switch (type) {
        case kStreamInfo: next = pos + 38; break;
        case kPadding: {
            // Padding is stepped over by its zero bytes, not by its length.
            next = data;
            while (d.Has(next, 1) && *d.At(next) == 0) ++next;
            break;
        }
        case kSeekTable: next = data + (length + 17) / 18 * 18; break;
        case kVorbisComment:
            seen.comment = true;
            seen.comment_cuesheet |= HasCuesheetEntry(d, data, length);
            break;
        case kCueSheet:
            seen.cuesheet = true;
            seen.tracks = d.U8(data + 395);
            break;
        case kPicture: seen.picture = true; break;
        default: break;  // application and unknown blocks: by their length
        }
        if (last) break;
        pos = next;
    }
    return seen;
}

}  // namespace

FlacStreamInfo ReadFlacStreamInfo(const uint8_t* b) {
    // Block sizes and frame sizes (10 bytes), then 20 bits of rate, 3 of
    // channels - 1, 5 of bits - 1 and 36 of samples.
    FlacStreamInfo info;
    info.rate = uint32_t{b[10]} << 12 | uint32_t{b[11]} << 4 | b[12] >> 4;
    info.channels = (b[12] >> 1 & 7) + 1;
    info.bits = ((b[12] & 1) << 4 | b[13] >> 4) + 1;
    info.samples = uint64_t{b[13] & 15u} << 32 | ReadU32BE(b + 14);
    return info;
}

int ParseFlacFile(FileInfo* fi) {
    AudioFile a;
    if (OpenTaggedAudio(fi, a) != 0) return 1;
    const HeadBytes d(a.head);

    if ((d.U8(4) & 0x7F) != kStreamInfo) {
        AddFormatLine(fi, SJIS("*STREAMINFOが見つかりません"));
    } else {
        uint8_t block[18];
        for (size_t i = 0; i < sizeof block; ++i) block[i] = d.U8(8 + i);  // zero past the file's end
        const FlacStreamInfo info = ReadFlacStreamInfo(block);
        fi->playtime = Quotient(static_cast<double>(info.samples), info.rate);
        const double bitrate = Quotient(static_cast<double>(fi->filesize) * 8, fi->playtime);
        StreamFields fields;
        FlacFields(info, fields);
        if (bitrate > 0) {
            fields.bit_rate = bitrate;
            fields.bit_rate_measured = true;
        }
        AddAudioLine(fi, Sprintf("FLAC %uHz %dch %.3fkbps %dbit", info.rate, info.channels, Figure(bitrate * 0.001),
                                 info.bits)
                             .c_str(),
                     std::move(fields));
    }
    AddTagSummary(fi, TagSummary(a.tags));

    const BlocksSeen seen = WalkBlocks(d);
    if (seen.cuesheet) AddExtraLine(fi, Sprintf("CUESHEET[%d track(s)]", seen.tracks).c_str());
    if (seen.comment) AddExtraLine(fi, seen.comment_cuesheet ? "VORBISCOMMENT/cuesheet" : "VORBISCOMMENT");
    if (seen.picture) AddExtraLine(fi, "PICTURE");
    return 0;
}

void FlacFields(const FlacStreamInfo& info, StreamFields& f) {
    f.codec = "flac";
    if (info.rate > 0) f.sample_rate = static_cast<int>(info.rate);
    if (info.channels > 0) f.channels = info.channels;
    if (info.bits > 0) f.bit_depth = info.bits;
    if (info.samples > 0) {
        f.frames = static_cast<int64_t>(std::min<uint64_t>(info.samples, INT64_MAX));
        if (info.rate > 0) f.duration = static_cast<double>(info.samples) / info.rate;
    }
}

}  // namespace kvx
