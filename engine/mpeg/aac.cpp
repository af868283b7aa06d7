// SPDX-License-Identifier: MIT
// AAC configurations, ADTS headers and their lines; the Vorbis header line.
#include "aac.h"

#include "bytes.h"
#include "makeformat.h"
#include "record.h"

namespace kvx {

namespace {

// A 5-bit type where 31 escapes to 32 plus a 6-bit value, so types 32-95 fit; e.g. 31 then 7 gives
// 39.
uint8_t ReadObjectType(BitCursor& bits) {
    const uint32_t type = bits.Read(5);
    return static_cast<uint8_t>(type == 31 ? 32 + bits.Read(6) : type);
}

}  // namespace

// c.length must already hold the number of bytes at bytes; 0 leaves c unchanged.
void GetAACConfig(const uint8_t* bytes, AacConfig& c) {
    if (c.length == 0) return;
    BitCursor bits(bytes, c.length);
    c.object_type = ReadObjectType(bits);
    c.frequency_index = static_cast<uint8_t>(bits.Read(4));
    // With index 15 the 24-bit rate is skipped and frequency_index stays 15, for which
    // AacSampleRate gives -1.
    if (c.frequency_index == 15) bits.Skip(24);  // explicit frequency, not used
    c.channel_config = static_cast<uint8_t>(bits.Read(4));
    // Explicit hierarchical signalling: the object type is SBR (5) or PS
    // (29), followed by the output rate and the core's object type, whose
    // rate and channels stand before.  It reads as the backward-compatible
    // form with SBR present.
    if (c.object_type == 5 || c.object_type == 29) {
        // Reading returns right after the core object type, so no sync extension is looked for in
        // this form.
        c.extension_object_type = 5;
        c.sbr = 1;
        c.ps = c.object_type == 29;
        c.extension_frequency_index = static_cast<uint8_t>(bits.Read(4));
        if (c.extension_frequency_index == 15) bits.Skip(24);
        c.object_type = ReadObjectType(bits);
        return;
    }
    bits.Skip(3);  // frameLengthFlag, dependsOnCoreCoder, extensionFlag
    // A two-byte config ends here without a sync extension, and sync_extension keeps the value c
    // had on entry.
    if (c.length < 3) return;
    c.sync_extension = bits.Read(11);
    // Any value other than 0x2B7 ends reading, leaving the extension fields as they were.
    if (c.sync_extension != 0x2B7) return;
    c.extension_object_type = static_cast<uint8_t>(bits.Read(5));
    c.sbr = static_cast<uint8_t>(bits.Read(1));
    c.extension_frequency_index = static_cast<uint8_t>(bits.Read(4));
    // The PS sync word is stored, and the PS flag read, only when the config has more than five
    // bytes.
    if (c.length > 5) {
        c.ps_sync = bits.Read(11);
        c.ps = static_cast<uint8_t>(bits.Read(1));
    }
}

int AacSampleRate(int index) {
    static constexpr int kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                       22050, 16000, 12000, 11025, 8000,  7350};
    // Indices 13-15 give -1; e.g. index 4 gives 44100.
    return index >= 0 && index < 13 ? kRates[index] : -1;
}

std::string AacChannelText(int config) {
    static const char* const kTexts[8] = {"custom",
                                          "mono(C)",
                                          "stereo(L,R)",
                                          "3ch(C,L,R)",
                                          "4ch(C,L,R,BC)",
                                          "5ch(C,L,R,BL,BR)",
                                          "5.1ch(C,L,R,BL,BR,LFE)",
                                          "7.1ch(C,L,R,BL,BR,SL,SR,LFE)"};
    // Configuration 0 gives "custom"; 8 and above give "UnKnown".
    return config >= 0 && config < 8 ? kTexts[config] : "UnKnown";
}

