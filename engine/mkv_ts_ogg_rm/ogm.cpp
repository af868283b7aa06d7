// SPDX-License-Identifier: MIT
// Ogg media (OGM) files: the stream headers of the first pages, the frame
// count from the last video page, the first frames of the MPEG audio, AC-3
// and DTS streams, the DivX/XviD build of the video, and the report lines.
// Ogg files that start with Theora video are read the same way, with the
// Vorbis, Opus, Speex and FLAC streams beside it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio_files/flac.h"
#include "bytes.h"
#include "codec.h"
#include "frame_rate.h"
#include "codec_ids.h"
#include "mp4_avi_flv_asf/divx.h"
#include "mp4_avi_flv_asf/riff_formats.h"
#include "mpeg/ac3.h"
#include "mpeg/aac.h"
#include "mpeg/dts.h"
#include "mpeg/mpeg_audio.h"
#include "makeformat.h"
#include "ogg.h"
#include "record.h"
#include "theora.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr int kOgmAudio = KVX_STREAM_LINES;

// The bytes of one page in the head, by their offset from the page's start;
// bytes outside the page (or past the end of the file) read as 0.
class PageBytes {
public:
    PageBytes(HeadBytes head, const OggPage& page)
        : head_(head), begin_(static_cast<size_t>(page.position)), end_(PageEndInHead(head, page)) {}
    size_t size() const { return end_ - begin_; }
    const uint8_t* At(size_t offset) const { return head_.At(begin_ + offset); }
    uint8_t U8(size_t offset) const { return offset < size() ? *At(offset) : 0; }
    uint16_t U16LE(size_t offset) const { return static_cast<uint16_t>(U8(offset) | U8(offset + 1) << 8); }
    uint32_t U32LE(size_t offset) const { return U16LE(offset) | uint32_t{U16LE(offset + 2)} << 16; }
    void Copy(size_t offset, uint8_t* out, size_t n) const {
        for (size_t i = 0; i < n; ++i) out[i] = U8(offset + i);
    }

private:
    HeadBytes head_;
    size_t begin_, end_;
};

// A page and the stream type of the header packet that may start it.
struct OgmPage : OggPage {
    std::string text;
};

// The stream type: the lower-case letters from offset 29 (after the header,
// one lacing value and the packet type) up to a zero byte, at most 15 of
// them; any other byte means the page starts no stream header.
std::string StreamTypeText(const PageBytes& b) {
    if (b.U32LE(29) == 0xFFFFFFFF) return "";
    std::string text;
    for (size_t at = 29; at <= 43; ++at) {
        const uint8_t c = b.U8(at);
        if (c == 0) break;
        if (c < 'a' || c > 'z') return "";
        text += static_cast<char>(c);
    }
    return text;
}

bool ReadOgmPage(HeadBytes head, size_t p, OgmPage& page) {
    if (!ReadOggPage(head, p, page)) return false;
    page.text = StreamTypeText(PageBytes(head, page));
    return true;
}

// The format tag of an OGM audio subtype: each character's low four bits
// above "0" as one hexadecimal digit, the first one highest.
uint32_t OgmAudioTag(const char (&subtype)[4]) {
    uint32_t tag = 0;
    for (char c : subtype) tag = tag << 4 | ((static_cast<uint8_t>(c) - '0') & 0x0F);
    return tag;
}

// Streams whose first page holds their codec's own identification header
// rather than an OGM stream header.
enum class OggCodec { kOther, kTheora, kOpus, kSpeex, kFlac };

struct OgmAudioStream {
    uint32_t serial = 0;
    uint32_t tag = 0;
    bool need_detail = false;
    uint32_t rate = 0;  // samples per second: the play time of a file without video
    std::string line;
    // Opus, Speex and FLAC: the line waits for the rate measured over the
    // stream's pages in the head.
    OggCodec codec = OggCodec::kOther;
    uint32_t granule_rate = 0;  // granule positions per second
    SpeexStreamHeader speex;
    uint32_t input_rate = 0;  // Opus: the encoder's input; FLAC: the stream's rate
    int channels = 0, bits = 0;
    StreamFields fields;  // codec, rate and channels, for the structured view
};

