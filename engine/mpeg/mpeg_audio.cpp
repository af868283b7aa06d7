// SPDX-License-Identifier: MIT
#include "mpeg_audio.h"

#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "makeformat.h"
#include "record.h"

namespace kvx {
namespace {

// kbit/s by bit-rate index (ISO/IEC 11172-3, 13818-3).
constexpr uint16_t kRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2 I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2 II, III
};

// Rows are picked by version (MPEG-1, MPEG-2, MPEG-2.5) and columns by the sampling-rate index;
// index 3 is refused before this table is read.
constexpr uint32_t kSampleRates[3][3] = {
    {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Matches only when the whole of `text` fits inside `len` bytes from `at`, so no byte past the
// buffer is read.
bool IsText(const uint8_t* d, size_t len, size_t at, const char* text) {
    size_t n = std::strlen(text);
    return at + n <= len && std::memcmp(d + at, text, n) == 0;
}

// Yields 0 when the four bytes run past `len`, so a cut frame reads as empty counts.
uint32_t U32BEAt(const uint8_t* d, size_t len, size_t at) {
    return at + 4 <= len ? ReadU32BE(d + at) : 0;
}

uint8_t ByteAt(const uint8_t* d, size_t len, size_t at) { return at < len ? d[at] : 0; }

}  // namespace

// Only the 11-bit sync is tested, so the MPEG-2.5 version code 00 passes too.
int CheckMpegAudioSync(const uint8_t* b) {
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 ? 0 : 1;
}

int CheckMpegAudioSync12(const uint8_t* b) {
    return b[0] == 0xFF && b[1] >= 0xF0 && b[1] != 0xFF && (b[1] & 0x06) != 0 ? 0 : 1;
}

int ParseMpegAudioHeader(const uint8_t* b, MpegAudioHeader& h) {
    // 11 sync bits, version, layer, protection, bit rate, sample rate,
    // padding, private, mode, mode extension, then 4 bits the line does not
    // use.  Read with shifts: a search tries this at every sync byte pair.
    const uint32_t v = ReadU32BE(b);
    // Version bits 00, 01, 10, 11 map to 2.5, reserved, 2 and 1; layer bits 01, 10, 11 map to III,
    // II and I.
    static constexpr uint8_t kVersions[4] = {25, 255, 20, 10};
    static constexpr uint8_t kLayers[4] = {255, 3, 2, 1};
    h.version = kVersions[v >> 19 & 3];
    h.layer = kLayers[v >> 17 & 3];
    h.bitrate_index = static_cast<uint8_t>(v >> 12 & 15);
    h.samplerate_index = static_cast<uint8_t>(v >> 10 & 3);
    h.padding = static_cast<uint8_t>(v >> 9 & 1);
    h.mode = static_cast<uint8_t>(v >> 6 & 3);
    const uint32_t modeext = v >> 4 & 3;

    // The sampling-rate index is checked before the version and layer, and the mode texts are
    // filled even when a reserved code is returned below.
    if (h.samplerate_index == 3) return kMpegAudioReservedRate;
    int row = h.version == 10 ? 0 : h.version == 20 ? 1 : 2;
    h.samplerate = kSampleRates[row][h.samplerate_index];
    static const char* const kModes[4] = {"Stereo", "Joint Stereo", "Dual channel",
                                          "Single Channel(mono)"};
    static const char* const kModeExt[4] = {"", "/I", "/MS", "/I/MS"};
    h.mode_text = kModes[h.mode];
    h.modeext_text = kModeExt[modeext];
    if (h.version == 255 || h.layer == 255) return kMpegAudioReserved;

    int table = h.version == 10 ? h.layer - 1 : h.layer == 1 ? 3 : 4;
    h.bitrate = kRates[table][h.bitrate_index];
    // Index 0 (free format) and index 15 hold 0 in every row, so both end here.
    if (h.bitrate == 0) return kMpegAudioNoBitrate;
    uint32_t rate = h.bitrate * 1000u;
    if (h.layer == 1) h.frame_length = (12 * rate / h.samplerate + h.padding) * 4;
    else if (h.layer == 2 || h.version == 10) h.frame_length = 144 * rate / h.samplerate + h.padding;
    else h.frame_length = 72 * rate / h.samplerate + h.padding;
    if (h.frame_length == 0) return kMpegAudioNoBitrate;
    return kMpegAudioOk;
}

// 384 for Layer I, 1152 for Layer II and for MPEG-1 Layer III, and 576 for Layer III of MPEG-2 and
// 2.5.
int MpegAudioSamplesPerFrame(const MpegAudioHeader& h) {
    if (h.layer == 1) return 384;
    if (h.layer == 2 || h.version == 10) return 1152;
    return 576;
}

int ParseXingVbri(const uint8_t* d, size_t len, MpegAudioHeader& h) {
    // The tag follows the 4-byte header and the side information, e.g. 4 + 32 = 36 for MPEG-1
    // stereo; a VBRI tag is also looked for at the fixed offset 36.
    size_t p = 4 + (h.version == 10 ? (h.mode == 3 ? 17 : 32) : (h.mode == 3 ? 9 : 17));
    bool xing = IsText(d, len, p, "Xing");
    bool info = IsText(d, len, p, "Info");
    bool vbri = IsText(d, len, p, "VBRI");
    if (!vbri && IsText(d, len, 36, "VBRI")) {
        vbri = true;
        p = 36;
    }
    // An "Info" tag alone leaves `rate_kind` at 1 below, so the stream stays CBR.
    h.info = info;
    if (xing) {
        h.vbr_label = "Xing";
        h.rate_kind = 2;
    }
    if (vbri) {
        h.vbr_label = "VBRI";
        h.rate_kind = 2;
    }
    if (IsText(d, len, 36, "LAME") && len >= 44)
        h.encoder = TextToNul(d + 36, 8);

    uint32_t frames = 0, bytes = 0;
    if (xing || info) {
        // Bit 0 of the last flags byte announces the frame count at p+8, and bit 1 the byte count
        // at p+12.
        uint8_t flags = ByteAt(d, len, p + 7);
        if (flags & 1) {
            frames = U32BEAt(d, len, p + 8);
            if (frames == 0) return 1;
        }
        if (flags & 2) bytes = U32BEAt(d, len, p + 12);

        // Encoder text after the fixed fields: printable bytes, without a
        // trailing space before an unprintable byte.
        size_t at = p + 120;
        if (at < len && !IsControlChar(static_cast<char>(d[at]))) {
            size_t limit = std::min<size_t>({h.frame_length, 255, len - at});
            size_t n = 0;
            while (n < limit && !IsControlChar(static_cast<char>(d[at + n]))) {
                if (d[at + n] == ' ' && (at + n + 1 >= len || IsControlChar(static_cast<char>(d[at + n + 1]))))
                    break;
                ++n;
            }
            h.encoder.assign(reinterpret_cast<const char*>(d + at), n);
        }
        if (h.encoder.compare(0, 4, "LAME") == 0) {
            static const char* const kMethods[16] = {
                "unknown",      "CBR",   "ABR",        "VBR-OLD/RH", "VBR-NEW/MTRH", "VBR-MT",
                "FULL-VBR4",    "VBR-NEW/MT", "CBR-2PASS", "ABR-2PASS", nullptr, nullptr,
                nullptr,        nullptr, nullptr,      "reserved"};
            // The low nibble picks the method; codes 10 to 14 have no name and print as e.g.
            // "unknown(0x0a)".
            int method = ByteAt(d, len, p + 129) & 0x0F;
            h.vbr_method = kMethods[method] != nullptr ? kMethods[method] : Sprintf("unknown(0x%.2x)", method);
        } else if (!h.encoder.empty()) {
            h.extra = "[" + h.encoder + "]";
        }
        // A GOGO mark replaces any "[encoder]" text set just above.
        if (IsText(d, len, p + 116, "GOGO")) h.extra = "[GOGO]";
    }
    if (vbri) {
        // VBRI keeps the byte count at p+10 and the frame count at p+14.
        bytes = U32BEAt(d, len, p + 10);
        frames = U32BEAt(d, len, p + 14);
        if (frames == 0) return 1;
    }
    if ((xing || vbri) && frames != 0) {
        // Bytes are spread over frames less one, e.g. 418000 bytes and 1001 frames give 3344 bits
        // per frame; times 44100 / 1152 frames per second this is about 128.01 kbit/s.
        uint32_t intervals = frames - 1;
        if (intervals == 0) return 1;
        h.average_bitrate = (static_cast<double>(bytes) * 8 / intervals) *
                            (static_cast<double>(h.samplerate) / MpegAudioSamplesPerFrame(h)) / 1000;
        if (h.version == 10 && h.layer == 1) frames = intervals;
    }
    h.frame_count = frames;
    // Every call that reaches this point leaves the rate kind set: 2 after Xing or VBRI, otherwise
    // 1.
    if (h.rate_kind != 2) h.rate_kind = 1;
    return 0;
}

std::string MpegAudioText(const MpegAudioHeader& h) {
    bool vbr = h.rate_kind == 2;
    std::string mode = vbr ? "[VBR" : "[CBR";
    if (!h.vbr_label.empty()) mode += " " + h.vbr_label;
    mode += " " + h.mode_text;
    if (!h.modeext_text.empty()) mode += " " + h.modeext_text;
    mode += "]";

    std::string encoder = h.encoder;
    if (!h.vbr_method.empty()) encoder += (h.encoder.empty() ? "" : " ") + h.vbr_method;
    if (!encoder.empty()) encoder = "[" + encoder + "]";

    std::string frames = h.frame_count != 0
                             ? Sprintf("[%ubpf/%uf]", h.frame_length, h.frame_count)
                             : Sprintf("[%ubpf]", h.frame_length);
    const char* version = h.version == 10 ? "1" : h.version == 20 ? "2" : "2.5";
    const char* layer = h.layer == 1 ? "I" : h.layer == 2 ? "II" : "III";
    // A VBR line shows the average rate from the tag; a CBR line shows the table rate.
    std::string line = Sprintf("MPEG%s-Layer%s %uHz %s %.2fkbps", version, layer, h.samplerate, mode.c_str(),
                               vbr ? Figure(h.average_bitrate) : static_cast<double>(h.bitrate));
    if (!encoder.empty()) AppendText(line, encoder, kJoinSpace);
    AppendText(line, frames, kJoinSpace);
    AppendText(line, h.extra, kJoinSpace);
    return line;
}

void MpegAudioFields(const MpegAudioHeader& h, StreamFields& f) {
    // A reserved layer (255) or an undecoded header (0) leaves `f` untouched.
    if (h.layer < 1 || h.layer > 3) return;
    static const char* const kCodecs[3] = {"mp1", "mp2", "mp3"};
    f.codec = kCodecs[h.layer - 1];
    if (h.samplerate > 0) f.sample_rate = static_cast<int>(h.samplerate);
    // Only mode 3 counts as one channel; dual channel is reported as stereo.
    f.channels = h.mode == 3 ? 1 : 2;
    f.channel_layout = h.mode == 3 ? "mono" : "stereo";
    // The tag's average rate is preferred to the table rate, and both are turned from kbit/s into
    // bit/s.
    if (h.average_bitrate > 0) f.bit_rate = h.average_bitrate * 1000;
    else if (h.bitrate > 0) f.bit_rate = h.bitrate * 1000.0;
}

}  // namespace kvx
