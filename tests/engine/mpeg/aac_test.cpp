// SPDX-License-Identifier: MIT
// AudioSpecificConfig, ADTS and Vorbis identification texts.
#include <gtest/gtest.h>

#include "mpeg/aac.h"
#include "test_support.h"

using namespace kvx;
using kvxtest::BitWriter;

namespace {

// Fills the container's rate and channels, 16 bits and an average of 128 kbit/s, decodes the
// configuration bytes and returns the text line; `out`, when given, gets the decoded configuration
// so a test can check its fields.
std::string ConfigLine(const std::vector<uint8_t>& asc, uint32_t container_rate, uint32_t container_channels,
                       AacConfig* out = nullptr) {
    AacConfig c;
    c.length = static_cast<uint32_t>(asc.size());
    c.container_rate = container_rate;
    c.container_channels = container_channels;
    c.bits = 16;
    c.average_bitrate = 128000;
    // The length set above bounds what GetAACConfig reads; `none` below leaves it at its default
    // and so decodes nothing.
    GetAACConfig(asc.data(), c);
    std::string line = AacConfigText(c);
    if (out) *out = c;
    return line;
}

// Writes a 5-bit object type, a 4-bit rate index, a 4-bit channel configuration and three zero
// GASpecificConfig bits, then the optional SBR (0x2B7) and PS (0x548) sync extensions.
std::vector<uint8_t> Asc(int object, int index, int channels, bool sbr_ext = false, int sbr = 0, bool ps_ext = false,
                         int ps = 0) {
    BitWriter w;
    w.Put(object, 5).Put(index, 4).Put(channels, 4).Put(0, 3);
    // The extension rate index is three below the core's, which doubles the rate: index 6 (24 kHz)
    // gives index 3 (48 kHz).
    if (sbr_ext) w.Put(0x2B7, 11).Put(5, 5).Put(sbr, 1).Put(index - 3, 4);
    if (ps_ext) w.Put(0x548, 11).Put(ps, 1);
    return w.Bytes();
}

}  // namespace

TEST(AacConfig, ImplicitAndExplicitSbr) {
    // Object type 2 at 24 kHz in a 48 kHz container: SBR implied.
    EXPECT_EQ(ConfigLine(Asc(2, 6, 2), 48000, 2), "[AAC LC+(SBR)] 48000Hz stereo(L,R) 16Bit 128.000kbps");
    EXPECT_EQ(ConfigLine(Asc(2, 4, 2), 44100, 2), "[AAC LC] 44100Hz stereo(L,R) 16Bit 128.000kbps");
    // Signalled SBR: twice the core rate.
    EXPECT_EQ(ConfigLine(Asc(2, 6, 2, true, 1), 48000, 2), "[AAC HE+SBR] 48000Hz stereo(L,R) 16Bit 128.000kbps");
    EXPECT_EQ(ConfigLine(Asc(2, 6, 2, true, 0), 48000, 2), "[AAC HE(LC)+(SBR)] 48000Hz stereo(L,R) 16Bit 128.000kbps");
    // Explicit hierarchical SBR (object type 5, the output rate, then LC):
    // read as signalled SBR, whatever the container states.
    BitWriter hierarchical;
    // Object 5, core index 7 (22050 Hz), channels 2, output index 4 (44100 Hz), core object 2
    // (LC), then the three GA bits.
    hierarchical.Put(5, 5).Put(7, 4).Put(2, 4).Put(4, 4).Put(2, 5).Put(0, 3);
    for (uint32_t container : {44100u, 22050u})
        EXPECT_EQ(ConfigLine(hierarchical.Bytes(), container, 2), "[AAC HE+SBR] 44100Hz stereo(L,R) 16Bit 128.000kbps")
            << container;
}

TEST(AacConfig, ParametricStereo) {
    // A mono configuration in a stereo container, no PS flag.
    AacConfig c;
    // Channel configuration 1 at 48 kHz under a two-channel container is reported as stereo with
    // PS implied.
    EXPECT_EQ(ConfigLine(Asc(2, 3, 1), 48000, 2, &c), "[AAC LC+(PS)] 48000Hz stereo(L,R) 16Bit 128.000kbps");
    EXPECT_EQ(c.pseudo_ps, 1);
    // Signalled PS.
    EXPECT_EQ(ConfigLine(Asc(2, 6, 1, true, 1, true, 1), 48000, 2),
              "[AAC HE+SBR+PS] 48000Hz stereo(L,R) 16Bit 128.000kbps");
    // With PS signalled, a container giving zero channels still yields stereo.
    EXPECT_EQ(ConfigLine(Asc(2, 6, 1, true, 1, true, 1), 48000, 0),
              "[AAC HE+SBR+PS] 48000Hz stereo(L,R) 16Bit 128.000kbps");
}

