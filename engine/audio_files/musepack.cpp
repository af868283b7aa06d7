// Musepack stream version 7: version, frame count, stereo mode and
// sampling rate of the header.
#include "musepack.h"

#include "audio_head.h"
#include "record.h"

namespace kvx {

int ParseMusepackFile(FileInfo* fi) {
    AudioFile a;
    if (OpenTaggedAudio(fi, a) != 0) return 1;
    const HeadBytes d(a.head);

    const uint8_t version = d.U8(3);
    const uint32_t frames = d.U32LE(4);
    const uint32_t flags = d.U32LE(8);
    const char* stereo = flags >> 30 & 1 ? "Stereo/MS" : flags >> 31 ? "Stereo/I" : "Stereo";
    static const int kRates[4] = {44100, 48000, 37800, 32000};
    const int rate = kRates[flags >> 16 & 3];
    const uint32_t last_frame = d.U32LE(16) >> 20 & 0x7FF;
    const double samples = static_cast<double>(frames) * 1152 + last_frame;
    fi->playtime = samples / rate;
    const double bitrate = Quotient(static_cast<double>(fi->filesize) * 8, fi->playtime);
    AddAudioLine(fi, Sprintf("MusePack SV%d.%d %dHz %s %.3fkbps", version & 15, version >> 4, rate, stereo,
                             bitrate * 0.001)
                         .c_str());
    AddTagSummary(fi, TagSummary(a.tags));
    return 0;
}

}  // namespace kvx