std::string AacObjectTypeText(int type) {
    static const char* const kNames[46] = {"NULL",
                                           "Main",
                                           "LC",
                                           "SSR",
                                           "Long term prediction",
                                           "HE",
                                           "Scalable",
                                           "TwinVQ",
                                           "CELP",
                                           "HVXC",
                                           "Reserved-0xA",
                                           "Reserved-0xB",
                                           "TTSI",
                                           "Main synthetic",
                                           "Wavetable synthesis",
                                           "General MIDI",
                                           "Algorithmic Synthesis and Audio FX",
                                           "LC with error recovery",
                                           "Reserved-0x12",
                                           "Long term prediction with error recovery",
                                           "scalable with error recovery",
                                           "TwinVQ with error recovery",
                                           "BSAC with error recovery",
                                           "LD with error recovery",
                                           "CELP with error recovery",
                                           "HXVC with error recovery",
                                           "HILN with error recovery",
                                           "Parametric with error recovery",
                                           "SSC (SinuSoidal Coding)",
                                           "PS (Parametric Stereo)",
                                           "MPEG Surround",
                                           "(Escape value)",
                                           "Layer-1",
                                           "Layer-2",
                                           "Layer-3",
                                           "DST",
                                           "ALS",
                                           "SLS",
                                           "SLS non-core",
                                           "ER AAC ELD",
                                           "SMR Simple",
                                           "SMR Main",
                                           "AAC(USAC)(no SBR)",
                                           "SAOC",
                                           "LD MPEG Surround",
                                           "ZZC(USAC)"};
    // Types 46 and above get a numeric form, e.g. "MPEG4-AAC(46)".
    if (type >= 0 && type < 46) return kNames[type];
    return Sprintf("MPEG4-AAC(%d)", type);
}

// c is taken by reference because a mono config in a stereo container sets c.pseudo_ps.
AacConfigFacts DescribeAacConfig(AacConfig& c) {
    std::string name = "AAC";
    if (c.object_type == 2) name = c.extension_object_type == 5 ? "AAC HE(LC)" : "AAC LC";
    const int table = AacSampleRate(c.frequency_index);
    int rate = table;
    // The SBR flag doubles the table rate, since SBR output runs at twice the core rate.
    if (c.sbr) {
        name = "AAC HE+SBR";
        rate *= 2;
    }
    // When the table rate differs from the container's, the container's rate decides whether SBR
    // is assumed. Example: LC at index 6 (24000) in a 48000 Hz container without a sync extension
    // gives 48000 and "AAC LC+(SBR)".
    if (table != static_cast<int>(c.container_rate)) {
        if (c.extension_object_type == 5) {
            // An explicit extension whose doubled rate still misses the container's keeps the
            // table rate.
            if (c.sync_extension == 0x2B7 && table * 2 != static_cast<int>(c.container_rate)) {
                rate = table;
            } else {
                rate = table * 2;
                if (!c.sbr) name += "+(SBR)";
            }
        } else if (c.object_type == 2) {
            if (table * 2 == static_cast<int>(c.container_rate)) {
                rate = table * 2;
                if (!c.sbr) name += "+(SBR)";
            } else {
                rate = table;
            }
        }
    }
    // Only a name still "AAC" (not LC and no SBR) takes the object type's text; e.g. type 1 gives
    // "Main".
    if (name == "AAC") name = AacObjectTypeText(c.object_type);

    int channels;
    if (c.container_channels == 0) {
        // Without a container count the config decides, and PS on a nonzero config means two
        // channels.
        channels = c.channel_config != 0 && c.ps == 1 ? 2 : c.channel_config;
    } else if (c.container_channels == c.channel_config) {
        // An equal count with PS gives 0, which AacChannelText prints as "custom".
        channels = c.ps ? 0 : c.channel_config;
    } else if (c.channel_config == 1 && c.container_channels == 2) {
        channels = 2;
        if (c.ps != 1) c.pseudo_ps = 1;
    } else {
        channels = c.channel_config;
    }
    if (c.pseudo_ps) name += "+(PS)";
    if (c.ps == 1) name += "+PS";
    return AacConfigFacts{name, rate, channels};
}

// Changes c: the note from DescribeAacConfig and any estimated average_bitrate stay in it, so a
// second call reuses the estimate.
std::string AacConfigText(AacConfig& c) {
    const AacConfigFacts facts = DescribeAacConfig(c);
    const int rate = facts.rate;
    // With no_bitrate set, the kbps figure is left out.
    if (c.no_bitrate)
        return Sprintf("[%s] %dHz %s %uBit", facts.name.c_str(), rate, AacChannelText(facts.channels).c_str(), c.bits);
    if (c.average_bitrate == 0) {
        // Example: frame_size 371 at 44100 Hz gives 371 × 44100 / 128 = 127821, printed
        // "127.821kbps"; a rate of -1 counts as 0.
        uint64_t estimate = static_cast<uint64_t>(c.frame_size) * static_cast<uint64_t>(rate > 0 ? rate : 0) / 128;
        // An estimate under 128, such as with zero frame_size or an unknown rate, falls back to
        // max_bitrate.
        c.average_bitrate = estimate < 128 ? c.max_bitrate : static_cast<uint32_t>(estimate);
    }
    return Sprintf("[%s] %dHz %s %uBit %.3fkbps", facts.name.c_str(), rate, AacChannelText(facts.channels).c_str(), c.bits,
                   c.average_bitrate / 1000.0);
}

