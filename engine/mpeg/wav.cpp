// SPDX-License-Identifier: MIT
#include "wav.h"

#include <algorithm>
#include <cstring>

#include "buffer.h"
#include "bytes.h"
#include "codec.h"
#include "codec_ids.h"
#include "cp932.h"
#include "dts.h"
#include "makeformat.h"
#include "mediafile.h"
#include "mp4_avi_flv_asf/riff_formats.h"
#include "mpeg_audio.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr uint64_t kWalkBound = 2147483644;  // 2^31 - 4: the RIFF size field's reach
// Caps the length of the chunk_chain text.
constexpr size_t kChainMax = 63;

// Joins the first `count` names with '+'; a count of 0 gives an empty text.
std::string JoinNames(const char* const* names, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (!out.empty()) out += '+';
        out += names[i];
    }
    return out;
}

}  // namespace

std::string GuidText(const uint8_t* g) {
    // The first three groups are read little-endian, and the last 8 bytes are printed in order
    // with a dash after the second of them.
    std::string text = Sprintf("%08X-%04X-%04X-", ReadU32LE(g), ReadU16LE(g + 4), ReadU16LE(g + 6));
    for (int i = 8; i < 16; ++i) {
        text += Sprintf("%02X", g[i]);
        if (i == 9) text += '-';
    }
    return text;
}

// Each set bit from 0 to 17 adds its name and higher bits are ignored, so mask 0x3F gives
// "L+R+C+LFE+SL+SR".
std::string SpeakerMaskText(uint32_t mask) {
    static const char* const kNames[18] = {"L",      "R",      "C",   "LFE",  "SL",   "SR",
                                           "FL-C",   "FR-C",   "B-C", "Side-L", "Side-R", "T-C",
                                           "TF-L",   "TF-C",   "TF-R", "TB-L", "TB-C", "TB-R"};
    std::string out;
    for (int bit = 0; bit < 18; ++bit) {
        if (!(mask >> bit & 1)) continue;
        if (!out.empty()) out += '+';
        out += kNames[bit];
    }
    return out;
}

std::string DefaultSpeakerText(int channels) {
    static const char* const kNames[17] = {"L",    "R",      "C",      "LFE", "BL",   "BR",   "FL-C", "FR-C", "B-C",
                                           "Side-L", "Side-R", "T-C", "TF-L", "TF-R", "TB-L", "TB-C", "TB-R"};
    // The channel count takes that many names in a fixed order, kept within 0-17; 6 channels give
    // "L+R+C+LFE+BL+BR".
    return JoinNames(kNames, std::clamp(channels, 0, 17));
}

