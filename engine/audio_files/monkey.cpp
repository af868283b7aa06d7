// SPDX-License-Identifier: MIT
// Monkey's Audio: version, compression level, frames, the stored wave header
// and the compression ratio against the wave data.
#include "monkey.h"

#include "audio_head.h"
#include "record.h"

namespace kvx {
namespace {

// Maps the stored compression level, which comes in steps of 1000, to its name; 0 gives "unknown"
// and any other value outside the five steps gives "undefined".
const char* LevelText(int level) {
    switch (level) {
    case 0: return "unknown";
    case 1000: return "fast";
    case 2000: return "normal";
    case 3000: return "high";
    case 4000: return "extra high";
    case 5000: return "insane";
    default: return "undefined";
    }
}

}  // namespace

// Returns 1 only when the tagged file cannot be opened; otherwise it adds the audio line and tag
// summary and returns 0. The version at offset 4 decides which header layout the fields are read
// from.
int ParseMonkeyFile(FileInfo* fi) {
    AudioFile a;
    if (OpenTaggedAudio(fi, a) != 0) return 1;
    const HeadBytes d(a.head);

    const int version = d.U16LE(4);
    // The stored wave header of the source file.
    int64_t riff = d.Find("RIFF", 0, 4096);
    // A match at offset 0 is treated like no match, so every later `riff > 0` test needs a header
    // found further in.
    if (riff == 0) riff = -1;

    int level, bits, channels;
    uint32_t rate, frames, final_blocks, blocks_per_frame;
    // From version 3980 the fields sit at fixed offsets 52 to 72.
    if (version >= 3980) {
        level = d.U16LE(52);
        blocks_per_frame = d.U32LE(56);
        final_blocks = d.U32LE(60);
        frames = d.U16LE(64);  // the low half of the field
        bits = d.U16LE(68);
        channels = d.U16LE(70);
        rate = d.U32LE(72);
    } else {
        level = d.U16LE(6);
        const int flags = d.U16LE(8);
        // Bit 0 of the flags gives 8 bits and wins over bit 3 (24 bits); with neither bit set the
        // depth is 16.
        bits = flags & 1 ? 8 : flags & 8 ? 24 : 16;
        channels = d.U16LE(10);
        rate = d.U32LE(12);
        frames = d.U32LE(24);
        final_blocks = d.U32LE(28);
        // For example, version 3900 gives 73728 blocks per frame, version 3800 at level 4000 also
        // gives 73728, and version 3800 at level 2000 gives 9216.
        blocks_per_frame = version >= 3950                                    ? 294912
                           : version >= 3900 || (version >= 3800 && level == 4000) ? 73728
                                                                                 : 9216;
    }
    // A header without frames holds no samples.
    const int64_t samples = frames == 0 ? 0 : (int64_t{frames} - 1) * blocks_per_frame + final_blocks;
    // For example, 10 frames of 73728 blocks with 1000 final blocks give 9 * 73728 + 1000 = 664552
    // samples, about 15.07 s at 44100 Hz.
    fi->playtime = Quotient(static_cast<double>(samples), rate);

    // `bits / 8` is an integer division, so a 12-bit depth counts as 1 byte per sample.
    double wave_size = static_cast<double>(channels) * static_cast<double>(samples) * (bits / 8);
    // From version 3980 on, when a stored RIFF header is held in full, its size field replaces the
    // estimate.
    if (version >= 3980 && riff > 0 && d.Has(static_cast<size_t>(riff) + 4, 4))
        wave_size = d.U32LE(static_cast<size_t>(riff) + 4);
    const double ratio = Quotient(static_cast<double>(fi->filesize), wave_size);
    // The source's uncompressed rate scaled by the ratio: 2ch 44100Hz 16bit is 1411200 bps, and a
    // ratio of 0.55 turns it into 776.160 kbps.
    const double bitrate = static_cast<double>(channels) * rate * bits * ratio;
    AddAudioLine(fi, Sprintf("Monkey's Audio %uHz %dCh %.3fkbps %dbit [Ver %1.3f %uf %.2f%% %s %s wave:%.3fMB]", rate,
                             channels, Figure(bitrate * 0.001), bits, version * 0.001, frames, Figure(ratio * 100),
                             LevelText(level), riff > 0 ? "RIFF" : "", Figure(wave_size / 1048576))
                         .c_str());
    AddTagSummary(fi, TagSummary(a.tags));
    return 0;
}

}  // namespace kvx