// Needs at least six bytes at b; it checks the 12-bit sync with layer 00 (mask 0xF6 ignores the ID
// and protection_absent bits) and a sampling index below 12.
int AdtsFrameBytes(const uint8_t* b) {
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0 || (b[2] >> 2 & 0x0F) >= 12) return 0;
    // 13-bit frame length, header included, spread over bytes 3-5: low bits 0 in byte 3, then 0x2E
    // and 0x60, give 46 × 8 + 3 = 371.
    const int length = (b[3] & 3) << 11 | b[4] << 3 | b[5] >> 5;
    // A length shorter than the header itself (7 bytes without CRC, 9 with) gives 0.
    return length >= ((b[1] & 1) != 0 ? 7 : 9) ? length : 0;
}

// The sync word is not checked here; an index of 12 or more gives rate 0 and a result of -1, with
// the other fields still filled.
int ParseAdtsHeader(const uint8_t* b, AdtsHeader& h) {
    // The ID bit: 1 is MPEG-2 and 0 is MPEG-4, which AdtsText uses to pick its name table.
    h.version = b[1] >> 3 & 1;
    h.profile = b[2] >> 6;
    int index = b[2] >> 2 & 0x0F;
    // The 3-bit channel configuration straddles bytes: one bit from byte 2 and two from byte 3.
    h.channel_config = (b[2] & 1) << 2 | b[3] >> 6;
    h.frame_length = (b[3] & 3) << 11 | b[4] << 3 | b[5] >> 5;
    h.samplerate = index < 12 ? AacSampleRate(index) : 0;
    // Frame bytes × 8 per 1024 samples: 371 bytes at 44100 Hz gives 127821 bit/s; the int64
    // product cannot overflow.
    h.bitrate = static_cast<int>(static_cast<int64_t>(h.samplerate) * h.frame_length * 8 / 1024);
    return index < 12 ? 0 : -1;
}

std::string AdtsText(const AdtsHeader& h) {
    static const char* const kMpeg2[4] = {"Main Profile", "LC", "SSR", "(Reverved)"};
    static const char* const kMpeg4[4] = {"AAC_MAIN", "AAC_LC", "AAC_SSR", "AAC_LTP"};
    // The profile is masked to two bits, and MPEG-2 and MPEG-4 frames use different name tables.
    const char* profile = (h.version == 1 ? kMpeg2 : kMpeg4)[h.profile & 3];
    const char* version = h.version == 1 ? "MPEG2" : "MPEG4";
    std::string channels = AacChannelText(h.channel_config);
    double kbps = h.bitrate / 1000.0;
    // form chooses whether the version and profile appear; any value outside 0-2 prints neither.
    switch (h.form) {
        case 0:
            return Sprintf("[%s-AAC %s] %dHz %s %.3fkbps %dByte", version, profile, h.samplerate, channels.c_str(),
                           kbps, h.frame_length);
        case 1:
            return Sprintf("[AAC %s] %dHz %s %.3fkbps %dByte", profile, h.samplerate, channels.c_str(), kbps,
                           h.frame_length);
        case 2:
            return Sprintf("[%s-AAC] %dHz %s %.3fkbps %dByte", version, h.samplerate, channels.c_str(), kbps,
                           h.frame_length);
        default:
            return Sprintf("[AAC] %dHz %s %.3fkbps %dByte", h.samplerate, channels.c_str(), kbps, h.frame_length);
    }
}

// Scans a fixed 176-byte window from p, so the caller must hold that many bytes; returns the
// offset from p of the first ADTS sync after an audio PES header, or -1.
int FindAdtsInPes(const uint8_t* p) {
    constexpr int kEnd = 176;
    // The bound keeps p[i + 8], the PES header length byte, inside the window.
    for (int i = 4; i + 8 < kEnd; ++i) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1) continue;
        // Needs a stream ID of 0xC0-0xC7 and the "10" marker bits that begin the optional PES
        // header fields.
        if (p[i + 3] < 0xC0 || p[i + 3] > 0xC7 || (p[i + 6] >> 6) != 2) continue;
        // The search starts after the 9-byte fixed PES header plus its header data length, looking
        // for 0xFFF followed by layer bits 00.
        for (int j = i + 9 + p[i + 8]; j + 1 < kEnd; ++j)
            if (p[j] == 0xFF && (p[j + 1] & 0xF0) == 0xF0 && (p[j + 1] & 0x06) == 0) return j;
    }
    return -1;
}