struct OgmStreams {
    bool video = false;
    uint32_t video_serial = 0;
    std::string fourcc;
    double fps = 0;
    int bits = 0;
    uint32_t width = 0, height = 0;
    bool theora = false;
    TheoraHeader theora_header;
    int audio_count = 0;
    OgmAudioStream audio[kOgmAudio];
    std::vector<uint32_t> text_serials;  // subtitle streams, for the structured view
};

// The identification packet of a stream's first page, at most `n` bytes of
// it; bytes past the page read as 0.
std::vector<uint8_t> FirstPacket(const OggPage& page, const PageBytes& b, size_t n) {
    std::vector<uint8_t> packet(n);
    b.Copy(kOggPageHeader + page.segments, packet.data(), n);
    return packet;
}

OggCodec CodecOfPage(const OggPage& page, const PageBytes& b) {
    const std::vector<uint8_t> p = FirstPacket(page, b, 8);
    if (std::memcmp(p.data(), "\x80theora", 7) == 0) return OggCodec::kTheora;
    if (std::memcmp(p.data(), "OpusHead", 8) == 0) return OggCodec::kOpus;
    if (std::memcmp(p.data(), "Speex   ", 8) == 0) return OggCodec::kSpeex;
    if (std::memcmp(p.data(), "\x7F" "FLAC", 5) == 0) return OggCodec::kFlac;
    return OggCodec::kOther;
}

void ReadTheoraHeader(const OggPage& page, const PageBytes& b, OgmStreams& s) {
    const std::vector<uint8_t> packet = FirstPacket(page, b, 42);
    if (ParseTheoraHeader(packet.data(), packet.size(), s.theora_header) != 0) return;
    s.video = s.theora = true;
    s.video_serial = page.serial;
    s.fourcc = "THEO";  // Theora's four-character code in AVI and OGM
    s.fps = TheoraFrameRate(s.theora_header);
    s.width = s.theora_header.width;
    s.height = s.theora_header.height;
}

// Opus, Speex and FLAC beside the video: their identification headers.
void ReadCodecAudioHeader(const OggPage& page, const PageBytes& b, OggCodec codec, OgmAudioStream& a) {
    a.serial = page.serial;
    a.codec = codec;
    const std::vector<uint8_t> p = FirstPacket(page, b, 80);
    if (codec == OggCodec::kOpus) {
        const OpusHead head = ReadOpusHead(p.data() + 8, p.size() - 8, false);
        a.channels = head.channels;
        a.input_rate = head.input_rate;
        a.granule_rate = 48000;  // Opus counts 48 kHz samples whatever the input
    } else if (codec == OggCodec::kSpeex) {
        a.speex = ReadSpeexHeader(p.data(), p.size());
        a.granule_rate = a.speex.rate;
    } else {
        // "\x7FFLAC", version, header count, "fLaC", then the STREAMINFO block.
        const FlacStreamInfo info = ReadFlacStreamInfo(p.data() + 17);
        a.input_rate = info.rate;
        a.channels = info.channels;
        a.bits = info.bits;
        a.granule_rate = a.input_rate;
    }
    a.rate = a.granule_rate;
    static const char* const kIds[5] = {"", "theora", "opus", "speex", "flac"};
    a.fields.codec = kIds[static_cast<int>(codec)];
    const uint32_t rate = codec == OggCodec::kOpus ? 48000 : a.rate;
    if (rate > 0 && rate <= INT32_MAX) a.fields.sample_rate = static_cast<int>(rate);
    const int channels = codec == OggCodec::kSpeex ? a.speex.channels : a.channels;
    if (channels > 0) a.fields.channels = channels;
    if (a.bits > 0) a.fields.bit_depth = a.bits;
}

