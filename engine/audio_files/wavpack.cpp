// SPDX-License-Identifier: MIT
// WavPack: the source file's header stored in the first block (a wave header,
// or a DSDIFF or DSF header for one-bit audio) or, when none is stored, the
// first block's own header and metadata; the correction file beside a
// hybrid file, and the walk over the blocks for a stored MD5 checksum.
#include "wavpack.h"

#include <algorithm>
#include <cstring>

#include "audio_head.h"
#include "bytes.h"
#include "cp932.h"
#include "dsd.h"
#include "makeformat.h"
#include "mp4_avi_flv_asf/riff_formats.h"
#include "record.h"

namespace kvx {
namespace {

constexpr uint8_t kMd5SubBlock = 0x26;
constexpr uint8_t kChannelInfoSubBlock = 0x0D;
constexpr uint8_t kSampleRateSubBlock = 0x27;
constexpr uint8_t kWaveHeaderSubBlock = 0x21, kOtherHeaderSubBlock = 0x23;

// Block header flags.
constexpr uint32_t kBytesStored = 3, kMonoFlag = 4, kFloatData = 0x80, kDsdFlag = 0x80000000u;
constexpr int kShiftLsb = 13, kRateLsb = 23;

// What the first block states of audio whose source header was not stored.
struct BlockAudio {
    uint32_t rate = 0;
    int channels = 0, bits = 0;
    uint16_t format_tag = 1;  // PCM, or IEEE float
    int64_t samples = -1;     // -1 unknown
};

// Calls `visit(id, data, bytes, whole)` for each metadata sub-block of the
// first block, in order, until it returns false: the id's low six bits, where
// its data starts, its bytes, and whether they lie inside the block.  A
// sub-block is an id byte (0x80: a 3-byte size, 0x40: one byte less than the
// words state), the size in 16-bit words, the data.
template <typename Visit>
void ForEachSubBlock(const HeadBytes& d, Visit&& visit) {
    const uint64_t block_end = std::min<uint64_t>(uint64_t{d.U32LE(4)} + 8, d.limit());
    for (uint64_t at = 32; at + 2 <= block_end;) {
        const uint8_t id = d.U8(static_cast<size_t>(at));
        const bool large = (id & 0x80) != 0;
        uint64_t words = d.U8(static_cast<size_t>(at + 1));
        if (large) words |= uint64_t{d.U16LE(static_cast<size_t>(at + 2))} << 8;
        const uint64_t data = at + (large ? 4 : 2);
        const uint64_t bytes = words * 2 - ((id & 0x40) != 0 && words != 0 ? 1 : 0);
        if (!visit(static_cast<uint8_t>(id & 0x3F), data, bytes, data + bytes <= block_end)) return;
        at = data + words * 2;
    }
}

// The first block's header and its metadata sub-blocks (channel count and a
// rate the header's table has no index for).  False unless a block of PCM
// audio that stores no source header starts the data.
bool ReadBlockAudio(const HeadBytes& d, BlockAudio& a) {
    static constexpr uint32_t kRates[15] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                            32000, 44100, 48000, 64000, 88200, 96000, 192000};
    if (!d.TextAt(0, "wvpk") || !d.Has(0, 32)) return false;
    const uint32_t flags = d.U32LE(24);
    if ((flags & kDsdFlag) != 0) return false;
    const uint32_t total = d.U32LE(12);
    const uint32_t total_high = d.U8(11);  // a 40-bit count: each 2^32 keeps one value for "unknown"
    if (total != 0xFFFFFFFFu) a.samples = static_cast<int64_t>(total) + (int64_t{total_high} << 32) - total_high;
    const uint32_t rate_index = flags >> kRateLsb & 15;
    a.rate = rate_index < 15 ? kRates[rate_index] : 0;
    a.channels = (flags & kMonoFlag) != 0 ? 1 : 2;
    if ((flags & kFloatData) != 0) {
        a.format_tag = 3;
        a.bits = 32;
    } else {
        a.bits = static_cast<int>(((flags & kBytesStored) + 1) * 8 - (flags >> kShiftLsb & 31));
    }
    bool stored_header = false;
    ForEachSubBlock(d, [&](uint8_t id, uint64_t data, uint64_t bytes, bool whole) {
        if (!whole) return false;
        const size_t p = static_cast<size_t>(data);
        if (id == kWaveHeaderSubBlock || id == kOtherHeaderSubBlock) {
            stored_header = true;
            return false;
        }
        if (id == kChannelInfoSubBlock && bytes >= 1) {
            // The count, with four more bits in its third byte in the longer form.
            a.channels = bytes >= 6 ? (d.U8(p) | (d.U8(p + 2) & 15) << 8) + 1 : d.U8(p);
        } else if (id == kSampleRateSubBlock && bytes >= 3) {
            a.rate = d.U8(p) | d.U8(p + 1) << 8 | d.U8(p + 2) << 16;
            if (bytes >= 4) a.rate |= uint32_t{d.U8(p + 3)} << 24;
        }
        return true;
    });
    return !stored_header;
}

// The stored header, found in the first 4,096 bytes of the data.
struct StoredHeader {
    int64_t riff = -1, fmt = -1;  // the last of each before the stop
    int64_t stop = -1;            // where "FRM8", "DSD " or "data" stands
    char kind = 0;                // 'F' DSDIFF, 'D' DSF, 'd' wave data
};

StoredHeader FindStoredHeader(const HeadBytes& d) {
    StoredHeader s;
    const size_t end = std::min<size_t>(4096, d.limit());
    if (!d.Has(0, std::min(end + 3, d.limit()))) return s;
    for (size_t i = 0; i < end && d.Has(i, 4); ++i) {
        const uint8_t* p = d.At(i);
        if (p[0] != 'R' && p[0] != 'f' && p[0] != 'F' && p[0] != 'D' && p[0] != 'd') continue;
        if (std::memcmp(p, "RIFF", 4) == 0) s.riff = static_cast<int64_t>(i);
        if (std::memcmp(p, "fmt ", 4) == 0) s.fmt = static_cast<int64_t>(i);
        const char kind = std::memcmp(p, "FRM8", 4) == 0   ? 'F'
                          : std::memcmp(p, "DSD ", 4) == 0 ? 'D'
                          : std::memcmp(p, "data", 4) == 0 ? 'd'
                                                           : 0;
        if (kind != 0) {
            s.stop = static_cast<int64_t>(i);
            s.kind = kind;
            break;
        }
    }
    return s;
}

// Whether the first block carries a correction bitstream and no audio
// bitstream of its own: the correction file (.wvc) of a hybrid file, whose
// audio lies in the file beside it.
bool IsCorrectionBlock(const HeadBytes& d) {
    constexpr uint8_t kAudioBitstream = 0x0A, kCorrectionBitstream = 0x0B;
    if (!d.TextAt(0, "wvpk") || !d.Has(0, 32)) return false;
    bool audio = false, correction = false;
    ForEachSubBlock(d, [&](uint8_t id, uint64_t, uint64_t, bool) {
        audio = id == kAudioBitstream;
        correction |= id == kCorrectionBitstream;
        return !audio;
    });
    return correction && !audio;
}

// Walks the blocks from the start of the file: true when the first
// sub-block of some block is an MD5 checksum.  A block shorter than its own
// 32-byte header ends the walk, so every step moves on by at least that.
bool FindMd5Block(MediaFile& f) {
    uint8_t window[4096];
    uint64_t window_at = 0;
    size_t window_len = 0;
    uint32_t last_size = 0;
    for (uint64_t pos = 0; pos < f.size;) {
        if (pos < window_at || pos + 33 > window_at + window_len) {
            // Small blocks are read many at a time, large ones one header each.
            const uint32_t want = last_size != 0 && last_size < sizeof window ? sizeof window : 40;
            SeekMediaFile(f, static_cast<int64_t>(pos), kSeekBegin);
            window_at = pos;
            window_len = ReadMediaFile(f, window, want);
            if (window_len < 33) return false;
        }
        const uint8_t* b = window + (pos - window_at);
        if (std::memcmp(b, "wvpk", 4) != 0) return false;
        const uint32_t size = ReadU32LE(b + 4);
        if (b[32] == kMd5SubBlock) return true;
        if (size < 24) return false;
        last_size = size;
        pos += 8 + uint64_t{size};
    }
    return false;
}

}  // namespace