void ReadWavChunks(MediaFile& f, WavInfo& w) {
    uint8_t head[16] = {};
    SeekMediaFile(f, 0, kSeekBegin);
    if (ReadMediaFile(f, head, 16) < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        // 255 marks a file without the RIFF and WAVE header, whose info stays at its defaults.
        w.status = 255;
        return;
    }
    w.riff_size = ReadU32LE(head + 4);
    uint64_t pos = 12;
    bool zeros_before = false;
    // The walk stops at the end of the file, at the 2^31 - 4 bound, after kRiffChunkMax chunks, or
    // on a short chunk header.
    for (int chunks = 0; pos < f.size && pos < kWalkBound && chunks < kRiffChunkMax; ++chunks) {
        uint8_t chunk[8];
        SeekMediaFile(f, static_cast<int64_t>(pos), kSeekBegin);
        if (ReadMediaFile(f, chunk, 8) != 8) break;
        const std::string id = TextToNul(chunk, 4);
        uint32_t size = ReadU32LE(chunk + 4);
        // The length is checked before each append, so one entry may go past the cap and the
        // resize trims it; "+[" marks a chunk that had zero bytes before it.
        if (w.chunk_chain.size() < kChainMax) {
            w.chunk_chain += (zeros_before ? "+[" : "[") + id + (id == "LIST" ? "(INFOTAG)]" : "]");
            if (w.chunk_chain.size() > kChainMax) w.chunk_chain.resize(kChainMax);
        }
        const uint64_t data_start = pos + 8;
        if (id == "fmt ") {
            w.fmt_size = size;
            // The buffer starts zeroed, so fields beyond a short fmt chunk read as 0.
            uint8_t fmt[40] = {};
            uint32_t got = ReadMediaFile(f, fmt, std::min<uint32_t>(size, sizeof fmt));
            w.format_tag = ReadU16LE(fmt);
            w.channels = ReadU16LE(fmt + 2);
            w.samplerate = ReadU32LE(fmt + 4);
            w.byte_rate = ReadU32LE(fmt + 8);
            w.block_align = ReadU16LE(fmt + 12);
            w.bits = ReadU16LE(fmt + 14);
            if (size > 16) {
                // A tag of 1 whose extension size is nonzero is read as extensible and sets flag
                // 1; its speaker text comes from the channel mask.
                if (w.format_tag == 1 && ReadU16LE(fmt + 16) != 0) {
                    w.valid_bits = ReadU16LE(fmt + 18);
                    w.channel_mask = ReadU32LE(fmt + 20);
                    w.subformat_code = ReadU32LE(fmt + 24);
                    w.speaker_text = SpeakerMaskText(w.channel_mask);
                    w.flags |= 1;
                } else if (w.format_tag == 0xFFFE && got >= 40) {
                    w.guid_text = GuidText(fmt + 24);
                    w.extensible_tag = ReadU16LE(fmt + 24);
                    w.speaker_text = DefaultSpeakerText(w.channels);
                }
            }
        } else if (id == "data") {
            w.data_size = size;
            w.data_position = static_cast<uint32_t>(data_start);
        } else if ((id == "bext" || id == "fact") && w.info_text.empty()) {
            char info[257] = {};
            ReadMediaFile(f, info, std::min<uint32_t>(size, 256));
            w.info_text = info;
        }
        // The next header is read after this chunk's data and any zero bytes that follow it; a
        // negative skip result ends the walk at the file's size.
        SeekMediaFile(f, static_cast<int64_t>(data_start + size), kSeekBegin);
        int64_t zeros = SkipZeroBytes(f);
        zeros_before = zeros > 0;
        pos = zeros < 0 ? f.size : f.position;
    }
    // Flag 2 marks a walk that reached the bound while the file went on.
    if (pos >= kWalkBound && pos < f.size) {
        w.note = SJIS("2GB超規格外wav");
        w.flags |= 2;
    }
}

