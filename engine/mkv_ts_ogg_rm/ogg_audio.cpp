// Ogg audio files: Vorbis, Speex and Opus streams from their identification
// headers and the granule position of the last page; Ogg FLAC is only named.
#include <algorithm>
#include <cstring>
#include <string>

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

// The text at `at` up to its NUL, at most `max` bytes, within the head.
std::string TextInHead(HeadBytes head, size_t at, size_t max) {
    std::string text;
    while (text.size() < max && head.Has(at + text.size(), 1) && *head.At(at + text.size()) != 0)
        text += static_cast<char>(*head.At(at + text.size()));
    return text;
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
    AddAudioLine(fi, VorbisText(id, nullptr).c_str());
    fi->playtime = Quotient(static_cast<double>(last.granule), head.U32LE(40));
}

std::string SpeexModeText(int32_t mode) {
    switch (mode) {
        case 0: return "Narrow";
        case 1: return "Wide";
        case 2: return "Ultra-wide";
        default: return Sprintf("Unknown(%d)", mode);
    }
}

void ReportSpeex(HeadBytes head, const LastPage& last, FileInfo* fi) {
    SetText(fi->writing_app, TextInHead(head, 36, 20).c_str());  // speex_version[20]
    const uint32_t rate = head.U32LE(64);
    const std::string mode = SpeexModeText(static_cast<int32_t>(head.U32LE(68)));
    const int32_t channels = static_cast<int32_t>(head.U32LE(76));
    const int32_t bitrate = static_cast<int32_t>(head.U32LE(80));
    const int32_t vbr = static_cast<int32_t>(head.U32LE(88));
    if (bitrate == -1) {
        // The bytes before the last page over the whole seconds of the
        // stream; a stream under one second takes its exact length.
        const uint64_t seconds = rate != 0 ? last.granule / rate : 0;
        const double average = seconds != 0
                                   ? static_cast<double>(last.position * 8 / seconds)
                                   : Quotient(static_cast<double>(last.position * 8), Quotient(static_cast<double>(last.granule), rate));
        AddAudioLine(fi, Sprintf("Ogg Speex %uHz %uch %.3fkbps %s %s", rate, NonNegative(channels), Figure(average / 1000),
                                 vbr == 1 ? "VBR" : "ABR", mode.c_str())
                             .c_str());
    } else {
        AddAudioLine(fi, Sprintf("Ogg Speex %uHz %uch %ubps %s", rate, NonNegative(channels), NonNegative(bitrate),
                                 mode.c_str())
                             .c_str());
    }
    fi->playtime = Quotient(static_cast<double>(last.granule), rate);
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
    const int channels = head.U8(37);
    const uint16_t pre_skip = head.U16LE(38);
    const uint32_t input_rate = head.U32LE(40);
    const double playtime = last.granule > pre_skip ? (last.granule - pre_skip) / kOpusRate : 0;
    fi->playtime = playtime;
    const double kbps = Quotient(static_cast<double>(fi->filesize) * 8, playtime) / 1000;
    AddAudioLine(fi, Sprintf("Ogg Opus %uHz %dch %.3fkbps", input_rate, channels, Figure(kbps)).c_str());
    AddExtraLine(fi, SJIS("サンプリングレートは、エンコード元の値を表示しています"));
}

}  // namespace

int ParseOggAudio(FileInfo* fi) {
    MediaFile f;
    MediaFileCloser closer{f};
    if (OpenRecordFile(fi, f) != 0) return 1;
    FileHead head;
    if (head.Load(f, 0, kOggWindow) != 0) return 1;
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
    SetText(fi->label, "[Ogg]");
    return 0;
}

}  // namespace kvx
