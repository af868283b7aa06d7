// SPDX-License-Identifier: MIT
#include "mpeg_etc.h"

#include <algorithm>
#include <cstring>

#include "ac3.h"
#include "buffer.h"
#include "bytes.h"
#include "cp932.h"
#include "dts.h"
#include "makeformat.h"
#include "mediafile.h"
#include "mpeg_audio.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr uint32_t kMinHead = 2 * 1024 * 1024;
constexpr uint32_t kTailSize = 1024 * 1024;
constexpr uint32_t kZeroBlock = 1024 * 1024;

// The start codes of a block, in order: 00 00 01 at each returned position;
// with a `min_id`, only those whose next byte is at least that.
constexpr uint8_t kHeaderCodes = 0xB0;  // sequence, GOP, extension, user data, packs and packets
constexpr uint8_t kPacketCodes = 0xBB;  // system headers and packets
size_t NextCode(ByteView b, size_t from, uint8_t min_id = 0) { return FindStartCode(b.data(), b.size(), from, min_id); }

// Up to `n` bytes of `b` from `at` into `out` (zero-filled past the end).
void CopyOut(ByteView b, size_t at, uint8_t* out, size_t n) {
    std::memset(out, 0, n);
    if (at < b.size()) std::memcpy(out, b.data() + at, std::min(n, b.size() - at));
}

// Counts the zero bytes that end the file, reading 1 MiB blocks backwards
// (a hole of a sparse file is counted without reading it).  The last block
// read (the one that holds data) is kept for the head and the tail: when
// what is left to read ends within `head_size`, it is read whole, as the
// head would read it anyway.  Without memory for a block the count is 0, as
// for a file that cannot be read.
struct ZeroCount {
    uint64_t zeros = 0;
    uint64_t block_start = 0;
    ByteBlock block;
};

ZeroCount CountTrailingZeros(MediaFile& f, uint64_t head_size) {
    ZeroCount z;
    uint64_t end = f.size;
    ByteBlock block;
    // Everything from `end` on is zero; the first block that holds data ends the count.
    while (end > 0) {
        const uint64_t hole = HoleStartBefore(f, end);
        z.zeros += end - hole;
        end = hole;
        if (end == 0) break;
        uint64_t start = end >= kZeroBlock && end > head_size ? end - kZeroBlock : 0;
        if (!TryResize(block, end - start)) return ZeroCount{};
        SeekMediaFile(f, static_cast<int64_t>(start), kSeekBegin);
        if (ReadMediaFile(f, block.data(), static_cast<uint32_t>(block.size()), kCallerKeeps) != block.size())
            return ZeroCount{};
        size_t i = block.size();
        while (i > 0 && block[i - 1] == 0) --i;
        z.zeros += block.size() - i;
        if (i > 0) {
            z.block_start = start;
            z.block = std::move(block);
            return z;
        }
        end = start;
    }
    return z;  // only zeros
}

// `len` bytes from `pos` as `range`: a view into a block already in memory
// that holds them all, or else `storage`, filled from such a block for the
// part it holds (the end of the range) and read for the rest.  0, or 1
// without memory, or 2 when the read comes up short.
int ReadRange(MediaFile& f, uint64_t pos, size_t len, std::initializer_list<std::pair<uint64_t, ByteView>> held,
              ByteBlock& storage, ByteView& range) {
    const uint64_t end = pos + len;
    for (const auto& [start, block] : held) {
        if (start <= pos && start + block.size() >= end) {
            range = block.subspan(static_cast<size_t>(pos - start), len);
            return 0;
        }
    }
    if (!TryResize(storage, len)) return 1;
    range = storage;
    uint64_t read_end = end;  // the range [pos, read_end) still to be read
    for (const auto& [start, block] : held) {
        const uint64_t block_end = start + block.size();
        if (block.empty() || start >= read_end || block_end < end) continue;
        const uint64_t from = std::max(start, pos);
        std::memcpy(storage.data() + (from - pos), block.data() + (from - start), end - from);
        read_end = from;
    }
    if (read_end == pos) return 0;
    SeekMediaFile(f, static_cast<int64_t>(pos), kSeekBegin);
    const uint32_t want = static_cast<uint32_t>(read_end - pos);
    return ReadMediaFile(f, storage.data(), want, kCallerKeeps) == want ? 0 : 2;
}

