// SPDX-License-Identifier: MIT
// TAK: the metadata blocks (stream information, stored wave header, encoder
// information); the audio line from the stored wave header, the stream
// information as an extra line.
#include "tak.h"

#include "audio_head.h"
#include "bytes.h"
#include "cp932.h"
#include "makeformat.h"
#include "record.h"

namespace kvx {
namespace {

// Type codes from the first byte of each block header; any other type is passed over without
// reading its data.
enum BlockType { kEnd = 0, kStreamInfo = 1, kWaveMetadata = 3, kEncoderInfo = 4 };

// The index comes from a 4-bit field, so values 12 to 15 give an empty text.
const char* FrameDurationText(int type) {
    static const char* const kTexts[12] = {"94ms",         "125ms",        "188ms",       "250ms",
                                           "4096samples",  "8192samples",  "16384samples", "512samples",
                                           "1024samples",  "2048samples",  "6144samples", "1288samples"};
    return type < 12 ? kTexts[type] : "";
}

// Collects what the walk finds. `wave_at` and `wave_length` locate the stored wave header within
// the head bytes. `version` stays all zero when no encoder block is seen.
struct TakBlocks {
    std::string stream;   // the stream information text
    std::string encoder;  // "encoder: preset:%d"
    uint8_t version[3] = {};
    bool wave = false;
    size_t wave_at = 0, wave_length = 0;
};

// Keeps the low three bytes of a little-endian 32-bit read.
uint32_t U24LE(const HeadBytes& d, size_t at) { return d.U32LE(at) & 0xFFFFFF; }

// The metadata blocks from offset 4 up to the end block or the end of the
// bytes read.
TakBlocks WalkBlocks(const HeadBytes& d) {
    TakBlocks t;
    // Each block header is a type byte and a 3-byte little-endian length. A type above 7 moves on
    // only past those 4 bytes, so its data is read as the next header.
    for (size_t pos = 4; d.Has(pos, 4);) {
        const int type = *d.At(pos);
        const size_t length = ReadU24LE(d.At(pos + 1));
        const size_t data = pos + 4;
        if (type == kEnd) break;
        if (type == kStreamInfo) {
            const uint8_t h = d.U8(data + 1);
            // The count is 32 bits times 4 plus the top two bits of `h`: 1000 with `h` 0xC0 gives
            // 4003.
            const uint64_t samples = uint64_t{d.U32LE(data + 2)} * 4 + (h >> 6);
            // The 17 bits above the lowest 4 of this 24-bit field, plus 6000: a field value of
            // 38100 gives 44100 Hz.
            const int rate = static_cast<int>((U24LE(d, data + 6) >> 4 & 0x1FFFF) + 6000);
            const uint8_t format = d.U8(data + 9);
            static const int kBits[4] = {8, 16, 24, 0};
            // Bit 3 of the format byte picks stereo or mono, and bits 1 and 2 index the depth
            // table (3 gives 0).
            t.stream = Sprintf("stream: %s %dbit %dHz %lldsamples/ch frame dur. %s", format & 8 ? "stereo" : "mono",
                               kBits[format >> 1 & 3], rate, static_cast<long long>(samples),
                               FrameDurationText(h >> 2 & 15));
        } else if (type == kWaveMetadata) {
            t.wave = true;
            // The wave header's length is the first 3 bytes of the block data, and the header
            // itself starts 6 bytes in.
            t.wave_length = U24LE(d, data);
            t.wave_at = data + 6;
        } else if (type == kEncoderInfo) {
            // The bytes are kept in stored order, and the audio line prints them in reverse.
            for (int i = 0; i < 3; ++i) t.version[i] = d.U8(data + i);
            t.encoder = Sprintf("encoder: preset:%d", d.U8(data + 3));
        }
        // Blocks of the known types are stepped over by their length.
        pos = type <= 7 ? data + length : data;
    }
    return t;
}

}  // namespace

int ParseTakFile(FileInfo* fi) {
    AudioFile a;
    if (OpenTaggedAudio(fi, a) != 0) return 1;
    const HeadBytes d(a.head);
    if (!d.TextAt(0, "tBaK")) return 1;

    const TakBlocks t = WalkBlocks(d);
    if (t.wave) {
        const size_t end = t.wave_at + t.wave_length;
        // "data" is searched only inside the stored header. "RIFF" and "fmt " are searched only
        // before "data", or before the header's end when there is no "data".
        const int64_t data = d.Find("data", t.wave_at, end);
        const size_t before = data >= 0 ? static_cast<size_t>(data) : end;
        const int64_t riff = d.Find("RIFF", t.wave_at, before);
        const int64_t fmt = d.Find("fmt ", t.wave_at, before);
        if (data < 0) AddFormatLine(fi, SJIS("*dataチャンクが見つかりません"));
        // Resetting `format_count` drops any earlier format line, so only the RIFF message
        // remains. The tag summary and extra line are then skipped.
        if (riff < 0) {
            fi->format_count = 0;
            AddFormatLine(fi, SJIS("*RIFFが見つかりません"));
            return 1;
        }
        int channels = 0, block = 0, bits = 0;
        uint32_t rate = 0;
        // Offsets are counted from the chunk id: channels at +10, rate at +12, block align at +20,
        // bits at +22.
        if (fmt >= 0) {
            const size_t f = static_cast<size_t>(fmt);
            channels = d.U16LE(f + 10);
            rate = d.U32LE(f + 12);
            block = d.U16LE(f + 20);
            bits = d.U16LE(f + 22);
        }
        const uint32_t data_size = data >= 0 ? d.U32LE(static_cast<size_t>(data) + 4) : 0;
        // Block align times rate is bytes per second: 4 * 44100 = 176400, so 17640000 data bytes
        // give 100 s.
        fi->playtime = Quotient(data_size, static_cast<double>(block) * rate);
        // The rate over whole seconds; a file under one second uses its exact length.
        const double seconds = fi->playtime >= 1 ? static_cast<double>(static_cast<uint64_t>(fi->playtime)) : fi->playtime;
        // A play time of 100.7 s divides by 100; one of 0.5 s divides by 0.5.
        const double bitrate = Quotient(static_cast<double>(fi->filesize), seconds) * 8;
        // With no encoder block the version shows as 1.0.0.
        const bool unversioned = t.version[0] == 0 && t.version[1] == 0 && t.version[2] == 0;
        AddAudioLine(fi, Sprintf("tak v%d.%d.%d %uHz %dch %.3fkbps %dbit", unversioned ? 1 : t.version[2], t.version[1],
                                 t.version[0], rate, channels, Figure(bitrate * 0.001), bits)
                             .c_str());
    } else {
        // The tag summary and the extra line are still added, and 0 is returned.
        AddAudioLine(fi, SJIS("*WAVEMETADATAがありません"));
    }

    std::string summary = TagSummary(a.tags);
    if (a.tags.apetagex != 0) AppendText(summary, "APETAGEX", kJoinComma);
    AddTagSummary(fi, summary);
    // The stream text is empty when no stream information block was found.
    AddExtraLine(fi, (t.encoder.empty() ? t.stream : t.stream + " " + t.encoder).c_str());
    return 0;
}

}  // namespace kvx
