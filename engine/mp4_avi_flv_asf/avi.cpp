// SPDX-License-Identifier: MIT
// RIFF AVI files: extension RIFF count, the chunk walk over the first 2 MiB,
// the entry pass over main, stream and format headers, and the video report.
#include "avi.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "buffer.h"
#include "bytes.h"
#include "codec_ids.h"
#include "frame_rate.h"
#include "codec.h"
#include "cp932.h"
#include "makeformat.h"
#include "mediafile.h"
#include "read_cache.h"
#include "record.h"
#include "riff_formats.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr uint64_t kWalkBound = 0x200000;    // headers are walked within the first 2 MiB
constexpr uint32_t kHeaderRead = 256;        // bytes read of a header chunk
constexpr uint64_t kReadBound = kWalkBound + 8 + kHeaderRead;  // nothing of the walk lies beyond
constexpr int32_t kMaxExtensions = 65536;    // extension RIFFs counted (64 TiB of 1 GiB RIFFs)

bool IdIs(const RiffChainEntry& e, const char* id) { return std::memcmp(e.id, id, 4) == 0; }

bool IsListType(const RiffChainEntry& e) {
    static const char* const kTypes[8] = {"hdrl", "strl", "odml", "INFO", "movi", "rec ", "DXDT", "AVIX"};
    for (const char* t : kTypes)
        if (IdIs(e, t)) return true;
    return false;
}

// The NUL-terminated text of at most `limit` bytes at `pos`.
std::string TextAt(ReadWindow& r, uint64_t pos, size_t limit) {
    uint8_t text[kHeaderRead];
    size_t got = r.Read(pos, text, limit);
    return TextToNul(text, got);
}

// RIFFs after the first one (OpenDML "AVIX"): their count, and the sizes of
// their movi lists added to totalmovi.
void CountExtensions(MediaFile& f, AviStruct& a) {
    uint8_t head[20];
    SeekMediaFile(f, 0, kSeekBegin);
    if (ReadMediaFile(f, head, 8) != 8) return;
    uint64_t pos = uint64_t{ReadU32LE(head + 4)} + 8;
    while (pos < f.size && a.avix_count < kMaxExtensions) {
        std::memset(head, 0, sizeof head);
        SeekMediaFile(f, static_cast<int64_t>(pos), kSeekBegin);
        if (ReadMediaFile(f, head, sizeof head) < 8 || std::memcmp(head, "RIFF", 4) != 0) break;
        if (a.avix_count++ == 0) a.first_extension = pos;
        a.totalmovi += ReadU32LE(head + 16);
        pos += uint64_t{ReadU32LE(head + 4)} + 8;
    }
}

// The flat scan of chunk headers from offset 12.
bool Walk(MediaFile& f, ReadWindow& r, std::vector<RiffChainEntry>& entries) {
    uint64_t pos = 12;
    while (pos <= kWalkBound && pos + 8 <= f.size) {
        uint8_t h[8];
        if (r.Read(pos, h, 8) != 8) break;
        if (h[0] < 0x20 || h[0] >= 0x7F) break;  // not a chunk id: the list ends here
        RiffChainEntry e;
        e.position = pos;
        std::memcpy(e.id, h, 4);
        e.size = ReadU32LE(h + 4);
        e.ordinal = static_cast<uint32_t>(entries.size());
        if (entries.size() == entries.capacity() && !TryReserve(entries, std::max<size_t>(64, entries.size() * 2)))
            return false;
        entries.push_back(e);
        if (IdIs(e, "LIST") || IdIs(e, "RIFF")) pos += 8;  // the type is read like a header
        else if (IsListType(e)) pos += 4;                  // its "size" is the first sub-chunk's id
        else if (e.size == 0) pos += 8;
        else pos += 8 + uint64_t{e.size} + (e.size & 1);
    }
    return true;
}

struct PassContext {
    MediaFile& f;
    ReadWindow& r;
    const std::vector<RiffChainEntry>& entries;
    AviStruct& a;
    FileInfo* fi;
};

void OnMovi(PassContext& c, size_t i) {
    AviStruct& a = c.a;
    const RiffChainEntry& e = c.entries[i];
    // The movi list of an extension RIFF was counted with its RIFF.
    if (e.position < a.first_extension) {
        uint8_t size[4];
        c.r.Read(e.position - 4, size, 4);
        a.totalmovi += ReadU32LE(size);
    }
    if (i >= 2 && IdIs(c.entries[i - 2], "JUNK") && c.entries[i - 2].size != 0 && a.creator.empty()) {
        a.creator = TextAt(c.r, c.entries[i - 2].position + 8, 128);
        if (a.creator.compare(0, 4, "odml") == 0) a.creator.clear();
    }
    // The build search is read once, for MPEG-4 streams of the DivX family.
    if (!a.divx_searched && IsDivXFourcc(a.compression)) {
        a.divx_searched = true;
        a.detail.start = e.position;
        a.detail.fourcc = a.compression;
        FindDivXBinaries(c.f, a.detail);
    }
}