// Opus, Speex and FLAC lines, with the bit/s of each stream's audio pages in
// the head: the bytes of the pages after its first audio page over the
// samples from that page's granule position to the last one's.  One walk
// serves every stream.
void MakeCodecAudioLines(HeadBytes head, OgmStreams& s) {
    struct Span {
        bool started = false;
        uint64_t first = 0, last = 0, bytes = 0;
    } spans[kOgmAudio];
    bool wanted = false;
    for (int i = 0; i < s.audio_count; ++i) wanted |= s.audio[i].codec != OggCodec::kOther;
    if (!wanted) return;
    OggPage page;
    for (bool ok = ReadOggPage(head, 0, page); ok; ok = NextOggPage(head, page)) {
        if (page.granule == 0) continue;  // header pages
        for (int i = 0; i < s.audio_count; ++i) {
            if (s.audio[i].codec == OggCodec::kOther || page.serial != s.audio[i].serial) continue;
            Span& span = spans[i];
            if (span.started) span.bytes += PageEndInHead(head, page) - page.position;
            if (page.granule == kOggNoGranule) break;
            if (!span.started) span.first = page.granule;
            span.started = true;
            span.last = page.granule;
            break;
        }
    }
    for (int i = 0; i < s.audio_count; ++i) {
        OgmAudioStream& a = s.audio[i];
        const Span& span = spans[i];
        const double bps = span.last > span.first && a.granule_rate != 0
                               ? static_cast<double>(span.bytes) * 8 /
                                     (static_cast<double>(span.last - span.first) / a.granule_rate)
                               : 0;
        if (a.codec == OggCodec::kOpus) a.line = OpusLine(a.input_rate, a.channels, bps / 1000);
        else if (a.codec == OggCodec::kSpeex) a.line = SpeexLine(a.speex, bps);
        else if (a.codec == OggCodec::kFlac)
            a.line = Sprintf("FLAC %uHz %dch %.3fkbps %dbit", a.input_rate, a.channels, Figure(bps * 0.001), a.bits);
    }
}

void ReadVideoHeader(const OgmPage& page, const PageBytes& b, OgmStreams& s) {
    s.video = true;
    s.video_serial = page.serial;
    uint8_t fourcc[4];
    b.Copy(37, fourcc, sizeof fourcc);
    s.fourcc = FourccText(fourcc);
    const uint32_t time_unit = b.U32LE(45);  // 100 ns units per frame
    s.fps = Quotient(10000000.0, time_unit);
    s.bits = b.U16LE(69);
    s.width = b.U32LE(73);
    s.height = b.U32LE(77);
}

void ReadAudioHeader(const OgmPage& page, const PageBytes& b, OgmAudioStream& a) {
    a.serial = page.serial;
    if (page.text.starts_with("vorbis")) {
        uint8_t id[17];
        b.Copy(39, id, sizeof id);
        a.line = VorbisText(id, nullptr);
        a.rate = b.U32LE(40);
        a.fields.codec = "vorbis";
        if (id[0] != 0) a.fields.channels = id[0];
        if (a.rate > 0 && a.rate <= INT32_MAX) a.fields.sample_rate = static_cast<int>(a.rate);
        return;
    }
    char subtype[4];
    b.Copy(37, reinterpret_cast<uint8_t*>(subtype), sizeof subtype);
    if (subtype[2] == 0 && subtype[3] == 0) {  // a two-character subtype ("55")
        subtype[2] = subtype[0];
        subtype[3] = subtype[1];
        subtype[0] = subtype[1] = '0';
    }
    a.tag = OgmAudioTag(subtype);
    a.need_detail = a.tag == 0x0055 || a.tag == 0x2000 || a.tag == 0x2001;
    a.rate = b.U32LE(53);  // samples per unit
    const int bits = b.U16LE(69);
    const int channels = b.U16LE(73);
    const int kbps = static_cast<int>(uint64_t{b.U32LE(77)} * 8 / 1000);
    a.line = Sprintf("[%s](0x%x) %uHz %dBit %dCh %dkbps", AudioFormatTagName(static_cast<uint16_t>(a.tag)).c_str(), a.tag,
                     a.rate, bits, channels, kbps);
    a.fields.codec = CodecIdOfWaveFormat(static_cast<uint16_t>(a.tag));
    if (a.rate > 0 && a.rate <= INT32_MAX) a.fields.sample_rate = static_cast<int>(a.rate);
    if (channels > 0) a.fields.channels = channels;
}