// Closed captions in the user data that follows the first sequence header:
// the GOP's (DVD) or the first picture's (ATSC), in its first 4 KiB, before
// the picture's slices; every picture carries its own, so the first tells.
bool HasUserDataCaptions(ByteView head, int64_t sequence) {
    constexpr int kBlocks = 16;
    constexpr size_t kSpan = 4 << 10;
    if (sequence < 0 || static_cast<uint64_t>(sequence) >= head.size()) return false;
    head = head.subspan(static_cast<size_t>(sequence), std::min(kSpan, head.size() - static_cast<size_t>(sequence)));
    int blocks = 0;
    for (size_t i = NextCode(head, 0, 0xB2); i + 4 <= head.size() && blocks < kBlocks; i = NextCode(head, i + 4, 0xB2)) {
        if (head[i + 3] != 0xB2) continue;
        ++blocks;
        if (Mpeg2UserDataCaptions(head.data() + i + 4, head.size() - (i + 4))) return true;
    }
    return false;
}

}  // namespace

void mpeg_header_collect(ByteView head, ByteView tail, mpeg_info& info) {
    for (size_t i = NextCode(head, 0, kHeaderCodes); i + 4 <= head.size(); i = NextCode(head, i + 1, kHeaderCodes)) {
        const uint8_t id = head[i + 3];
        const int64_t at = static_cast<int64_t>(i);
        if (id == 0xBA && info.pack1 < 0) info.pack1 = at;
        else if (id == 0xB8 && info.gop1 < 0) info.gop1 = at;
        else if (id == 0xB3 && info.sequence < 0) info.sequence = at;
        else if (id == 0xB2 && info.user_data < 0) info.user_data = at;
        else if (id == 0xB5 && i + 6 <= head.size()) {
            const int extension = head[i + 4] >> 4;
            if (extension == 2 && info.display_extension < 0) {
                info.display_extension = at;
                info.colour_description = head[i + 4] & 1;
            } else if (extension == 1 && info.sequence_extension < 0) {
                info.sequence_extension = at;
                info.profile = head[i + 4] & 0x0F;
                info.level = head[i + 5] >> 4;
                info.progressive = head[i + 5] >> 3 & 1;
            }
        }
        if (info.pack1 >= 0 && info.sequence >= 0 && info.sequence_extension >= 0 && info.display_extension >= 0 &&
            info.gop1 >= 0) {
            if (info.user_data < 0) info.user_data = at;
            break;
        }
    }
    for (size_t i = FindLastStartCode(tail.data(), tail.size(), tail.size(), kHeaderCodes); i < tail.size();
         i = FindLastStartCode(tail.data(), tail.size(), i, kHeaderCodes)) {
        const int64_t at = static_cast<int64_t>(info.tail_start + i);
        if (tail[i + 3] == 0xBA && info.pack2 < 0) info.pack2 = at;
        if (tail[i + 3] == 0xB8 && info.gop2 < 0) info.gop2 = at;
        if (info.pack2 >= 0 && info.gop2 >= 0) break;
    }
}

