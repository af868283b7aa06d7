// SPDX-License-Identifier: MIT
// Musepack: the stream version 7 header (version, frame count, stereo mode,
// sampling rate) and the stream header packet of version 8.
#include "musepack.h"

#include <string>

#include "audio_head.h"
#include "record.h"

namespace kvx {

namespace {

// Sampling rates by their code (version 7 codes them in two bits).
constexpr int kRates[8] = {44100, 48000, 37800, 32000, 0, 0, 0, 0};

// A variable-length number of version 8: seven bits per byte, the top bit
// set on every byte but the last.  False when it runs past `end`.
bool ReadVarNumber(const HeadBytes& d, size_t& at, size_t end, uint64_t& value) {
    value = 0;
    for (int i = 0; i < 10 && at < end; ++i) {
        const uint8_t b = d.U8(at++);
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The audio line of both versions, with the bit rate of the whole file over
// the play time.
void AddMusepackLine(FileInfo* fi, uint8_t version, int rate, const char* stereo) {
    const double bitrate = Quotient(static_cast<double>(fi->filesize) * 8, fi->playtime);
    StreamFields fields;
    fields.codec = (version & 15) >= 8 ? "musepack8" : "musepack7";
    if (rate > 0) fields.sample_rate = rate;
    AddAudioLine(fi, Sprintf("MusePack SV%d.%d %dHz %s %.3fkbps", version & 15, version >> 4, rate, stereo,
                             Figure(bitrate * 0.001))
                         .c_str(),
                 std::move(fields));
}

// Version 8 ("MPCK"): packets of a two-letter key and a variable-length size
// that counts the key and itself; the stream header "SH" holds the sample
// count, the silence at the start, the sampling rate, the channels and the
// mid/side flag.
int ParseStreamVersion8(FileInfo* fi, const HeadBytes& d) {
    size_t at = 4;
    for (int packets = 0; packets < 64 && d.Has(at, 2); ++packets) {
        const bool stream_header = d.TextAt(at, "SH");
        size_t field = at + 2;
        uint64_t size = 0;
        if (!ReadVarNumber(d, field, d.limit(), size) || size < field - at) break;
        if (!stream_header) {
            at += size;
            continue;
        }
        const size_t end = at + size;
        size_t p = field + 4;  // behind the CRC
        const uint8_t version = d.U8(p++);
        uint64_t samples = 0, silence = 0;
        if (!ReadVarNumber(d, p, end, samples) || !ReadVarNumber(d, p, end, silence) || !d.Has(p, 2)) break;
        const uint16_t bits = d.U16BE(p);
        const int rate = kRates[bits >> 13];
        const int channels = (bits >> 4 & 15) + 1;
        const bool mid_side = bits >> 3 & 1;
        const std::string stereo = channels == 1   ? "Mono"
                                   : channels != 2 ? Sprintf("%dch", channels)
                                   : mid_side      ? "Stereo/MS"
                                                   : "Stereo";
        fi->playtime = Quotient(static_cast<double>(samples > silence ? samples - silence : 0), rate);
        AddMusepackLine(fi, version, rate, stereo.c_str());
        return 0;
    }
    return 1;
}

}  // namespace

int ParseMusepackFile(FileInfo* fi) {
    AudioFile a;
    if (OpenTaggedAudio(fi, a) != 0) return 1;
    const HeadBytes d(a.head);
    if (d.TextAt(0, "MPCK")) {
        const int result = ParseStreamVersion8(fi, d);
        AddTagSummary(fi, TagSummary(a.tags));
        return result;
    }

    const uint8_t version = d.U8(3);
    const uint32_t frames = d.U32LE(4);
    const uint32_t flags = d.U32LE(8);
    const char* stereo = flags >> 30 & 1 ? "Stereo/MS" : flags >> 31 ? "Stereo/I" : "Stereo";
    const int rate = kRates[flags >> 16 & 3];
    const uint32_t last_frame = d.U32LE(16) >> 20 & 0x7FF;
    const double samples = static_cast<double>(frames) * 1152 + last_frame;
    fi->playtime = samples / rate;
    AddMusepackLine(fi, version, rate, stereo);
    AddTagSummary(fi, TagSummary(a.tags));
    return 0;
}

}  // namespace kvx
