// SPDX-License-Identifier: MIT
// MPEG audio frame headers, the VBR information of the first frame, and the
// audio line.
#include <gtest/gtest.h>

#include <cstring>

#include "mpeg/mpeg_audio.h"
#include "test_support.h"

using namespace kvx;

namespace {

MpegAudioHeader Decode(std::initializer_list<int> bytes, int* result = nullptr) {
    std::vector<uint8_t> b;
    for (int v : bytes) b.push_back(static_cast<uint8_t>(v));
    MpegAudioHeader h;
    int r = ParseMpegAudioHeader(b.data(), h);
    if (result) *result = r;
    return h;
}

// A first frame with `text` at offset `at`, and optional fields after it.
std::vector<uint8_t> Frame(std::initializer_list<int> header, size_t length) {
    std::vector<uint8_t> f(length, 0);
    size_t i = 0;
    for (int v : header) f[i++] = static_cast<uint8_t>(v);
    return f;
}

void Put(std::vector<uint8_t>& f, size_t at, const std::string& text) { std::copy(text.begin(), text.end(), f.begin() + at); }
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::string Line(std::vector<uint8_t> frame) {
    MpegAudioHeader h;
    EXPECT_EQ(ParseMpegAudioHeader(frame.data(), h), 0);
    ParseXingVbri(frame.data(), frame.size(), h);
    return MpegAudioText(h);
}

}  // namespace

TEST(MpegAudioHeader, FrameLengthsFollowTheStandardTables) {
    struct Case {
        std::initializer_list<int> header;
        int version, layer, samplerate, bitrate, length;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, 10, 3, 44100, 128, 417},  // MPEG-1 III
        {{0xFF, 0xFB, 0x92, 0x00}, 10, 3, 44100, 128, 418},  // with padding
        {{0xFF, 0xFD, 0xA4, 0x00}, 10, 2, 48000, 192, 576},  // MPEG-1 II
        {{0xFF, 0xFF, 0xE4, 0x00}, 10, 1, 48000, 448, 448},  // MPEG-1 I
        {{0xFF, 0xFE, 0x14, 0x00}, 10, 1, 48000, 32, 32},    // MPEG-1 I, 32 kbit/s
        {{0xFF, 0xF5, 0xC4, 0x00}, 20, 2, 24000, 128, 768},  // MPEG-2 II
        {{0xFF, 0xF3, 0x40, 0x00}, 20, 3, 22050, 32, 104},   // MPEG-2 III
        {{0xFF, 0xE3, 0x18, 0x00}, 25, 3, 8000, 8, 72},      // MPEG-2.5 III
    };
    for (const Case& c : cases) {
        int result;
        MpegAudioHeader h = Decode(c.header, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(h.layer, c.layer);
        EXPECT_EQ(h.samplerate, static_cast<uint32_t>(c.samplerate));
        EXPECT_EQ(h.bitrate, c.bitrate);
        EXPECT_EQ(h.frame_length, static_cast<uint32_t>(c.length)) << c.version << " " << c.layer;
    }
}

TEST(MpegAudioHeader, RefusedHeaders) {
    int r;
    Decode({0xFF, 0xFB, 0xF0, 0x00}, &r);
    EXPECT_EQ(r, 13);  // bit-rate index 15
    Decode({0xFF, 0xFB, 0x00, 0x00}, &r);
    EXPECT_EQ(r, 13);  // free format
    Decode({0xFF, 0xFB, 0x9C, 0x00}, &r);
    EXPECT_EQ(r, 14);  // sampling-rate index 3
    Decode({0xFF, 0xEB, 0x90, 0x00}, &r);
    EXPECT_EQ(r, 11);  // reserved version
    Decode({0xFF, 0xF9, 0x90, 0x00}, &r);
    EXPECT_EQ(r, 11);  // reserved layer
    const uint8_t sync[2] = {0xFF, 0xE0}, nosync[2] = {0xFF, 0xC0}, twelve[2] = {0xFF, 0xE2};
    EXPECT_EQ(CheckMpegAudioSync(sync), 0);
    EXPECT_EQ(CheckMpegAudioSync(nosync), 1);
    EXPECT_EQ(CheckMpegAudioSync12(twelve), 1);
    const uint8_t ok12[2] = {0xFF, 0xFB};
    EXPECT_EQ(CheckMpegAudioSync12(ok12), 0);
}

TEST(MpegAudioLine, ModesAndTexts) {
    EXPECT_EQ(Line(Frame({0xFF, 0xFB, 0x90, 0x64}, 417)),
              "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ");
    EXPECT_EQ(Line(Frame({0xFF, 0xFD, 0xA4, 0xC0}, 576)), "MPEG1-LayerII 48000Hz [CBR Single Channel(mono)] 192.00kbps [576bpf] ");
    EXPECT_EQ(Line(Frame({0xFF, 0xE3, 0x18, 0x80}, 72)), "MPEG2.5-LayerIII 8000Hz [CBR Dual channel] 8.00kbps [72bpf] ");
}

