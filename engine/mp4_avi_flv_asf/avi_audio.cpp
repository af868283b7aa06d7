// SPDX-License-Identifier: MIT
// AVI audio streams: the WAVEFORMATEX texts, the audio chunks counted during
// the entry pass, and the check of each stream's first chunks (MPEG audio
// rate kind, AC-3 and DTS sync frames, Vorbis-in-AVI encapsulation).
#include <algorithm>
#include <cstring>
#include <vector>

#include "avi.h"
#include "buffer.h"
#include "codec_ids.h"
#include "cp932.h"
#include "mediafile.h"
#include "mpeg/ac3.h"
#include "mpeg/dts.h"
#include "mpeg/mpeg_audio.h"
#include "record.h"
#include "riff_formats.h"
#include "trace.h"

namespace kvx {
namespace {

// Bytes of one audio chunk examined: a chunk that holds no frame sync in
// its first 256 KiB holds no stream this check could name.
constexpr uint64_t kChunkRead = 256 * 1024;

// Appends up to `length` (at most kChunkRead) bytes of the chunk at `start`
// and then `extra` further file bytes, zero-filled where the file ends.
// Returns the chunk bytes appended, or 0 when no memory could be had.
size_t AppendChunk(MediaFile& f, uint64_t start, uint64_t length, size_t extra, std::vector<uint8_t>& out) {
    const size_t chunk = static_cast<size_t>(std::min(length, kChunkRead));
    const size_t at = out.size();
    if (!TryResize(out, at + chunk + extra)) return 0;
    SeekMediaFile(f, static_cast<int64_t>(start), kSeekBegin);
    ReadMediaFile(f, out.data() + at, static_cast<uint32_t>(chunk + extra));
    return chunk;
}

bool IsFrameSync(const std::vector<uint8_t>& b, uint64_t m) {
    return m + 1 < b.size() && b[m] == 0xFF && (b[m + 1] & 0xE0) == 0xE0;
}

bool BeginsWith(const std::string& text, const char* start) { return text.compare(0, std::strlen(start), start) == 0; }

// MPEG audio: the first frame with a following frame names the stream; its
// rate kind is decided against the header's average rate.  `average_kbps` is
// that rate, or the measured one when the header states none.
void CheckMpegAudio(MediaFile& f, const AviAudioSlot& slot, double average_kbps, AviAudioStream& s) {
    std::vector<uint8_t> b;
    AppendChunk(f, slot.start, slot.length, 0, b);
    if (slot.second_start != 0) AppendChunk(f, slot.second_start, slot.second_length, 0, b);
    const uint64_t header_kbps = uint64_t{s.avg_bytes} * 8 / 1000 % 65536;
    const double header_rate = static_cast<double>(s.avg_bytes) * 8 * 0.001;
    for (uint64_t m = 0; m + 4 <= b.size() && s.detail_text.empty(); ++m) {
        if (!IsFrameSync(b, m)) continue;
        MpegAudioHeader h;
        if (ParseMpegAudioHeader(b.data() + m, h) != kMpegAudioOk) continue;
        const bool next_frame = IsFrameSync(b, m + h.frame_length);
        const bool bitrateboon = header_kbps == h.bitrate;
        bool cbrboon = false;
        if (bitrateboon && s.match_text.empty()) {
            MpegAudioHeader x = h;
            if (ParseXingVbri(b.data() + m, b.size() - m, x) == 0) {
                s.match_text = MpegAudioText(x) + SJIS(" [RIFFと一致]");
                cbrboon = BeginsWith(x.vbr_method, "CBR");
            }
            if (!next_frame) break;
        }
        if (!next_frame) continue;
        MpegAudioHeader x = h;
        if (ParseXingVbri(b.data() + m, b.size() - m, x) != 0) continue;
        if (BeginsWith(x.vbr_method, "CBR")) cbrboon = true;
        s.detail_text = MpegAudioText(x) + Sprintf(SJIS(" [音声位置:(%#x %#x)]"), static_cast<unsigned>(slot.length),
                                                   static_cast<unsigned>(m));
        s.mp3_detail = true;
        s.detail_bitrate = h.bitrate;
        if (x.rate_kind == 1 && !bitrateboon && !cbrboon) {
            // Frames without VBR information whose rate differs from the
            // header's: a variable rate at the header's average.
            s.mp3_detail = false;
            x.average_bitrate = average_kbps;
            x.rate_kind = 2;
            s.detail_text = MpegAudioText(x) + Sprintf(SJIS(" [VBR判定:%.3fkbps]"), static_cast<double>(h.bitrate));
        } else if (cbrboon && !bitrateboon) {
            s.detail_text += Sprintf(" [RIFF: %.3fkbps]", header_rate);
        }
    }
}

// AC-3 or DTS: the first offset of the first chunk where a sync frame decodes.
void CheckSyncFrames(MediaFile& f, const AviAudioSlot& slot, AviAudioStream& s) {
    const bool ac3 = s.format_tag == 0x2000;
    const size_t header = ac3 ? 24 : 16;  // bytes a decoder looks at
    std::vector<uint8_t> b;
    const size_t n = AppendChunk(f, slot.start, slot.length, header - 1, b);
    for (size_t m = 0; m < n; ++m) {
        if (ac3) {
            Ac3Header h;
            if (ParseAc3Header(b.data() + m, h) != 0) continue;
            s.detail_text = Ac3Text(h);
            return;
        }
        DtsHeader h;
        if (!DecodeDtsFrame(b.data() + m, h)) continue;
        s.detail_text = DtsText(h);
        return;
    }
}

// The highest rate a stream of the format can have, in kbit/s; 0 when the
// format sets none the check knows.  mencoder states rates far above it for
// AC-3 (18,432,000 bytes/s).
double CeilingKbps(uint16_t tag) {
    switch (tag) {
        case 0x50: case 0x55: return 448;  // MPEG audio, layer I at its highest
        case 0x2000: return 640;           // AC-3
        case 0x2001: return 6144;          // DTS, extensions included
        default: return 0;
    }
}

bool IsVorbisTag(uint16_t tag) {
    return tag == 0x674F || tag == 0x6750 || tag == 0x6751 || tag == 0x676F || tag == 0x6770 || tag == 0x6771;
}

// Vorbis in AVI: the old and new encapsulations by their date mark, or by
// whether the first Ogg page is followed by another.
void CheckVorbis(MediaFile& f, const AviAudioSlot& slot, AviAudioStream& s) {
    std::vector<uint8_t> b;
    const size_t n = AppendChunk(f, slot.start, slot.length, 0, b);
    bool digits_seen = false;
    for (size_t m = 0; m + 8 <= n; ++m) {
        if (!std::all_of(b.begin() + m, b.begin() + m + 8, [](uint8_t c) { return c >= '0' && c <= '9'; })) continue;
        digits_seen = true;
        if (std::memcmp(b.data() + m, "20010910", 8) == 0) {
            s.detail_text = s.base_line + "[old:20010910]";
            return;
        }
        if (std::memcmp(b.data() + m, "20011231", 8) == 0) {
            s.detail_text = s.base_line + "[new:20011231]";
            return;
        }
    }
    if (digits_seen) return;
    auto page_at = [&](size_t at) { return at + 4 <= n && std::memcmp(b.data() + at, "OggS", 4) == 0; };
    for (size_t p = 0; p + 4 <= n; ++p) {
        if (!page_at(p)) continue;
        const bool second = p + 27 < n && page_at(p + 28 + b[p + 27]);
        s.detail_text = s.base_line + (second ? "[new:OggS]" : "[old]");
        return;
    }
}

// The audio slot of each header stream: the i-th stream takes the chunk
// stream with the i-th smallest number; -1 when there are fewer.
void PairSlots(const AviStruct& a, int (&slot_of)[kAviAudioStreams]) {
    int order[kAviAudioStreams];
    for (int i = 0; i < a.slot_count; ++i) order[i] = i;
    for (int pass = 0; pass + 1 < a.slot_count; ++pass)
        for (int i = 0; i + 1 < a.slot_count - pass; ++i)
            if (a.slots[order[i]].number > a.slots[order[i + 1]].number) std::swap(order[i], order[i + 1]);
    for (int i = 0; i < kAviAudioStreams; ++i) slot_of[i] = i < a.slot_count ? order[i] : -1;
}

}  // namespace

void ReadAviAudioFormat(const uint8_t* d, uint32_t size, AviStruct& a) {
    AviAudioStream& s = a.audio[a.audiocnt++];
    const WaveFormatEx w = ReadWaveFormatEx(d);
    s.format_tag = w.format_tag;
    // ffmpeg writes AC-3 of more than two channels this way.
    if (const uint16_t tag = SubFormatTag(d, size)) s.format_tag = tag;
    s.channels = w.channels;
    s.samplerate = w.samplerate;
    s.avg_bytes = w.avg_bytes;
    s.bits = w.bits;
    s.codec_text = AudioFormatTagName(s.format_tag);
}

bool CountAviAudioChunk(const RiffChainEntry& e, uint8_t first_byte, AviStruct& a) {
    if (e.size <= 8 || first_byte == 0) return true;
    const int32_t number = ((e.id[0] & 0xFF) << 8 | (e.id[1] & 0xFF)) - 0x3030;
    int slot = -1;
    for (int i = 0; i < a.slot_count && slot < 0; ++i)
        if (a.slots[i].number == number) slot = i;
    if (slot < 0 && a.slot_count < kAviAudioStreams) {
        slot = a.slot_count++;
        a.slots[slot].number = number;
    }
    if (a.video_run > 0) {
        ++a.il_switches;
        a.il_max = std::max(a.il_max, a.video_run);
        a.video_run = 0;
    }
    if (a.il_switches > 4) return false;
    ++a.audio_chunks;
    if (slot < 0) return true;
    AviAudioSlot& s = a.slots[slot];
    if (s.start == 0) {
        s.start = e.position + 8;
        s.length = e.size;
    } else if (s.second_start == 0) {
        s.second_start = e.position + 8;
        s.second_length = e.size;
    }
    return true;
}

double ReportAviAudio(MediaFile& f, AviStruct& a, FileInfo* fi) {
    int slot_of[kAviAudioStreams];
    PairSlots(a, slot_of);
    double total_kbps = 0;
    for (int i = 0; i < a.audiocnt; ++i) {
        AviAudioStream& s = a.audio[i];
        const AviAudioSlot none;
        const AviAudioSlot& slot = slot_of[i] >= 0 ? a.slots[slot_of[i]] : none;
        const double kbps = static_cast<double>(s.avg_bytes) * 8 * 0.001;
        // No average in the header: the stream's chunks over the time of the
        // video chunks listed beside them.
        const double seconds = a.scale != 0 && a.rate != 0
                                   ? static_cast<double>(a.walked_video_chunks) * a.scale / a.rate
                                   : 0;
        const double measured_kbps = seconds > 0 ? static_cast<double>(slot.walked_bytes) * 8 / seconds / 1000 : 0;
        const double ceiling = CeilingKbps(s.format_tag);
        const bool absurd = ceiling > 0 && kbps > ceiling;
        const double average_kbps = s.avg_bytes == 0 || absurd ? measured_kbps : kbps;
        const uint32_t rate = s.samplerate;
        if (s.format_tag == 1 && slot.start != 0)
            s.base_line = Sprintf("%s %uHz %dCh %.3fkbps %dBit [wb:0x%x]", s.codec_text.c_str(), rate, s.channels, kbps,
                                  s.bits, static_cast<unsigned>(slot.start));
        else if (s.format_tag == 1)
            s.base_line = Sprintf("%s %uHz %dCh %.3fkbps %dBit", s.codec_text.c_str(), rate, s.channels, kbps, s.bits);
        else if (slot.start != 0)
            s.base_line = Sprintf("%s %uHz %dCh %.3fkbps [wb:0x%x]", s.codec_text.c_str(), rate, s.channels, kbps,
                                  static_cast<unsigned>(slot.start));
        else
            s.base_line = Sprintf("%s %uHz %dCh %.3fkbps", s.codec_text.c_str(), rate, s.channels, kbps);

        if (slot.start != 0) {
            if (s.format_tag == 0x55 || s.format_tag == 0x50) CheckMpegAudio(f, slot, average_kbps, s);
            else if (s.format_tag == 0x2000 || s.format_tag == 0x2001) CheckSyncFrames(f, slot, s);
            else if (IsVorbisTag(s.format_tag)) CheckVorbis(f, slot, s);
        }
        total_kbps += s.mp3_detail ? s.detail_bitrate : average_kbps;

        std::string line = s.base_line;
        if (!s.detail_text.empty()) line = s.detail_text;
        if (!s.mp3_detail && !s.match_text.empty()) line = s.match_text;
        StreamFields fields;
        if (ActiveFields() != nullptr) {
            fields.codec = CodecIdOfWaveFormat(s.format_tag);
            if (s.samplerate > 0 && s.samplerate <= INT32_MAX) fields.sample_rate = static_cast<int>(s.samplerate);
            if (s.channels > 0) fields.channels = s.channels;
            if (s.format_tag == 1 && s.bits > 0) fields.bit_depth = s.bits;
            if (average_kbps > 0) {
                fields.bit_rate = average_kbps * 1000;
                fields.bit_rate_measured = s.avg_bytes == 0 || absurd;
            }
        }
        AddAudioLine(fi, line.c_str(), std::move(fields));
        Trace("avi: audio %d tag %04x slot %d at %llu+%llu", i, s.format_tag, slot_of[i],
              static_cast<unsigned long long>(slot.start), static_cast<unsigned long long>(slot.length));
    }
    return total_kbps;
}

}  // namespace kvx