TEST(AacConfig, NamesRatesAndBitRates) {
    EXPECT_EQ(ConfigLine(Asc(1, 3, 6), 48000, 6), "[Main] 48000Hz 5.1ch(C,L,R,BL,BR,LFE) 16Bit 128.000kbps");
    EXPECT_EQ(AacObjectTypeText(42), "AAC(USAC)(no SBR)");
    EXPECT_EQ(AacObjectTypeText(46), "MPEG4-AAC(46)");
    EXPECT_EQ(AacSampleRate(12), 7350);
    EXPECT_EQ(AacSampleRate(13), -1);
    EXPECT_EQ(AacChannelText(8), "UnKnown");
    // Without an average: frame size × rate / 128, or the maximum when that is tiny.
    AacConfig c;
    std::vector<uint8_t> asc = Asc(2, 4, 2);
    // Without an average bit rate: 400 × 44100 / 128 = 137812.5 bit/s, shown as 137.812 kbps.
    c.length = 2;
    c.container_rate = 44100;
    c.frame_size = 400;
    GetAACConfig(asc.data(), c);
    EXPECT_NE(AacConfigText(c).find(" 137.812kbps"), std::string::npos);
    AacConfig tiny;
    tiny.length = 2;
    tiny.container_rate = 44100;
    // No frame size here, so the estimate is taken from max_bitrate, 96000.
    tiny.max_bitrate = 96000;
    GetAACConfig(asc.data(), tiny);
    EXPECT_NE(AacConfigText(tiny).find(" 96.000kbps"), std::string::npos);
    AacConfig none;  // no bytes: nothing decoded
    GetAACConfig(asc.data(), none);
    EXPECT_EQ(none.object_type, 0);
}

TEST(Adts, HeaderAndForms) {
    const int length = 371;
    // The 13-bit length 371 is split over three bytes: bits 11–12 into the low bits of byte 3 (0),
    // bits 3–10 into byte 4 (46), bits 0–2 into the top of byte 5 (3).
    const uint8_t b[6] = {0xFF, 0xF1, 0x5C, static_cast<uint8_t>(0x80 | (length >> 11)),
                          static_cast<uint8_t>(length >> 3 & 0xFF), static_cast<uint8_t>((length & 7) << 5 | 0x1F)};
    AdtsHeader h;
    ASSERT_EQ(ParseAdtsHeader(b, h), 0);
    EXPECT_EQ(h.samplerate, 22050);
    EXPECT_EQ(h.version, 0);
    EXPECT_EQ(h.frame_length, length);
    // 22050 × 371 × 8 / 1024 = 63910.5, kept as 63910 by integer division, hence 63.910 kbps
    // below.
    EXPECT_EQ(h.bitrate, 22050 * length * 8 / 1024);
    EXPECT_EQ(AdtsText(h), "[MPEG4-AAC AAC_LC] 22050Hz stereo(L,R) 63.910kbps 371Byte");
    h.form = 1;
    EXPECT_EQ(AdtsText(h), "[AAC AAC_LC] 22050Hz stereo(L,R) 63.910kbps 371Byte");
    h.form = 2;
    h.version = 1;
    EXPECT_EQ(AdtsText(h), "[MPEG2-AAC] 22050Hz stereo(L,R) 63.910kbps 371Byte");
    h.form = 3;
    EXPECT_EQ(AdtsText(h), "[AAC] 22050Hz stereo(L,R) 63.910kbps 371Byte");
    const uint8_t reserved[6] = {0xFF, 0xF1, 0x74, 0x80, 0, 0};
    EXPECT_EQ(ParseAdtsHeader(reserved, h), -1);  // index 13
}

TEST(Adts, FoundAfterTheAudioPesHeader) {
    std::vector<uint8_t> payload(176, 0x11);
    // A PES header of nine fixed bytes plus five bytes of header data, copied at offset 4, so the
    // ADTS sync starts at 4 + 9 + 5 = 18.
    const uint8_t pes[] = {0, 0, 1, 0xC0, 0x01, 0x00, 0x80, 0x80, 5, 0x21, 0, 1, 0, 1, 0xFF, 0xF1};
    std::copy(std::begin(pes), std::end(pes), payload.begin() + 4);
    EXPECT_EQ(FindAdtsInPes(payload.data()), 18);
    payload[4 + 6] = 0x40;  // not an MPEG-2 PES header
    EXPECT_EQ(FindAdtsInPes(payload.data()), -1);
}

TEST(Vorbis, ModesAndChannels) {
    // Builds the identification fields from the channel byte on: channels, then the rate, maximum,
    // nominal and minimum bit rates as little-endian 32-bit words; `rate` receives the nominal
    // rate.
    auto line = [](int channels, int32_t max, int32_t nominal, int32_t min, int32_t* rate = nullptr) {
        kvxtest::Bytes b;
        b.Raw({channels}).U32LE(44100).U32LE(static_cast<uint32_t>(max)).U32LE(static_cast<uint32_t>(nominal))
            .U32LE(static_cast<uint32_t>(min));
        return VorbisText(b.data.data(), rate);
    };
    int32_t rate = 0;
    EXPECT_EQ(line(2, 128000, 128000, 128000, &rate), "OggVorbis 44100Hz [CBR Stereo] 128.000kbps");
    EXPECT_EQ(rate, 128000);
    EXPECT_EQ(line(1, 0, 112000, 0), "OggVorbis 44100Hz [QB Mono] 112.000kbps");
    EXPECT_EQ(line(2, -1, 96000, -1), "OggVorbis 44100Hz [VBR Stereo] 96.000kbps");
    EXPECT_EQ(line(6, 200000, 150000, 100000), "OggVorbis 44100Hz [ABR 6ch] 150.000kbps");
    // Channels 0 with unrelated rates gives no mode or layout text, and the nominal 2 bit/s shows
    // as 0.002 kbps.
    EXPECT_EQ(line(0, 1, 2, 3), "OggVorbis 44100Hz  0.002kbps");
}
