// SPDX-License-Identifier: MIT
#include "mpeg_video.h"

#include <cstring>

#include "bytes.h"

namespace kvx {

int ParseSequenceHeader(const uint8_t* b, MpegSequenceHeader& h) {
    BitCursor bits(b, 8);
    h.width = bits.Read(12);
    h.height = bits.Read(12);
    h.aspect_code = static_cast<uint8_t>(bits.Read(4));
    h.frame_rate_code = static_cast<uint8_t>(bits.Read(4));
    h.bitrate_value = bits.Read(18);
    bits.Skip(1);  // marker
    // The 10-bit field counts units of 2048 bytes, so a field value of 112 gives 229376 bytes.
    h.vbv_bytes = bits.Read(10) * 2048;
    // Only the bit reader's failure decides the result, so an aspect or frame-rate code outside
    // the tables still returns 0.
    return bits.failed() ? 1 : 0;
}

// Version 1 takes the MPEG-1 column, and any other value, 0 included, takes the MPEG-2 one;
// masking with 15 keeps every code inside the 16 entries, so code 19 reads entry 3.
const char* MpegAspectText(int version, int code) {
    static const char* const kMpeg1[16] = {"forbidden(0)", "1:1",    "0.6735",     "16:9(PAL)", "2.211:1",    "0.8055",
                                           "16:9(NTSC)",   "0.8935", "4:3(PAL)",   "0.9815",    "1.0255",     "1.0695",
                                           "4:3(NTSC)",    "1.1575", "1.2015",     "(15)"};
    static const char* const kMpeg2[16] = {"forbidden(0)", "1:1",    "4:3",    "16:9",   "2.21:1", "0.8055",
                                           "0.8437",       "0.8935", "0.9375", "0.9815", "1.0255", "1.0695",
                                           "1.1250",       "1.1575", "1.2015", "(15)"};
    return (version == 1 ? kMpeg1 : kMpeg2)[code & 15];
}

const char* MpegFrameRateText(int code) {
    static const char* const kTexts[16] = {"forbidden(0)", "23.976",       "24",           "25",
                                           "29.97",        "30",           "50",           "59.94",
                                           "60",           "reserved(9)",  "reserved(10)", "reserved(11)",
                                           "reserved(12)", "reserved(13)", "reserved(14)", "reserved(15)"};
    return kTexts[code & 15];
}

// Codes 1, 4 and 7 get the exact fraction, codes 0, 2, 3, 5 and 6 get "...fps", and codes 8 to 15
// an empty note.
const char* MpegFrameRateNote(int code) {
    static const char* const kNotes[16] = {"...fps", "(24000/1001)fps", "...fps", "...fps", "(30000/1001)fps",
                                           "...fps", "...fps",          "(60000/1001)fps", "", "", "", "", "",
                                           "",       "",                ""};
    return kNotes[code & 15];
}

void SequenceDisplaySize(const uint8_t* b, bool colour_description, int& width, int& height) {
    // The display size begins 5 bytes after the start code, or 8 when three colour-description
    // bytes come first; the 14 + 1 + 14 bits fit in the 4 bytes given to the cursor.
    BitCursor bits(b + (colour_description ? 8 : 5), 4);
    width = static_cast<int>(bits.Read(14));
    bits.Skip(1);  // marker
    height = static_cast<int>(bits.Read(14));
}

int GopTimeSeconds(const uint8_t* b, int frame_rate_code) {
    BitCursor bits(b, 4);
    bits.Skip(1);  // drop_frame_flag
    int hours = static_cast<int>(bits.Read(5));
    int minutes = static_cast<int>(bits.Read(6));
    int marker = static_cast<int>(bits.Read(1));
    int seconds = static_cast<int>(bits.Read(6));
    int pictures = static_cast<int>(bits.Read(6));
    // Both error values are negative, so a caller can tell them from any time, which is never
    // below 0.
    if (bits.failed()) return -1;
    if (marker != 1) return -2;
    bool carry = false;
    // A picture count past the frame rate's limit rounds the time up by one second: at code 3 (25
    // fps), 26 pictures adds a second and 25 does not; codes outside 1-8 never add one.
    switch (frame_rate_code) {
        case 1: carry = pictures > 23; break;
        case 2: carry = pictures > 24; break;
        case 3: carry = pictures > 25; break;
        case 4: carry = pictures >= 30; break;
        case 5: carry = pictures > 30; break;
        case 6: carry = pictures > 50; break;
        case 7: carry = pictures >= 60; break;
        case 8: carry = pictures > 60; break;
    }
    // For 1 hour, 2 minutes and 5 seconds without a carry this gives 3600 + 120 + 5 = 3725.
    return hours * 3600 + minutes * 60 + seconds + (carry ? 1 : 0);
}

uint32_t ParseScr(const uint8_t* b, int& version) {
    // Only an unknown version is decided here, from the pack header's leading bits, so a caller's
    // later calls keep the first answer.
    if (version == 0) {
        if ((b[0] >> 6) == 1) version = 2;
        else if ((b[0] >> 4) == 2) version = 1;
    }
    // The shift works on a copy, so the caller's buffer stays unchanged.
    uint8_t copy[5] = {b[0], b[1], b[2], b[3], b[4]};
    // The leading bits before the SCR (4 in MPEG-1, 2 in MPEG-2) are shifted out, so the SCR
    // starts at bit 0 of the copy.
    int skip = version == 1 ? 4 : version == 2 ? 2 : 0;
    // A stream of undetermined version shifts by zero bits, which fails.
    if (ShiftBitsLeft(copy, sizeof copy, skip) != 0) return 1;
    BitCursor bits(copy, sizeof copy);
    uint32_t high = bits.Read(3);
    bits.Skip(1);
    uint32_t middle = bits.Read(15);
    bits.Skip(1);
    uint32_t low = bits.Read(15);
    // The 3 high bits shifted by 30 exceed 32 bits when the top one is set, so the sum wraps; high
    // 1, middle 0 and low 5 give 1073741829.
    return (high << 30) + (middle << 15) + low;
}

uint32_t ParsePts(const uint8_t* b) {
    // Masking drops the marker bits and shifting by 29 loses the PTS's top bit; the bytes 21 00 01
    // 00 01 give 0.
    return ((uint32_t{b[0]} & 0x0E) << 29) + (uint32_t{b[1]} << 22) + ((uint32_t{b[2]} & 0xFE) << 14) +
           (uint32_t{b[3]} << 7) + (uint32_t{b[4]} >> 1);
}

void MpegSequenceFields(const MpegSequenceHeader& h, int version, StreamFields& f) {
    f.codec = version == 1 ? "mpeg1video" : "mpeg2video";
    if (h.width > 0 && h.height > 0) {
        f.width = static_cast<int>(h.width);
        f.height = static_cast<int>(h.height);
    }
    static const uint32_t kRates[9][2] = {{0, 0},  {24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                          {30, 1}, {50, 1},       {60000, 1001}, {60, 1}};
    // Codes outside 1-8 leave the frame rate unset.
    if (h.frame_rate_code >= 1 && h.frame_rate_code <= 8)
        SetFrameRate(f, kRates[h.frame_rate_code][0], kRates[h.frame_rate_code][1]);
    // MPEG-2 codes the display aspect; MPEG-1 the pixel aspect (square: code 1).
    static const int kAspects[5][2] = {{0, 0}, {1, 1}, {4, 3}, {16, 9}, {221, 100}};
    // Only a version other than 1 takes the display aspect from the table; with code 1 the aspect
    // comes from the coded size, which is set only when both width and height are positive.
    if (version != 1 && h.aspect_code >= 2 && h.aspect_code <= 4) {
        f.dar_num = kAspects[h.aspect_code][0];
        f.dar_den = kAspects[h.aspect_code][1];
    } else if (h.aspect_code == 1 && f.width) {
        SetDisplayAspect(f, *f.width, *f.height);
    }
    // Both 0 and the variable-rate value leave the bit rate unset; a value of 24500 gives
    // 9,800,000 bit/s.
    if (h.bitrate_value != 0 && h.bitrate_value != kMpegVbrBitrate) f.bit_rate = h.bitrate_value * 400.0;
    f.chroma = "4:2:0";
    f.bit_depth = 8;
}

bool Mpeg2UserDataCaptions(const uint8_t* p, size_t n) {
    // The A/53 form needs 5 bytes, since the byte after the four letters must be 3.
    if (n >= 5 && std::memcmp(p, "GA94", 4) == 0 && p[4] == 0x03) return true;
    return n >= 4 && p[0] == 'C' && p[1] == 'C' && p[2] == 0x01 && p[3] == 0xF8;
}

void Mpeg2ExtensionFields(int profile, int level, bool interlaced, StreamFields& f) {
    static const char* const kProfiles[6] = {"", "High", "Spatially Scalable", "SNR Scalable", "Main", "Simple"};
    static const char* const kLevels[11] = {"", "", "", "", "High", "", "High 1440", "", "Main", "", "Low"};
    if (profile >= 1 && profile <= 5) f.profile = kProfiles[profile];
    // Levels 5, 7 and 9 are inside the range but name an empty text; interlaced is written on
    // every call.
    if (level >= 4 && level <= 10) f.level = kLevels[level];
    f.interlaced = interlaced;
}

}  // namespace kvx
