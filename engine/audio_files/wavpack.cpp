// WavPack: the source file's header stored in the first block (a wave header,
// or a DSDIFF or DSF header for one-bit audio), the correction file beside a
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

    const bool hybrid = FileExists(PathOf(fi) + u"c") == 0;  // x.wvc beside x.wv

    const StoredHeader s = FindStoredHeader(d);
    if (s.stop < 0) AddFormatLine(fi, SJIS("*dataチャンクが見つかりません"));
    const bool dsd = s.kind == 'F' || s.kind == 'D';
    if (s.riff <= 0 && !dsd) {
        // Nothing to report but the reason: no empty audio line is counted.
        fi->format_count = 0;
        AddFormatLine(fi, SJIS("*RIFFが見つかりません"));
        return 1;
    }
    fi->audio_count = 1;

    int format_tag = 0, channels = 0, block = 0, bits = 0;
    uint32_t rate = 0, data_size = 0;
    if (s.fmt >= 0) {
        const size_t f = static_cast<size_t>(s.fmt);
        format_tag = d.U16LE(f + 8);
        channels = d.U16LE(f + 10);
        rate = d.U32LE(f + 12);
        block = d.U16LE(f + 20);
        bits = d.U16LE(f + 22);
    }
    if (s.kind == 'd') data_size = d.U32LE(static_cast<size_t>(s.stop) + 4);
    const uint64_t frame_rate = uint64_t(block) * rate;
    fi->playtime = Quotient(data_size, static_cast<double>(frame_rate));

    if (dsd) {
        const HeadBytes stored(a.head, static_cast<size_t>(s.stop));
        if (s.kind == 'F') ReadDsdiffHeader(fi, stored);
        else ReadDsfHeader(fi, stored);
        SetText(fi->audio_line[0], (std::string("Wavpack ") + fi->audio_line[0]).c_str());
    } else {
        const std::string codec = AudioFormatTagName(static_cast<uint16_t>(format_tag));
        // The rate over whole seconds; a file under one second uses its exact length.
        const uint64_t whole = frame_rate != 0 ? data_size / frame_rate : 0;
        const double seconds = whole != 0 ? static_cast<double>(whole) : fi->playtime;
        const double bitrate = Quotient(static_cast<double>(fi->filesize), seconds) * 8;
        const bool lossy = d.U8(24) & 8;
        SetText(fi->audio_line[0], Sprintf("Wavpack4%s %s %s %uHz %dch %.3fkbps %dbit", hybrid ? "(Hybrid)" : "",
                                           lossy ? "Lossy" : "Lossless", codec.c_str(), rate, channels,
                                           Figure(bitrate * 0.001), bits)
                                       .c_str());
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