int ParseWavFile(FileInfo* fi) {
    MediaFile f;
    // Returns 1 when the file can't be opened, when the head can't be loaded or when a DTS frame
    // fails to decode.
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    WavInfo w;
    ReadWavChunks(f, w);

    double playtime = 0;
    // PCM counts whole blocks: 1,764,000 data bytes with block align 4 at 44100 Hz give 441000
    // blocks, or 10 seconds; other tags divide the data size by the byte rate.
    if (w.format_tag == 1) {
        if (w.block_align != 0 && w.samplerate != 0)
            playtime = static_cast<double>(w.data_size / w.block_align) / w.samplerate;
    } else if (w.byte_rate != 0) {
        playtime = static_cast<double>(w.data_size) / w.byte_rate;
    }
    std::string name;
    if (w.guid_text.empty()) {
        name = AudioFormatTagName(w.format_tag);
    } else {
        name = CodecName("[WAV-EXT]", w.guid_text);
    }

    // The head of the file (its first MiB), where the data chunk's first
    // frame normally lies, read only as far as that frame.
    FileHead head;
    if (head.Load(f, 0) != 0) return 1;
    auto at_data = [&](size_t len) -> const uint8_t* {
        return head.Has(w.data_position, len) ? head.At(w.data_position) : nullptr;
    };

    // A byte rate of 176400 gives 1411.20 kbps.
    const double kbps = w.byte_rate * 8 / 1000.0;
    std::string line;
    StreamFields fields;
    // An extensible format is looked up by the tag taken from its GUID.
    fields.codec = CodecIdOfWaveFormat(w.format_tag == 0xFFFE ? w.extensible_tag : w.format_tag);
    // For PCM the codec id follows the bit depth, so 24-bit data takes a 24-bit PCM id in place of
    // the 16-bit one.
    if (fields.codec == "pcm_s16le" && w.bits != 16)  // the depth names the PCM form
        fields.codec = PcmCodecId(w.bits, false);
    if (w.samplerate > 0) fields.sample_rate = static_cast<int>(w.samplerate);
    if (w.channels > 0) fields.channels = w.channels;
    if (w.bits > 0 && fields.codec.starts_with("pcm")) fields.bit_depth = w.bits;
    if (w.byte_rate > 0) fields.bit_rate = w.byte_rate * 8.0;
    const uint8_t* d = at_data(16);
    // DTS sync at the start of the data replaces both the line and the fields with the DTS frame's
    // figures.
    if (d != nullptr && DtsSyncKind(d) != 0) {
        DtsHeader dts;
        if (!DecodeDtsFrame(d, dts)) return 1;
        line = DtsText(dts);
        fields = StreamFields{};
        DtsFields(dts, fields);
    } else {
        line = Sprintf("[%s] %uHz %dch %.2fkbps %dBit [fmt:%uByte]", name.c_str(), w.samplerate, w.channels, kbps,
                       w.bits, w.fmt_size);
    }
    if ((w.format_tag == 0x55 || w.format_tag == 0x50) && (d = at_data(4)) != nullptr) {
        MpegAudioHeader h;
        if (ParseMpegAudioHeader(d, h) == kMpegAudioOk) {
            // The frame length is clipped to what the head holds past the data start; at_data(4)
            // succeeded, so the subtraction can't wrap.
            const size_t len = std::min<size_t>(h.frame_length, head.limit() - w.data_position);
            if (head.Has(w.data_position, len) && ParseXingVbri(d, len, h) == 0) {
                line = MpegAudioText(h);
                fields = StreamFields{};
                MpegAudioFields(h, fields);
                // h.bitrate is in kbit/s here, so 4,000,000 data bytes at 128 give 250 seconds.
                playtime = static_cast<double>(w.data_size) * 8 / (h.bitrate * 1000.0);
            }
        }
    }
    AddAudioLine(fi, line.c_str(), std::move(fields));
    fi->playtime = playtime;

    std::string label = "[RIFF(WAVE)]";
    // The info text decides the label: a "BWF" start, or a lossyWAV start whose "-cbs " value is
    // cut at the next space, so "-cbs 512 x" gives "512"; its writing application is the text
    // before the first ':'.
    if (w.info_text.compare(0, 3, "BWF") == 0) {
        label = "[RIFF(WAVE-BWF)]";
    } else if (w.info_text.compare(0, 7, "lossyWA") == 0) {
        std::string cbs;
        size_t at = w.info_text.find("-cbs ");
        if (at != std::string::npos) {
            at += 5;
            cbs = w.info_text.substr(at, w.info_text.find(' ', at) - at);
        }
        label = "[RIFF(lossyWAV(" + cbs + "))]";
        SetText(fi->writing_app, w.info_text.substr(0, w.info_text.find(':')).c_str());
    }

    AddExtraLine(fi, w.chunk_chain.c_str());
    std::string second;
    if (w.flags & 2) {
        std::string time;
        // The estimate runs from the data start to the end of the file, since the data size can't
        // reach past the bound.
        if (w.block_align != 0 && w.samplerate != 0)
            timeformat(static_cast<double>(f.size - w.data_position) / w.block_align / w.samplerate, time);
        second = w.note + SJIS(" 概算再生時間[") + time + "]";
    }
    if (w.format_tag == 0x55 && w.byte_rate == 0) second += SJIS("nAvgBytesPerSecが0なので、再生時間は慨算です");
    if (!second.empty()) AddExtraLine(fi, second.c_str());

    // Extensible input or more than two channels rewrites the first audio line with the speaker
    // text; the label turns WAVE-EXT only when flag 1 is unset.
    if (w.flags & 1 || w.channels > 2) {
        SetText(fi->audio_line[0], Sprintf("[%s] %uHz %dch(%s) %.2fkbps %dBit [fmt:%uByte]", name.c_str(),
                                           w.samplerate, w.channels, w.speaker_text.c_str(), kbps, w.bits,
                                           w.fmt_size)
                                       .c_str());
        if (!(w.flags & 1)) label = "[RIFF(WAVE-EXT)]";
    }
    SetText(fi->label, label.c_str());
    Trace("wav: %s tag %04x, data %u at %u", w.chunk_chain.c_str(), w.format_tag, w.data_size, w.data_position);
    return 0;
}

}  // namespace kvx