void m_partofaudio(ByteView head, MpegAudioTable& table) {
    bool taken[KVX_STREAM_LINES] = {};
    auto take = [&](int n, const std::string& line, int samplerate, StreamFields fields = {}) {
        taken[n] = true;
        if (table.lines[n].empty()) {
            table.lines[n] = line;
            table.fields[n] = std::move(fields);
        }
        table.samplerates[n] = samplerate;
    };
    // Only packets 00 00 01 BB-FF are looked at, each passed by its length
    // once examined: a payload holds 00 00 01 C0 and the like by chance, and
    // those are no packets.
    size_t next = 0;
    for (size_t i = NextCode(head, 0, kPacketCodes); i + 6 <= head.size(); i = NextCode(head, next, kPacketCodes)) {
        const uint8_t id = head[i + 3];
        const size_t end = std::min(head.size(), i + 6 + ReadU16BE(&head[i + 4]));
        next = end;
        const bool mpeg2_header = i + 7 <= head.size() && (head[i + 6] >> 6) == 2;
        if (id >= 0xC0 && id <= 0xC7) {
            const int n = id - 0xC0;
            if (taken[n]) continue;
            // MPEG-1 packets: 5 bytes after the stream id, 10 with a buffer
            // size field.  An MPEG-2 PES header is passed whole: its stuffing
            // bytes (0xFF) in front of a frame would read as a sync.
            size_t from = i + 3 + (i + 7 <= head.size() && (head[i + 6] >> 6) == 1 ? 10 : 5);
            if (mpeg2_header && i + 9 <= head.size()) from = i + 9 + head[i + 8];
            for (size_t k = from; k + 4 <= end; ++k) {
                if (CheckMpegAudioSync(&head[k]) != 0) continue;
                MpegAudioHeader h;
                if (ParseMpegAudioHeader(&head[k], h) == kMpegAudioOk) {
                    ParseXingVbri(&head[k], end - k, h);
                    StreamFields f;
                    MpegAudioFields(h, f);
                    f.id = id;
                    take(n, MpegAudioText(h), static_cast<int>(h.samplerate), std::move(f));
                }
                break;
            }
        } else if (id == 0xBD) {
            if (!mpeg2_header || i + 9 > head.size()) continue;
            const size_t sub_at = i + 9 + head[i + 8];
            if (sub_at >= end) continue;
            const uint8_t sub = head[sub_at];
            if (sub >= 0x80 && sub <= 0x87 && !taken[sub - 0x80]) {
                for (size_t k = sub_at + 1; k + 8 <= end; ++k) {
                    if (head[k] != 0x0B || head[k + 1] != 0x77) continue;
                    uint8_t frame[24];
                    CopyOut(head, k, frame, sizeof frame);
                    Ac3Header h;
                    StreamFields f;
                    if (ParseAc3Header(frame, h) == 0) {
                        Ac3HeaderFields(h, "ac3", f);
                        f.id = sub;
                        take(sub - 0x80, Ac3Text(h), h.samplerate, std::move(f));
                    }
                    break;
                }
            } else if (sub >= 0x88 && sub <= 0x8F && !taken[sub - 0x88]) {
                for (size_t k = sub_at + 1; k + 4 <= end; ++k) {
                    if (head[k] != 0x7F || head[k + 1] != 0xFE || head[k + 2] != 0x80 || head[k + 3] != 0x01) continue;
                    uint8_t frame[16];
                    CopyOut(head, k, frame, sizeof frame);
                    DtsHeader h;
                    StreamFields f;
                    if (ParseDtsHeader(frame, h) == 0) {
                        DtsFields(h, f);
                        f.id = sub;
                        take(sub - 0x88, DtsText(h), h.samplerate, std::move(f));
                    }
                    break;
                }
            } else if (sub >= 0xA0 && sub <= 0xA7 && !taken[sub - 0xA0] && sub_at + 5 < end) {
                LpcmHeader h;
                ParseDvdLpcmHeader(head[sub_at + 5], h);
                StreamFields f;
                f.codec = "pcm_dvd";
                f.id = sub;
                if (h.samplerate > 0) f.sample_rate = h.samplerate;
                if (h.channels > 0) f.channels = h.channels;
                if (h.bits > 0) f.bit_depth = h.bits;
                take(sub - 0xA0, DvdLpcmText(h), h.samplerate, std::move(f));
            }
        }
    }
}

void mpeg_etc(ByteView head, bool mpeg_audio_first, mpeg_info& info) {
    info.top_field_first = 2;
    // Writing application: a text in the user data that says "encoded".
    if (info.user_data >= 0) {
        const uint8_t* b = head.data();
        for (size_t q = static_cast<size_t>(info.user_data) + 4; q + 3 <= head.size(); ++q) {
            const void* mark = std::memchr(b + q, 0x81, head.size() - 2 - q);
            if (mark == nullptr) break;
            q = static_cast<size_t>(static_cast<const uint8_t*>(mark) - b);
            if (head[q + 1] != 0x00) continue;
            const size_t len = head[q + 2];
            if (q + 3 + len >= head.size() || head[q + 3 + len] != 0x00) continue;
            std::string text(reinterpret_cast<const char*>(&head[q + 3]), len);
            for (char& c : text)
                if (IsControlChar(c)) c = ' ';
            if (text.find("encoded") != std::string::npos) info.writing_app_text = text;
            break;
        }
    }
    // Field order from the first picture coding extension.
    for (size_t i = NextCode(head, info.display_extension >= 0 ? static_cast<size_t>(info.display_extension) : 0,
                             kHeaderCodes);
         i + 8 <= head.size(); i = NextCode(head, i + 1, kHeaderCodes)) {
        if (head[i + 3] == 0xB5 && (head[i + 4] & 0xF0) == 0x80) {
            info.top_field_first = head[i + 7] >> 7;
            break;
        }
    }
    // The time stamps of the delay: the last video PES before the first I
    // picture, and the first audio PES after it.
    if (info.version != 2 || !mpeg_audio_first) return;
    bool intra_seen = false;
    for (size_t i = NextCode(head, 0); i + 6 <= head.size(); i = NextCode(head, i + 1)) {
        const uint8_t id = head[i + 3];
        if (id == 0x00 && !intra_seen && (head[i + 5] >> 3 & 7) == 1) {
            intra_seen = true;
        } else if ((id == 0xE0 || id == 0xC0) && i + 14 <= head.size() && (head[i + 6] >> 6) == 2 && (head[i + 7] & 0x80)) {
            const uint32_t pts = ParsePts(&head[i + 9]);
            if (id == 0xE0 && !intra_seen) {
                info.video_pts = pts;
                info.have_video_pts = true;
            } else if (id == 0xC0) {
                info.audio_pts = pts;
                info.have_audio_pts = true;
                if (intra_seen) break;
            }
        }
    }
}