// The stream headers of the first pages, one after the other, up to the
// first page that starts none.  Only a stream's first page (sequence 0)
// holds its header: comment packets also begin with a stream type.
void ReadStreamHeaders(HeadBytes head, OgmStreams& s) {
    OgmPage page;
    bool ok = ReadOgmPage(head, 0, page);
    while (ok) {
        const PageBytes b(head, page);
        const OggCodec codec = page.sequence == 0 ? CodecOfPage(page, b) : OggCodec::kOther;
        if (page.text.empty() && codec == OggCodec::kOther) break;
        if (codec == OggCodec::kTheora) {
            if (!s.video) ReadTheoraHeader(page, b, s);
        } else if (codec != OggCodec::kOther) {
            if (s.audio_count < kOgmAudio) ReadCodecAudioHeader(page, b, codec, s.audio[s.audio_count++]);
        } else if (page.text.starts_with("video") && page.sequence == 0) {
            ReadVideoHeader(page, b, s);
        } else if (page.text.starts_with("text") && page.sequence == 0) {
            if (s.text_serials.size() < kOgmAudio) s.text_serials.push_back(page.serial);
        } else if ((page.text.starts_with("audio") || page.text.starts_with("vorbis")) && page.sequence == 0 &&
                   s.audio_count < kOgmAudio) {
            ReadAudioHeader(page, b, s.audio[s.audio_count++]);
        }
        Trace("ogm: page at %llu serial %u sequence %u [%s]", static_cast<unsigned long long>(page.position), page.serial,
              page.sequence, page.text.c_str());
        ok = page.end < head.limit() && ReadOgmPage(head, static_cast<size_t>(page.end), page);
    }
}

// The line of the first decodable frame of the stream's kind in the body
// bytes [begin, end) of a page; empty when they hold none.
std::string FirstFrameText(HeadBytes head, size_t begin, size_t end, uint32_t tag) {
    for (size_t m = begin; m + 4 <= end; ++m) {
        const uint8_t* d = head.At(m);
        if (tag == 0x0055) {
            // MPEG audio Layer III.
            if (d[0] != 0xFF || (d[1] & 0xF6) != 0xF2) continue;
            MpegAudioHeader h;
            if (ParseMpegAudioHeader(d, h) != kMpegAudioOk) continue;
            ParseXingVbri(d, std::min<size_t>(h.frame_length, end - m), h);
            return MpegAudioText(h);
        }
        if (tag == 0x2000) {
            if (d[0] != 0x0B || d[1] != 0x77 || end - m < 24) continue;
            Ac3Header h;
            if (ParseAc3Header(d, h) == 0) return Ac3Text(h);
            continue;
        }
        if (end - m < 16) break;
        DtsHeader h;
        if (DecodeDtsFrame(d, h)) return DtsText(h);
    }
    return "";
}

// The end of a page's body in the head: where its segment table says, or
// where another page's header starts inside it (a damaged page may claim
// bytes that the pages after it hold).
size_t BodyEnd(HeadBytes head, const OggPage& page) {
    const size_t end = PageEndInHead(head, page);
    OggPage inner;
    const int64_t at = FindPageHeader(head, static_cast<size_t>(page.position) + 1, end, inner);
    return at >= 0 ? static_cast<size_t>(at) : end;
}

// For each stream that needs it, the first of its data pages that yields a
// frame replaces its line.  One walk serves every stream, and a body is
// searched only up to the next page's header, so that each byte is searched
// once for each kind of frame.
void ReadAudioDetails(HeadBytes head, OgmStreams& s) {
    int pending = 0;
    for (int i = 0; i < s.audio_count; ++i) pending += s.audio[i].need_detail ? 1 : 0;
    OggPage page;
    for (bool ok = pending > 0 && ReadOggPage(head, 0, page); ok; ok = NextOggPage(head, page)) {
        const auto waits = [&](const OgmAudioStream& a) { return a.need_detail && a.serial == page.serial; };
        if (page.sequence == 0 || std::none_of(s.audio, s.audio + s.audio_count, waits)) continue;
        const size_t begin = static_cast<size_t>(page.body);
        const size_t end = BodyEnd(head, page);
        std::string found[3];  // the frame text of each kind in this page: 0x0055, 0x2000, 0x2001
        bool searched[3] = {};
        for (int i = 0; i < s.audio_count && begin < end; ++i) {
            OgmAudioStream& a = s.audio[i];
            if (!waits(a)) continue;
            const int kind = a.tag == 0x0055 ? 0 : a.tag == 0x2000 ? 1 : 2;
            if (!searched[kind]) found[kind] = FirstFrameText(head, begin, end, a.tag);
            searched[kind] = true;
            if (found[kind].empty()) continue;
            a.line = found[kind];
            a.need_detail = false;
            if (--pending == 0) return;
        }
    }
}

// The granule position of the last page of `serial` in the tail, or -1.
int64_t Getlastframe(TailWindow& tail, uint32_t serial) {
    OggPage page;
    if (!FindLastOggPage(tail, false, serial, page)) return -1;
    return static_cast<int64_t>(page.granule);
}