int ParseWavPackFile(FileInfo* fi) {
    AudioFile a;
    if (OpenTaggedAudio(fi, a) != 0) return 1;
    const HeadBytes d(a.head);
    if (IsCorrectionBlock(d)) {
        // Not audio on its own: no line, no play time to count twice.
        AddFormatLine(fi, SJIS("*Wavpack補正ファイル(.wvc)です。音声は.wvファイルにあります"));
        return 0;
    }

    const bool hybrid = FileExists(PathOf(fi) + u"c") == 0;  // x.wvc beside x.wv

    const StoredHeader s = FindStoredHeader(d);
    const bool dsd = s.kind == 'F' || s.kind == 'D';
    BlockAudio unstored;
    const bool from_block = s.riff <= 0 && !dsd && ReadBlockAudio(d, unstored);
    if (s.stop < 0 && !from_block) AddFormatLine(fi, SJIS("*dataチャンクが見つかりません"));
    if (s.riff <= 0 && !dsd && !from_block) {
        // Nothing to report but the reason: no empty audio line is counted.
        fi->format_count = 0;
        AddFormatLine(fi, SJIS("*RIFFが見つかりません"));
        return 1;
    }
    fi->audio_count = 1;

    int format_tag = 0, channels = 0, block = 0, bits = 0;
    uint32_t rate = 0, data_size = 0;
    uint64_t frame_rate = 0;
    if (from_block) {
        // No source header (as ffmpeg writes the format): the block states
        // rate, channels and depth; its sample count gives the play time.
        format_tag = unstored.format_tag;
        channels = unstored.channels;
        rate = unstored.rate;
        bits = unstored.bits;
        fi->playtime = unstored.samples > 0 ? Quotient(static_cast<double>(unstored.samples), rate) : 0;
    } else if (s.fmt >= 0) {
        const size_t f = static_cast<size_t>(s.fmt);
        format_tag = d.U16LE(f + 8);
        channels = d.U16LE(f + 10);
        rate = d.U32LE(f + 12);
        block = d.U16LE(f + 20);
        bits = d.U16LE(f + 22);
    }
    if (!from_block) {
        if (s.kind == 'd') data_size = d.U32LE(static_cast<size_t>(s.stop) + 4);
        frame_rate = uint64_t(block) * rate;
        fi->playtime = Quotient(data_size, static_cast<double>(frame_rate));
    }

    if (dsd) {
        const HeadBytes stored(a.head, static_cast<size_t>(s.stop));
        if (s.kind == 'F') ReadDsdiffHeader(fi, stored);
        else ReadDsfHeader(fi, stored);
        SetText(fi->audio_line[0], (std::string("Wavpack ") + fi->audio_line[0]).c_str());
    } else {
        const std::string codec = AudioFormatTagName(static_cast<uint16_t>(format_tag));
        // The rate over whole seconds; a file under one second uses its exact length.
        const uint64_t whole = from_block ? static_cast<uint64_t>(fi->playtime)
                                          : frame_rate != 0 ? data_size / frame_rate : 0;
        const double seconds = whole != 0 ? static_cast<double>(whole) : fi->playtime;
        const double bitrate = Quotient(static_cast<double>(fi->filesize), seconds) * 8;
        const bool lossy = d.U8(24) & 8;
        SetText(fi->audio_line[0], Sprintf("Wavpack4%s %s %s %uHz %dch %.3fkbps %dbit", hybrid ? "(Hybrid)" : "",
                                           lossy ? "Lossy" : "Lossless", codec.c_str(), rate, channels,
                                           Figure(bitrate * 0.001), bits)
                                       .c_str());
    }

    // The one stream, whose line was written in place.
    if (StreamFields* stream = StreamAt(StreamKind::kAudio, 0)) {
        stream->codec = "wavpack";
        if (!dsd && rate > 0 && rate <= INT32_MAX) stream->sample_rate = static_cast<int>(rate);
        if (!dsd && channels > 0) stream->channels = channels;
        if (!dsd && bits > 0) stream->bit_depth = bits;
    }
    const bool md5 = (fi->options & OPT_WAVPACK_METASEEK) && FindMd5Block(a.file);
    std::string summary;
    if (a.tags.id3v2 > 0) summary = Sprintf("ID3v2(%dByte)", a.tags.id3v2);
    if (a.tags.ape != 0 || a.tags.apetagex != 0) AppendText(summary, "APETAG", kJoinComma);
    if (a.tags.id3v1 != 0 && a.tags.apetagex == 0) AppendText(summary, "ID3v1", kJoinComma);
    if (md5) AppendText(summary, "META(MD5)", kJoinComma);
    AddTagSummary(fi, summary);
    return 0;
}

}  // namespace kvx