void OnStreamHeader(AviStruct& a, const uint8_t* d) {
    a.stream_type = FourccText(d);
    const bool video = a.stream_type == "vids";
    if (video && std::memcmp(d + 4, "DXSB", 4) == 0) {
        a.dxsb_seen = true;
        return;
    }
    if (!video && a.stream_type != "iavs") return;
    a.fcc_handler = FourccText(d + 4);
    a.scale = ReadU32LE(d + 20);
    a.rate = ReadU32LE(d + 24);
    a.length = ReadU32LE(d + 32);
    if (!video) {  // interleaved DV
        a.width = 720;
        a.height = 480;
    }
}

void OnStreamFormat(AviStruct& a, const uint8_t* d, uint32_t size) {
    if (a.stream_type == "vids") {
        if (std::memcmp(d + 16, "DXSB", 4) == 0) {
            a.dxsb_seen = true;
        } else {
            const BitmapInfoHeader bih = ReadBitmapInfoHeader(d);
            a.bit_count = bih.bit_count;
            a.compression = bih.compression;
        }
    } else if (a.stream_type == "auds" && a.audiocnt < kAviAudioStreams) {
        ReadAviAudioFormat(d, std::min(size, kHeaderRead), a);
    }
    ++a.stream_number;
}

// Applies to each entry, in file order, every rule that matches its id.
void EntryPass(PassContext& c) {
    AviStruct& a = c.a;
    const std::vector<RiffChainEntry>& entries = c.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        const RiffChainEntry& e = entries[i];
        uint8_t data[kHeaderRead];
        if (IdIs(e, "odml")) a.version = 2;
        if (IdIs(e, "DXDT")) SetText(c.fi->label, "[RIFF(DivXMedia)]");
        if (IdIs(e, "INFO")) a.info_seen = true;
        if (IdIs(e, "movi")) OnMovi(c, i);
        if (IdIs(e, "avih")) {
            c.r.Read(e.position + 8, data, kHeaderRead);
            a.microsec_per_frame = ReadU32LE(data);
            a.main_flags = ReadU32LE(data + 12);
            a.width = ReadU32LE(data + 32);
            a.height = ReadU32LE(data + 36);
        }
        if (IdIs(e, "strh")) {
            c.r.Read(e.position + 8, data, kHeaderRead);
            OnStreamHeader(a, data);
        }
        if (IdIs(e, "strf")) {
            c.r.Read(e.position + 8, data, kHeaderRead);
            OnStreamFormat(a, data, e.size);
        }
        if (e.id[2] == 'w' && e.id[3] == 'b') {
            uint8_t first = 0;
            c.r.Read(e.position + 8, &first, 1);
            if (!CountAviAudioChunk(e, first, a)) break;
        }
        if (e.id[2] == 'd' && (e.id[3] == 'c' || e.id[3] == 'b')) ++a.video_run;
        if (IdIs(e, "ISFT")) {
            a.creator1.clear();
            a.creator = TextAt(c.r, e.position + 8, std::min<uint32_t>(e.size, 127));
            if (i + 1 < entries.size() && IdIs(entries[i + 1], "JUNK") && entries[i + 1].size != 0)
                a.creator1 = TextAt(c.r, entries[i + 1].position + 8, 127);
        }
    }
}

// The bytes of each audio slot's chunks and the number of video chunks among
// all the entries the walk listed (the entry pass may have stopped early).
void CountWalkedChunks(const std::vector<RiffChainEntry>& entries, AviStruct& a) {
    for (const RiffChainEntry& e : entries) {
        if (e.id[2] == 'd' && (e.id[3] == 'c' || e.id[3] == 'b')) ++a.walked_video_chunks;
        if (e.id[2] != 'w' || e.id[3] != 'b') continue;
        const int32_t number = ((e.id[0] & 0xFF) << 8 | (e.id[1] & 0xFF)) - 0x3030;
        for (int i = 0; i < a.slot_count; ++i)
            if (a.slots[i].number == number) a.slots[i].walked_bytes += e.size;
    }
}

