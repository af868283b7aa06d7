// SPDX-License-Identifier: MIT
// True Audio: the three header layouts, told apart by the byte after "TTA".
#include "tta.h"

#include "audio_head.h"
#include "record.h"

namespace kvx {

int ParseTtaFile(FileInfo* fi) {
    AudioFile a;
    if (OpenTaggedAudio(fi, a) != 0) return 1;
    const HeadBytes d(a.head);

    // "TTA1" is the third layout, "TTA2" the second, anything else the first.
    const uint8_t kind = d.U8(3);
    const int version = kind == '1' ? 3 : kind == '2' ? 2 : 1;
    const size_t f = kind == '1' ? 6 : kind == '2' ? 8 : 4;
    const int channels = d.U16LE(f);
    const int bits = d.U16LE(f + 2);
    const uint32_t rate = d.U32LE(f + 4);
    const uint32_t samples = d.U32LE(f + 8);
    fi->playtime = Quotient(samples, rate);
    const double audio_bytes = static_cast<double>(fi->filesize) - static_cast<double>(f) - a.tags.id3v2 - 12;
    const double bitrate = Quotient(audio_bytes, fi->playtime) * 8;
    StreamFields fields;
    fields.codec = "tta";
    if (rate > 0 && rate <= INT32_MAX) fields.sample_rate = static_cast<int>(rate);
    if (channels > 0) fields.channels = channels;
    if (bits > 0) fields.bit_depth = bits;
    if (samples > 0) fields.frames = samples;
    AddAudioLine(fi, Sprintf("The True Audio %d %uHz %dCh %.3fkbps %dbit", version, rate, channels, Figure(bitrate * 0.001),
                             bits)
                         .c_str(),
                 std::move(fields));
    AddTagSummary(fi, TagSummary(a.tags));
    return 0;
}

}  // namespace kvx
