// SPDX-License-Identifier: MIT
// MSF: codec, channels, sampling rate and loop point of the 64-byte header;
// the play time from the sound bytes by a rule per codec, and the first
// frame's header for MPEG audio.
#include "msf.h"

#include <algorithm>
#include <cmath>

#include "audio_head.h"
#include "mpeg/mpeg_audio.h"
#include "record.h"

namespace kvx {
namespace {

constexpr size_t kHeader = 64;
constexpr uint32_t kNoLoop = 0xFFFFFFFF;

// Samples per channel of the codecs whose sound bytes give them.
uint64_t SamplesPerChannel(uint32_t codec, uint64_t sound, uint32_t channels) {
    switch (codec) {
    case 0:  // 16-bit samples of every channel
        return channels != 0 ? sound / (2 * uint64_t{channels}) : 0;
    case 3:  // VAG: 16-byte blocks of 28 samples
        return channels != 0 ? sound / (uint64_t{channels} * 16) * 28 : 0;
    case 4:
    case 5:
    case 6: {  // ATRAC3: frames of 1024 samples, 96, 152 or 192 bytes per channel
        static const uint64_t kBlock[3] = {96, 152, 192};
        const uint64_t frame = kBlock[codec - 4] * channels;
        const uint64_t frames = frame != 0 ? sound / frame : 0;
        return (frames != 0 ? frames : 1) * 1024;
    }
    default: return 0;
    }
}

}  // namespace

int ParseMsfFile(FileInfo* fi) {
    AudioFile a;
    if (OpenAudioFile(fi, a) != 0) return 1;
    const HeadBytes d(a.head);

    const uint32_t codec = d.U32BE(4);
    const uint32_t channels = d.U32BE(8);
    const uint32_t data_size = d.U32BE(12);
    const uint32_t rate = d.U32BE(16);
    // A header cut before its loop field has no loop.
    const uint32_t loop_start = d.Has(24, 4) ? d.U32BE(24) : kNoLoop;
    // A file shorter than its header holds no sound.
    const uint64_t sound = fi->filesize > kHeader ? fi->filesize - kHeader : 0;

    if (codec == 7) {
        MpegAudioHeader h;
        if (d.Has(kHeader, 4) && IsMpegAudioFrame(d.At(kHeader), h)) {
            // The first frame, as far as the file holds it.
            size_t held = std::min<size_t>(h.frame_length, d.limit() - kHeader);
            if (!d.Has(kHeader, held)) held = 4;
            ParseXingVbri(d.At(kHeader), held, h);
            fi->playtime = Quotient(static_cast<double>(sound) * 8, h.bitrate * 1000.0);
            AddAudioLine(fi, MpegAudioText(h).c_str());
        }
    } else {
        std::string name;
        if (codec == 0) name = "RAW PCM(BE)";
        else if (codec == 3) name = "VAG";
        else if (codec >= 4 && codec <= 6) name = "Sony_ATRAC3";
        else name = Sprintf("Unknown %x ", codec);
        fi->playtime = Quotient(static_cast<double>(SamplesPerChannel(codec, sound, channels)), rate);
        const double bitrate = fi->playtime > 0 ? std::trunc(static_cast<double>(sound) * 8 / fi->playtime) : 0;
        AddAudioLine(fi, Sprintf("%s %uHz %uch %.3fkbps", name.c_str(), rate, channels, Figure(bitrate * 0.001))
                             .c_str());
    }
    if (loop_start != kNoLoop)
        AddExtraLine(fi, Sprintf("LOOP %u-%ubyte", loop_start, data_size).c_str());
    fi->audio_count = 1;
    SetText(fi->label, "[MSF]");
    return 0;
}

}  // namespace kvx