// The video codec text: the table's name of the compression code (or of the
// handler when there is none), or the DivX/XviD build found in the stream.
std::string VideoCodecText(AviStruct& a) {
    std::string key = a.compression.empty() ? a.fcc_handler : a.compression;
    for (char& ch : key)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    std::string text = CodecName("[AVI-Video]", key);
    if (IsDivXFourcc(a.compression)) {
        NameDivXStream(a.detail, text);
        AppendDivXAspect(a.detail, text);
    }
    return text;
}

void WriteReport(AviStruct& a, double audio_kbps, FileInfo* fi) {
    const std::string codec = VideoCodecText(a);
    double video_kbps = 0;
    if (a.playtime != 0) video_kbps = static_cast<double>(a.totalmovi * 8 / 1000) / a.playtime - audio_kbps;
    const double fps = a.scale != 0 ? static_cast<double>(a.rate) / a.scale : 0;
    StreamFields fields;
    if (ActiveFields() != nullptr) {
        fields.codec = CodecIdOfFourcc(a.compression.empty() ? a.fcc_handler : a.compression);
        if (fields.codec.empty()) fields.codec = CodecIdOfFourcc(a.fcc_handler);
        if (a.width > 0 && a.height > 0 && a.width <= INT32_MAX && a.height <= INT32_MAX) {
            fields.width = static_cast<int>(a.width);
            fields.height = static_cast<int>(a.height);
        }
        if (a.scale != 0 && PlausibleFrameRate(fps)) SetFrameRate(fields, a.rate, a.scale);
        if (a.length > 0) fields.frames = a.length;
        if (video_kbps > 0) {
            fields.bit_rate = video_kbps * 1000;
            fields.bit_rate_measured = true;
        }
    }
    AddVideoLine(fi, Sprintf("%ux%u %dBit %6.3ffps %uf %.3fkbps [%s] [%s/%s]", a.width, a.height, a.bit_count, fps,
                             a.length, Figure(video_kbps), codec.c_str(), a.fcc_handler.c_str(), a.compression.c_str())
                         .c_str(),
                 std::move(fields));

    std::string timing = Sprintf(SJIS("%uμs/f (%u/%u)"), a.microsec_per_frame, a.rate, a.scale);
    if (a.info_seen) timing += " INFOTAG";
    AddExtraLine(fi, timing.c_str());
    const char* order = "";
    if (a.il_max == 0 && a.video_run > 0 && a.audio_chunks == 0) order = SJIS("映像が先");
    if (a.il_max == 0 && a.audio_chunks > 0 && a.video_run == 0) order = SJIS("音声が先");
    const char* flag = (a.main_flags & 0x100) != 0 ? "(Flag)" : "";
    AddExtraLine(fi, a.il_max > 0 ? Sprintf("%s [I/L(%d)] %s", flag, a.il_max, order).c_str()
                                  : Sprintf(SJIS("%s [非I/L] %s"), flag, order).c_str());
    if (a.dxsb_seen) AddExtraLine(fi, SJIS("字幕 DXSB"));

    if (fi->label[0] == 0) {
        std::string version = Sprintf("AVI%.1f", static_cast<double>(a.version));
        if (a.avix_count != 0) version += Sprintf("(%d)", a.avix_count);
        SetText(fi->label, Sprintf("[RIFF(%s)]", version.c_str()).c_str());
    }
    const std::string app = a.creator1.empty() || a.creator1 == a.creator
                                ? a.creator
                                : Sprintf("%s %s", a.creator.c_str(), a.creator1.c_str());
    SetText(fi->writing_app, app.c_str());
}

}  // namespace

int ParseAvi(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    AviStruct a;
    // The walk's whole reach in one read: its chunk headers, and the audio
    // chunks checked after it, lie there.
    Prefetch(f, 0, kReadBound);
    CountExtensions(f, a);

    ReadWindow reader(f, kReadBound);
    std::vector<RiffChainEntry> entries;
    if (!Walk(f, reader, entries)) Trace("avi: no memory for more than %zu entries", entries.size());
    PassContext context{f, reader, entries, a, fi};
    EntryPass(context);
    CountWalkedChunks(entries, a);
    Trace("avi: %zu entries, %d extension RIFFs, movi %llu bytes, %d audio streams, I/L %d/%d", entries.size(),
          a.avix_count, static_cast<unsigned long long>(a.totalmovi), a.audiocnt, a.il_switches, a.il_max);

    // Neither a zero scale nor a zero rate gives a play time.
    if (a.scale != 0 && a.rate != 0) a.playtime = a.length / (static_cast<double>(a.rate) / a.scale);
    const double audio_kbps = ReportAviAudio(f, a, fi);
    WriteReport(a, audio_kbps, fi);
    fi->playtime = a.playtime;
    return 0;
}

}  // namespace kvx