TEST(XingVbri, XingIsReadAtTheSideInformationsEnd) {
    // Mono MPEG-1: Xing at 21; stereo: at 36.
    for (int mode : {0xC0, 0x40}) {
        size_t at = mode == 0xC0 ? 21 : 36;
        std::vector<uint8_t> f = Frame({0xFF, 0xFB, 0x90, mode}, 417);
        Put(f, at, "Xing");
        f[at + 7] = 3;  // frames and bytes
        Put32(f, at + 8, 1001);
        Put32(f, at + 12, 1000 * 417);
        MpegAudioHeader h;
        ParseMpegAudioHeader(f.data(), h);
        EXPECT_EQ(ParseXingVbri(f.data(), f.size(), h), 0);
        EXPECT_EQ(h.rate_kind, 2);
        EXPECT_EQ(h.frame_count, 1001u);
        EXPECT_NEAR(h.average_bitrate, 417 * 8 * (44100.0 / 1152) / 1000, 1e-9);
    }
}

TEST(XingVbri, LameInfoGogoAndOtherEncoders) {
    // A LAME CBR stream: "Info" keeps CBR and the header's bit rate.
    std::vector<uint8_t> info = Frame({0xFF, 0xFB, 0x90, 0x64}, 417);
    Put(info, 36, "Info");
    info[43] = 1;
    Put32(info, 44, 116);
    Put(info, 156, "LAME3.100");
    info[165] = 0x01;
    EXPECT_EQ(Line(info), "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [LAME3.100 CBR] [417bpf/116f] ");

    // VBR with the LAME method; a space before an unprintable byte is dropped.
    std::vector<uint8_t> vbr = Frame({0xFF, 0xFB, 0x90, 0x44}, 417);
    Put(vbr, 36, "Xing");
    vbr[43] = 3;
    Put32(vbr, 44, 12345);
    Put32(vbr, 48, 12344 * 418);
    Put(vbr, 156, "LAME3.99 ");
    vbr[165] = 0x14;
    EXPECT_EQ(Line(vbr),
              "MPEG1-LayerIII 44100Hz [VBR Xing Joint Stereo] 128.01kbps [LAME3.99 VBR-NEW/MTRH] [417bpf/12345f] ");

    // Xing without the frames field: VBR with no average and no count.
    std::vector<uint8_t> bare = Frame({0xFF, 0xFB, 0x90, 0x04}, 417);
    Put(bare, 36, "Xing");
    bare[43] = 2;
    EXPECT_EQ(Line(bare), "MPEG1-LayerIII 44100Hz [VBR Xing Stereo] 0.00kbps [417bpf] ");

    // Another encoder's text and the GOGO mark.
    std::vector<uint8_t> other = bare;
    Put(other, 156, "Lavc59.37");
    EXPECT_EQ(Line(other), "MPEG1-LayerIII 44100Hz [VBR Xing Stereo] 0.00kbps [Lavc59.37] [417bpf] [Lavc59.37]");
    Put(other, 152, "GOGO");
    EXPECT_EQ(Line(other), "MPEG1-LayerIII 44100Hz [VBR Xing Stereo] 0.00kbps [Lavc59.37] [417bpf] [GOGO]");

    // A method value without a name.
    vbr[165] = 0x0B;
    EXPECT_NE(Line(vbr).find("[LAME3.99 unknown(0x0b)]"), std::string::npos);
}

TEST(XingVbri, VbriAndFrameCounts) {
    std::vector<uint8_t> f = Frame({0xFF, 0xFB, 0x90, 0x04}, 417);
    Put(f, 36, "VBRI");
    Put32(f, 46, 500 * 417);
    Put32(f, 50, 501);
    EXPECT_EQ(Line(f), "MPEG1-LayerIII 44100Hz [VBR VBRI Stereo] 127.71kbps [417bpf/501f] ");
    Put32(f, 50, 0);
    MpegAudioHeader h;
    ParseMpegAudioHeader(f.data(), h);
    EXPECT_EQ(ParseXingVbri(f.data(), f.size(), h), 1);  // no frames announced
    EXPECT_EQ(h.frame_count, 0u);

    // MPEG-1 Layer I keeps one frame less; one frame alone gives no rate.
    std::vector<uint8_t> l1 = Frame({0xFF, 0xFF, 0xE4, 0x04}, 448);
    Put(l1, 36, "Xing");
    l1[43] = 1;
    Put32(l1, 44, 10);
    ParseMpegAudioHeader(l1.data(), h = MpegAudioHeader{});
    EXPECT_EQ(ParseXingVbri(l1.data(), l1.size(), h), 0);
    EXPECT_EQ(h.frame_count, 9u);
    Put32(l1, 44, 1);
    ParseMpegAudioHeader(l1.data(), h = MpegAudioHeader{});
    EXPECT_EQ(ParseXingVbri(l1.data(), l1.size(), h), 1);
}

TEST(XingVbri, ShortFramesAreReadInsideTheirBytes) {
    std::vector<uint8_t> f = Frame({0xFF, 0xFB, 0x90, 0x04}, 40);
    Put(f, 36, "Xing");
    MpegAudioHeader h;
    ParseMpegAudioHeader(f.data(), h);
    ParseXingVbri(f.data(), f.size(), h);  // fields beyond the 40 bytes read as absent
    EXPECT_EQ(h.frame_count, 0u);
}