std::string MpegDelayText(const mpeg_info& info, uint32_t options, int samplerate) {
    if (!info.have_video_pts || !info.have_audio_pts) return {};
    const int32_t d = static_cast<int32_t>(info.audio_pts - info.video_pts);
    std::string text = options & OPT_DELAY_MS ? Sprintf("delay %fms", d / 90.0) : Sprintf("delay %dms", d / 90);
    if (options & OPT_DELAY_PTS) text += Sprintf("(%d/90)", d);
    if (options & OPT_DELAY_SAMPLES)
        text += Sprintf("(%d/%d)", static_cast<int>(static_cast<int64_t>(d) * samplerate / 90000), samplerate);
    return text;
}

int ParseMpegProgramStream(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    uint64_t head_size = std::max(fi->max_read_size, kMinHead);
    const ZeroCount zeros = CountTrailingZeros(f, head_size);
    const uint64_t data_end = f.size - zeros.zeros;
    if (head_size > f.size) head_size = data_end;
    fi->max_read_size = static_cast<uint32_t>(head_size);
    const uint64_t tail_size = std::min<uint64_t>(kTailSize, f.size);
    if (fi->end_position == 0) fi->end_position = data_end;
    mpeg_info info;
    info.tail_start = fi->end_position > tail_size ? fi->end_position - tail_size : 0;

    // Head and tail are views into the zero count's block where it holds
    // them (a file of a few MiB is read once, whole).
    ByteBlock head_storage, tail_storage;
    ByteView head, tail;
    switch (ReadRange(f, 0, static_cast<size_t>(head_size), {{zeros.block_start, zeros.block}}, head_storage, head)) {
        case 1: return 2;
        case 2: return 3;
    }
    switch (ReadRange(f, info.tail_start, static_cast<size_t>(tail_size), {{0, head}, {zeros.block_start, zeros.block}}, tail_storage,
                      tail)) {
        case 1: return 4;
        case 2: return 5;
    }
    CloseMediaFile(f);
    Trace("mpeg: head %zu, tail %zu at %llu, trailing zeros %llu", head.size(), tail.size(),
          static_cast<unsigned long long>(info.tail_start), static_cast<unsigned long long>(zeros.zeros));

    mpeg_header_collect(head, tail, info);
    uint8_t b[16];
    if (info.sequence >= 0) {
        CopyOut(head, static_cast<size_t>(info.sequence) + 4, b, 8);
        ParseSequenceHeader(b, info.header);
    }
    if (info.display_extension >= 0) {
        CopyOut(head, static_cast<size_t>(info.display_extension), b, 16);
        SequenceDisplaySize(b, info.colour_description != 0, info.display_width, info.display_height);
    }
    uint32_t scr1 = 0, scr2 = 0;
    if (info.pack1 >= 0) {
        CopyOut(head, static_cast<size_t>(info.pack1) + 4, b, 5);
        scr1 = ParseScr(b, info.version);
    }
    if (info.pack2 >= 0) {
        CopyOut(tail, static_cast<size_t>(info.pack2 - static_cast<int64_t>(info.tail_start)) + 4, b, 5);
        scr2 = ParseScr(b, info.version);
    }
    if (info.pack1 >= 0 && info.pack2 >= 0) info.scrplaytime = static_cast<uint32_t>(scr2 - scr1) / 90000.0;
    const int rate_code = info.header.frame_rate_code;
    if (info.gop1 >= 0 && info.gop2 >= 0) {
        CopyOut(head, static_cast<size_t>(info.gop1) + 4, b, 4);
        int gop1 = GopTimeSeconds(b, rate_code);
        CopyOut(tail, static_cast<size_t>(info.gop2 - static_cast<int64_t>(info.tail_start)) + 4, b, 4);
        int gop2 = GopTimeSeconds(b, rate_code);
        info.gopplaytime = gop2 - gop1;
    }
    if (info.version == 0) info.version = info.display_extension >= 0 ? 2 : 1;

    // Label and video line.
    std::string label = fi->filetype == FILETYPE_MPEG1VCD
                            ? "[RIFF(VideoCD)]"
                            : Sprintf("[MPEG%d%s]", info.version, info.pack1 < 0 ? "-ES" : "");
    SetText(fi->label, label.c_str());
    const MpegSequenceHeader& s = info.header;
    const char* aspect = MpegAspectText(info.version, s.aspect_code);
    std::string video =
        s.bitrate_value == kMpegVbrBitrate
            ? Sprintf("%dx%d %s VBR %sfps", static_cast<int>(s.width), static_cast<int>(s.height), aspect,
                      MpegFrameRateText(rate_code))
            : Sprintf("%dx%d %s %dkbps %sfps %dByte", static_cast<int>(s.width), static_cast<int>(s.height), aspect,
                      static_cast<int>(s.bitrate_value * 400 / 1000), MpegFrameRateText(rate_code),
                      static_cast<int>(s.vbv_bytes));
    AppendText(video, info.progressive == 1 ? "Progressive" : "interlace", kJoinSpace);
    AppendText(video, Mpeg2ProfileLevelText(info.profile, info.level), kJoinSpace);
    StreamFields fields;
    if (ActiveFields() != nullptr) {
        MpegSequenceFields(s, info.sequence_extension >= 0 ? 2 : info.version, fields);
        if (info.sequence_extension >= 0) Mpeg2ExtensionFields(info.profile, info.level, info.progressive != 1, fields);
        if (HasUserDataCaptions(head, info.sequence)) fields.captions = true;
    }
    AddVideoLine(fi, video.c_str(), std::move(fields));

    MpegAudioTable audio;
    m_partofaudio(head, audio);
    for (int n = 0; n < KVX_STREAM_LINES; ++n)
        if (!audio.lines[n].empty()) AddAudioLine(fi, audio.lines[n].c_str(), std::move(audio.fields[n]));
    const bool mpeg_audio_first = fi->audio_count > 0 && std::strncmp(fi->audio_line[0], "MPEG", 4) == 0;

    mpeg_etc(head, mpeg_audio_first, info);
    SetText(fi->writing_app, info.writing_app_text.c_str());
    AddExtraLine(fi, MpegFrameRateNote(rate_code));
    if (info.version == 2) {
        if (info.progressive == 0)
            AddExtraLine(fi, info.top_field_first == 1 ? "[T]" : info.top_field_first == 0 ? "[B]" : "");
        if (mpeg_audio_first) {
            std::string delay = MpegDelayText(info, fi->options, audio.samplerates[0]);
            if (!delay.empty()) AddExtraLine(fi, delay.c_str());
        }
    } else {
        AddExtraLine(fi, SJIS("MPEG1なので、フィールドオーダーを判別しません"));
    }

    const uint32_t byte_rate = s.bitrate_value * 400 / 8;
    if (byte_rate != 0) info.rateplaytime = static_cast<double>(f.size) / byte_rate;
    auto time_line = [&](const char* name, double seconds) {
        double cut = reform_msec(seconds);
        std::string text;
        timeformat(cut, text);
        AddExtraLine(fi, Sprintf("%s: %s (%.3fsec)", name, text.c_str(), cut).c_str());
    };
    time_line("SCR", info.scrplaytime);
    if (info.gopplaytime < 0) AddExtraLine(fi, "GOP: **:**:**.***");
    else time_line("GOP", info.gopplaytime);
    time_line("RATE", info.rateplaytime);

    fi->playtime = reform_msec(info.scrplaytime);
    if (fi->playtime == 0) fi->playtime = info.gopplaytime >= 0 ? info.gopplaytime : info.rateplaytime;
    if (info.display_extension >= 0 && (info.display_width != static_cast<int>(s.width) ||
                                        info.display_height != static_cast<int>(s.height)))
        AddExtraLine(fi, Sprintf("display_extension display size %dx%d", info.display_width, info.display_height).c_str());
    return 0;
}

}  // namespace kvx