// Where the build search of DivX/XviD video starts: the first page of serial
// low byte 0 with sequence low byte 1, the comment page of the first stream.
uint64_t DivXSearchStart(HeadBytes head) {
    OggPage page;
    for (bool ok = ReadOggPage(head, 0, page); ok; ok = NextOggPage(head, page))
        if ((page.serial & 0xFF) == 0 && (page.sequence & 0xFF) == 1) return page.position;
    return 0;
}

std::string VideoCodecText(MediaFile& f, HeadBytes head, const OgmStreams& s) {
    std::string text = CodecName("[AVI-Video]", s.fourcc);
    if (IsDivXFourcc(s.fourcc)) {
        DivXDetail d;
        d.start = DivXSearchStart(head);
        d.fourcc = s.fourcc;
        FindDivXBinaries(f, d);
        NameDivXStream(d, text);
        AppendDivXAspect(d, text);
    }
    return text;
}

// The stream's language and title from its comment packet.
void TagFields(const std::vector<OggStreamTags>& tags, uint32_t serial, StreamFields& fields) {
    if (const OggStreamTags* t = TagsOf(tags, serial)) {
        fields.language = t->language;
        fields.title = t->title;
    }
}

}  // namespace

int ParseOgm(FileInfo* fi) {
    MediaFile f;
    MediaFileCloser closer{f};
    if (OpenRecordFile(fi, f) != 0) return 1;
    fi->end_position = f.size - CountTailZeros(f);
    FileHead head_bytes;
    if (head_bytes.Load(f, 0, kOggWindow) != 0) return 1;
    const HeadBytes head(head_bytes);
    TailWindow tail;
    if (tail.Init(f, fi->end_position, kOggWindow) != 0 || !tail.Grow()) return 1;
    SetText(fi->label, "[Ogg]");

    OgmStreams s;
    ReadStreamHeaders(head, s);
    // The streams' languages and titles, for the structured view.
    const std::vector<OggStreamTags> tags = ActiveFields() != nullptr ? OggCommentTags(head) : std::vector<OggStreamTags>{};
    ReadAudioDetails(head, s);
    MakeCodecAudioLines(head, s);

    if (s.video) {
        const int64_t last = Getlastframe(tail, s.video_serial);
        const int64_t frames =
            last < 0 ? 0
            : s.theora ? static_cast<int64_t>(TheoraFrameCount(s.theora_header, static_cast<uint64_t>(last)))
                       : last + 1;
        fi->playtime = Quotient(static_cast<double>(frames), s.fps);
        const std::string codec = VideoCodecText(f, head, s);
        StreamFields video;
        video.codec = s.theora ? "theora" : CodecIdOfFourcc(s.fourcc);
        if (s.width > 0 && s.height > 0 && s.width <= INT32_MAX && s.height <= INT32_MAX) {
            video.width = static_cast<int>(s.width);
            video.height = static_cast<int>(s.height);
        }
        if (PlausibleFrameRate(s.fps)) SetFrameRate(video, s.fps);
        if (frames > 0) video.frames = frames;
        TagFields(tags, s.video_serial, video);
        AddVideoLine(fi, Sprintf("%ux%u %dBit %.3ffps %uf [%s] %s", s.width, s.height, s.bits, s.fps,
                                 NonNegative(frames), codec.c_str(), s.fourcc.c_str())
                             .c_str(),
                     std::move(video));
    } else if (s.audio_count > 0 && s.audio[0].rate != 0) {
        // Without video, the first audio stream's samples give the play time.
        const int64_t last = Getlastframe(tail, s.audio[0].serial);
        fi->playtime = last > 0 ? static_cast<double>(last) / s.audio[0].rate : 0;
    }
    for (int i = 0; i < s.audio_count; ++i) {
        TagFields(tags, s.audio[i].serial, s.audio[i].fields);
        AddAudioLine(fi, s.audio[i].line.c_str(), std::move(s.audio[i].fields));
    }
    for (const uint32_t serial : s.text_serials) {
        StreamFields text;
        text.kind = StreamKind::kSubtitle;
        text.codec = "text";
        TagFields(tags, serial, text);
        NoteStream(std::move(text));
    }
    return 0;
}

}  // namespace kvx
