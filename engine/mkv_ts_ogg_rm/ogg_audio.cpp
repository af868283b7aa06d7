// SPDX-License-Identifier: MIT
// Ogg audio files: Vorbis, Speex and Opus streams from their identification
// headers and the granule position of the last page; Ogg FLAC is only named.
#include <algorithm>
#include <cstring>
#include <string>

#include "bytes.h"
#include "cp932.h"
#include "mpeg/aac.h"
#include "makeformat.h"
#include "ogg.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

// The identification packet starts after the first page's header and its
// single lacing value.
constexpr size_t kIdPacket = 28;
constexpr double kOpusRate = 48000;

// `n` bytes of the head from `at`, zero where the file has none.
void CopyHead(HeadBytes head, size_t at, uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = head.U8(at + i);
}

// The last granule position and the file offset of its page; both 0 when
// the tail holds no page.
struct LastPage {
    uint64_t granule = 0;
    uint64_t position = 0;
};

// The last page of the first page's stream; when the tail holds none of its
// pages, the last page of any stream.  Another stream multiplexed after the
// audio would otherwise lend its own position.
LastPage FindLastPage(TailWindow& tail, uint32_t serial) {
    LastPage last;
    OggPage page;
    if (FindLastOggPage(tail, false, serial, page) || FindLastOggPage(tail, true, 0, page)) {
        last.granule = page.granule;
        last.position = page.position;
    }
    Trace("ogg: last page at %llu, granule %llu", static_cast<unsigned long long>(last.position),
          static_cast<unsigned long long>(last.granule));
    return last;
}

void ReportVorbis(HeadBytes head, const LastPage& last, FileInfo* fi) {
    uint8_t id[17];
    CopyHead(head, 39, id, sizeof id);
    StreamFields fields;
    fields.codec = "vorbis";
    if (id[0] != 0) fields.channels = id[0];
    if (const uint32_t rate = ReadU32LE(id + 1); rate > 0 && rate <= INT32_MAX) fields.sample_rate = static_cast<int>(rate);
    AddAudioLine(fi, VorbisText(id, nullptr).c_str(), std::move(fields));
    fi->playtime = Quotient(static_cast<double>(last.granule), head.U32LE(40));
}

// Where the audio of the first page's stream begins: after the last page of
// its header packets (granule 0), at the first page that ends audio.  0 when
// the head holds no such page.
uint64_t FirstAudioPage(HeadBytes head) {
    OggPage page;
    const uint32_t serial = head.U32LE(14);
    for (bool ok = ReadOggPage(head, 0, page); ok; ok = NextOggPage(head, page)) {
        if (page.serial != serial || page.granule == 0) continue;
        if (page.granule != kOggNoGranule) return page.position;
    }
    return 0;
}

void ReportSpeex(HeadBytes head, const LastPage& last, FileInfo* fi) {
    uint8_t packet[80];
    CopyHead(head, kIdPacket, packet, sizeof packet);
    const SpeexStreamHeader h = ReadSpeexHeader(packet, sizeof packet);
    SetText(fi->writing_app, h.version.c_str());
    const double playtime = Quotient(static_cast<double>(last.granule), h.rate);
    // Every audio page's bytes, the last one's included, over the play time.
    const uint64_t start = h.bitrate == -1 ? FirstAudioPage(head) : 0;
    const uint64_t bytes = start != 0 && start < fi->filesize ? fi->filesize - start : 0;
    StreamFields fields;
    fields.codec = "speex";
    if (h.rate > 0 && h.rate <= INT32_MAX) fields.sample_rate = static_cast<int>(h.rate);
    if (h.channels > 0) fields.channels = h.channels;
    AddAudioLine(fi, SpeexLine(h, Quotient(static_cast<double>(bytes) * 8, playtime)).c_str(), std::move(fields));
    fi->playtime = playtime;
}

// The comment header's vendor string and first comment, "vendor/comment".
std::string OpusTagsText(HeadBytes head) {
    const int64_t second_page = FindInHead(head, "OggS", kIdPacket);
    const int64_t tags = second_page >= 0 ? FindInHead(head, "OpusTags", static_cast<size_t>(second_page)) : -1;
    if (tags < 0) return "/";
    size_t at = static_cast<size_t>(tags) + 8;
    const uint32_t vendor_length = head.U32LE(at);
    at += 4;
    // Only a line's worth of each text is kept.
    auto text = [&](size_t from, uint32_t length) {
        std::string t;
        const size_t n = std::min<size_t>(length, kLineText);
        for (size_t i = 0; i < n && head.Has(from + i, 1); ++i) t += static_cast<char>(*head.At(from + i));
        return t;
    };
    std::string line = text(at, vendor_length) + "/";
    at += vendor_length;
    if (head.U32LE(at) != 0) line += text(at + 8, head.U32LE(at + 4));  // a first comment
    return line;
}