// h points at the channel byte: channels (1 byte), then the rate, then the maximum, nominal and
// minimum bit rates, each a 4-byte little-endian value.
std::string VorbisText(const uint8_t* h, int32_t* bitrate) {
    int channels = h[0];
    const uint32_t rate = ReadU32LE(h + 1);
    int32_t maximum = static_cast<int32_t>(ReadU32LE(h + 5));
    int32_t nominal = static_cast<int32_t>(ReadU32LE(h + 9));
    int32_t minimum = static_cast<int32_t>(ReadU32LE(h + 13));
    const char* mode;
    int32_t value;
    // The mode comes from which fields agree: all three equal is CBR; equal maximum and minimum
    // with a different nominal gives VBR when both are -1 and QB otherwise; anything else is ABR.
    if (maximum == nominal && nominal == minimum) {
        mode = "CBR";
        value = nominal;
    } else if (maximum == minimum) {
        mode = maximum == -1 ? "VBR" : "QB";
        value = nominal;
    } else {
        mode = "ABR";
        // The ABR figure is the mean of maximum and minimum: 192000 and 128000 give 160000.
        value = static_cast<int32_t>((static_cast<uint32_t>(maximum) + static_cast<uint32_t>(minimum)) / 2);
    }
    // Zero channels leave the bracket part empty.
    std::string text = channels == 0   ? std::string()
                       : channels == 1 ? Sprintf("[%s Mono]", mode)
                       : channels == 2 ? Sprintf("[%s Stereo]", mode)
                                       : Sprintf("[%s %dch]", mode, channels);
    // bitrate receives the chosen value even when it is negative.
    if (bitrate != nullptr) *bitrate = value;
    // The bit rate fields are signed; a negative one is not set.
    return Sprintf("OggVorbis %uHz %s %.3fkbps", rate, text.c_str(), Figure(value / 1000.0));
}

namespace {

// Channel layouts of the MPEG-4 channel configurations.
const char* AacLayout(int channels_config) {
    // Indexed by channel configuration, not by count; 0 and out-of-range values give "".
    static const char* const kLayouts[8] = {"", "mono", "stereo", "3.0", "4.0", "5.0", "5.1", "7.1"};
    return channels_config >= 0 && channels_config < 8 ? kLayouts[channels_config] : "";
}

const char* AacProfileName(int object_type) {
    switch (object_type) {
        case 1: return "Main";
        case 2: return "LC";
        case 3: return "SSR";
        case 4: return "LTP";
        case 5: return "HE-AAC";
        case 29: return "HE-AACv2";
        case 23: return "LD";
        case 39: return "ELD";
        default: return "";
    }
}

}  // namespace

void AacFields(AacConfig& c, StreamFields& f) {
    AacConfig copy = c;  // describing may note a pseudo PS in the config
    const AacConfigFacts facts = DescribeAacConfig(copy);
    f.codec = "aac";
    // Finding "SBR" anywhere in the name catches both the explicit "+SBR" and the implied
    // "+(SBR)".
    const bool sbr = facts.name.find("SBR") != std::string::npos;
    const bool ps = c.ps == 1 || copy.pseudo_ps != 0;
    // PS, explicit or implied by mono in a stereo container, outranks SBR in the profile.
    f.profile = ps ? "HE-AACv2" : sbr ? "HE-AAC" : AacProfileName(c.object_type);
    if (facts.rate > 0) f.sample_rate = facts.rate;
    if (facts.channels > 0) {
        f.channels = facts.channels;
        // The count maps to a configuration index: 8 to 7 ("7.1"), 6 to 6 ("5.1"), others by
        // value, so 2 gives "stereo"; zero channels leave both fields unset.
        f.channel_layout = AacLayout(facts.channels == 8 ? 7 : facts.channels == 6 ? 6 : facts.channels);
    }
}

void AdtsFields(const AdtsHeader& h, StreamFields& f) {
    f.codec = "aac";
    static const char* const kProfiles[4] = {"Main", "LC", "SSR", "LTP"};
    // The ADTS profile is the object type minus one, so 1 gives "LC".
    f.profile = kProfiles[h.profile & 3];
    if (h.samplerate > 0) f.sample_rate = h.samplerate;
    if (h.channel_config > 0) {
        // Configuration 7 carries eight channels, while the layout is taken from the configuration
        // itself.
        f.channels = h.channel_config == 7 ? 8 : h.channel_config;
        f.channel_layout = AacLayout(h.channel_config);
    }
}

}  // namespace kvx
