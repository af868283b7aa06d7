// SPDX-License-Identifier: MIT
// OptimFROG: sample type, channels, sampling rate, mode and speed-up of the
// header; the play time from the stored wave header's data size; a lossy
// file with its ".ofc" correction file beside it is a dual stream.
#include "optimfrog.h"

#include "audio_head.h"
#include "cp932.h"
#include "record.h"

namespace kvx {
namespace {

int SampleBits(uint8_t type) {
    if (type <= 1) return 8;
    if (type <= 3) return 16;
    if (type <= 5) return 24;
    if (type <= 10) return 32;
    return 0;
}

}  // namespace

int ParseOptimFrogFile(FileInfo* fi) {
    AudioFile a;
    if (OpenTaggedAudio(fi, a) != 0) return 1;
    const HeadBytes d(a.head);

    const std::u16string path = PathOf(fi);
    bool dual = FileExists(PathWithoutExtension(path) + u".ofc") == 0;
    const char* mode_text = "";
    const std::u16string extension = LowerAscii(ExtensionOfPath(path));
    if (extension == u".ofs") {
        mode_text = "Lossy";
    } else if (extension == u".ofr") {
        mode_text = "Lossless";
        dual = false;
    }

    // The data chunk of the stored wave header.
    uint32_t data_size = 0;
    const int64_t data = d.Find("data", 0, 4096);
    if (data >= 0) {
        data_size = d.U32LE(static_cast<size_t>(data) + 4);
    } else {
        AddFormatLine(fi, SJIS("*RIFFが見つかりません"));
    }

    const uint32_t header_size = d.U32LE(4);
    if (header_size == 12 || header_size == 15) {
        const int bits = SampleBits(d.U8(14));
        const int channels = d.U8(15) + 1;
        const uint32_t rate = d.U32LE(16);
        const uint8_t method = d.U8(22);
        static const char* const kModes[7] = {"fast", "normal", "high", "extra", "best", "ultra", "insane"};
        static const char* const kSpeedUps[3] = {"1x", "2x", "4x"};
        const char* mode = method >> 3 < 7 ? kModes[method >> 3] : "Unknown";
        const char* speed_up = (method & 7) < 3 ? kSpeedUps[method & 7] : "Unknown";
        fi->playtime = Quotient(data_size, static_cast<double>(channels) * rate * bits / 8);
        const double bitrate = Quotient(static_cast<double>(fi->filesize) * 8, fi->playtime);
        AddAudioLine(fi, Sprintf("OptimFROG%s %s %uHz %dch %.3fkbps %dbit [%s/%s]", dual ? "(DualStream)" : "",
                                 mode_text, rate, channels, Figure(bitrate * 0.001), bits, mode, speed_up)
                             .c_str());
    }
    AddTagSummary(fi, TagSummary(a.tags));
    return 0;
}

}  // namespace kvx