void ReportOpus(HeadBytes head, const LastPage& last, FileInfo* fi) {
    AddExtraLine(fi, OpusTagsText(head).c_str());
    uint8_t fields[8];  // after "OpusHead" on the first page
    for (size_t i = 0; i < sizeof fields; ++i) fields[i] = head.U8(36 + i);
    const OpusHead opus = ReadOpusHead(fields, sizeof fields, false);
    const double playtime = last.granule > opus.pre_skip ? (last.granule - opus.pre_skip) / kOpusRate : 0;
    fi->playtime = playtime;
    const double kbps = Quotient(static_cast<double>(fi->filesize) * 8, playtime) / 1000;
    StreamFields stream;
    stream.codec = "opus";
    stream.sample_rate = static_cast<int>(kOpusRate);
    if (opus.channels > 0) stream.channels = opus.channels;
    AddAudioLine(fi, OpusLine(opus.input_rate, opus.channels, kbps).c_str(), std::move(stream));
    AddExtraLine(fi, SJIS("サンプリングレートは、エンコード元の値を表示しています"));
}

std::string SpeexModeText(int32_t mode) {
    switch (mode) {
        case 0: return "Narrow";
        case 1: return "Wide";
        case 2: return "Ultra-wide";
        default: return Sprintf("Unknown(%d)", mode);
    }
}

}  // namespace

SpeexStreamHeader ReadSpeexHeader(const uint8_t* packet, size_t n) {
    auto u32 = [&](size_t at) { return at + 4 <= n ? ReadU32LE(packet + at) : 0u; };
    SpeexStreamHeader h;
    h.version = n > 8 ? TextToNul(packet + 8, std::min<size_t>(20, n - 8)) : "";
    h.rate = u32(36);
    h.mode = static_cast<int32_t>(u32(40));
    h.channels = static_cast<int32_t>(u32(48));
    h.bitrate = static_cast<int32_t>(u32(52));
    h.vbr = static_cast<int32_t>(u32(60));
    return h;
}

std::string SpeexLine(const SpeexStreamHeader& h, double average_bps) {
    const std::string mode = SpeexModeText(h.mode);
    if (h.bitrate == -1)
        return Sprintf("Ogg Speex %uHz %uch %.3fkbps %s %s", h.rate, NonNegative(h.channels), Figure(average_bps / 1000),
                       h.vbr == 1 ? "VBR" : "ABR", mode.c_str());
    return Sprintf("Ogg Speex %uHz %uch %ubps %s", h.rate, NonNegative(h.channels), NonNegative(h.bitrate),
                   mode.c_str());
}

OpusHead ReadOpusHead(const uint8_t* b, size_t n, bool big_endian) {
    // Version, channel count, pre-skip, input rate.
    uint8_t f[8] = {};
    std::memcpy(f, b, std::min(n, sizeof f));
    OpusHead h;
    h.channels = f[1];
    h.pre_skip = big_endian ? ReadU16BE(f + 2) : ReadU16LE(f + 2);
    h.input_rate = big_endian ? ReadU32BE(f + 4) : ReadU32LE(f + 4);
    return h;
}

std::string OpusLine(uint32_t input_rate, int channels, double kbps) {
    return Sprintf("Ogg Opus %uHz %dch %.3fkbps", input_rate, channels, Figure(kbps));
}

namespace {

// Whether the page after the first begins another logical stream: a file
// of several audio streams (two languages, two codecs) is read as Ogg media
// files are, every stream with its line.
bool BeginsSeveralStreams(HeadBytes head) {
    OggPage first;
    if (!ReadOggPage(head, 0, first)) return false;
    OggPage next = first;
    return NextOggPage(head, next) && (next.header_type & 2) != 0 && next.serial != first.serial;
}

}  // namespace

int ParseOggAudio(FileInfo* fi) {
    MediaFile f;
    MediaFileCloser closer{f};
    if (OpenRecordFile(fi, f) != 0) return 1;
    FileHead head;
    if (head.Load(f, 0, kOggWindow) != 0) return 1;
    if (BeginsSeveralStreams(HeadBytes(head))) {
        CloseMediaFile(f);
        return ParseOgm(fi);
    }
    TailWindow tail;
    if (tail.Init(f, f.size, kOggWindow) != 0 || !tail.Grow()) return 1;

    if (fi->filetype == FILETYPE_OGGFLAC) {
        fi->format_count = 0;
        AddFormatLine(fi, SJIS("Ogg Flacには未対応です"));
        return 0;
    }
    const LastPage last = FindLastPage(tail, HeadBytes(head).U32LE(14));
    switch (fi->filetype) {
        case FILETYPE_OGGVORBIS: ReportVorbis(HeadBytes(head), last, fi); break;
        case FILETYPE_OGGSPEEX: ReportSpeex(HeadBytes(head), last, fi); break;
        case FILETYPE_OGGOPUS: ReportOpus(HeadBytes(head), last, fi); break;
        default: return 0;
    }
    // Speex comment packets carry no mark to be told by; Vorbis and Opus ones do.
    if (StreamFields* stream = StreamAt(StreamKind::kAudio, 0); stream != nullptr && fi->filetype != FILETYPE_OGGSPEEX) {
        const std::vector<OggStreamTags> tags = OggCommentTags(HeadBytes(head));
        if (const OggStreamTags* t = TagsOf(tags, HeadBytes(head).U32LE(14))) {
            stream->language = t->language;
            stream->title = t->title;
        }
    }
    SetText(fi->label, "[Ogg]");
    return 0;
}

}  // namespace kvx
