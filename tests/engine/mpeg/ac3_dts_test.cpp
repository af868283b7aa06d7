// SPDX-License-Identifier: MIT
// AC-3 bit stream information and its E-AC-3 form, DTS core headers in their
// four word forms, and DVD / Blu-ray LPCM headers.
#include <gtest/gtest.h>

#include <cstring>

#include "mpeg/ac3.h"
#include "mpeg/dts.h"
#include "media_builders.h"
#include "test_support.h"

using namespace kvx;
using kvxtest::Ac3Fields;
using kvxtest::BitWriter;
using kvxtest::DtsFields;
using kvxtest::Eac3Fields;
using kvxtest::Eac3Frame;

namespace {

std::string Ac3Line(const Ac3Fields& a, int* result = nullptr) {
    std::vector<uint8_t> b = kvxtest::Ac3Frame(a);
    Ac3Header h;
    int r = ParseAc3Header(b.data(), h);
    if (result) *result = r;
    return r == 0 ? Ac3Text(h) : "";
}

std::string DtsLine(std::vector<uint8_t> b) {
    int form = DtsSyncKind(b.data());
    DtsToBigEndian16(b.data(), form);
    DtsHeader h;
    if (ParseDtsHeader(b.data(), h) != 0) return "refused";
    h.word_form = form;
    return DtsText(h);
}

// The same stream in another word form: byte-swapped, or 14 payload bits per
// 16-bit word with the top two bits copying bit 13.
std::vector<uint8_t> WordForm(const std::vector<uint8_t>& be, int form) {
    std::vector<uint8_t> out;
    if (form == 2) {
        out = be;
        for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
        return out;
    }
    for (size_t k = 0; k < 16; ++k) {
        uint32_t bits = 0;
        for (int i = 0; i < 14; ++i) {
            size_t bit = k * 14 + i;
            bits = bits << 1 | (bit / 8 < be.size() ? (be[bit / 8] >> (7 - bit % 8) & 1) : 0);
        }
        uint16_t word = static_cast<uint16_t>(bits | ((bits & 0x2000) ? 0xC000 : 0));
        if (form == 3) out.insert(out.end(), {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
        else out.insert(out.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
    }
    return out;
}

std::string Eac3Line(const Eac3Fields& e, int* result = nullptr) {
    const std::vector<uint8_t> b = Eac3Frame(e);
    Ac3Header h;
    const int r = ParseEac3Header(b.data(), b.size(), h);
    if (result) *result = r;
    return r == 0 ? Eac3Text(h) : "refused";
}

}  // namespace

TEST(Ac3Header, FrameSizeTable) {
    // 48 kHz: two words per kbit/s; 32 kHz: three; 44.1 kHz alternates by the low bit.
    EXPECT_EQ(Ac3FrameBytes(0, 0), 128);
    EXPECT_EQ(Ac3FrameBytes(0, 37), 2560);
    EXPECT_EQ(Ac3FrameBytes(2, 30), 2688);
    const int k441[][3] = {{0, 138, 140}, {8, 278, 280}, {20, 834, 836}, {30, 1950, 1952}, {36, 2786, 2788}};
    for (const auto& row : k441) {
        EXPECT_EQ(Ac3FrameBytes(1, row[0]), row[1]) << row[0];
        EXPECT_EQ(Ac3FrameBytes(1, row[0] + 1), row[2]) << row[0];
    }
    EXPECT_EQ(Ac3FrameBytes(3, 0), 0);
    EXPECT_EQ(Ac3FrameBytes(0, 38), 0);
}

TEST(Ac3Header, Lines) {
    EXPECT_EQ(Ac3Line({}), "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps");
    EXPECT_EQ(Ac3Line({0, 20, 8, 0, 2, 0, 0}), "AC3 48000Hz [2Ch(2/0) L+R CM] 192kbps");
    EXPECT_EQ(Ac3Line({0, 20, 8, 0, 2, 2, 0}), "AC3 48000Hz [2Ch(2/0) L+R CM Dolby Surround] 192kbps");
    EXPECT_EQ(Ac3Line({1, 21, 8, 2, 1, 0, 0}), "AC3 44100Hz [1Ch(1/0) C VI] 192kbps");
    EXPECT_EQ(Ac3Line({2, 36, 8, 7, 1, 0, 0}), "AC3 32000Hz [1Ch(1/0) C VO] 640kbps");
    EXPECT_EQ(Ac3Line({0, 8, 5, 7, 3, 0, 0}), "AC3 48000Hz [3Ch(3/0) L+C+R karaoke] 64kbps");
    EXPECT_EQ(Ac3Line({0, 8, 5, 1, 0, 0, 0}), "AC3 48000Hz [2Ch(1+1) Ch1+Ch2 ME] 64kbps");
    EXPECT_EQ(Ac3Line({0, 30, 6, 0, 7, 0, 1, 2}), "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM Dolby Surround EX] 448kbps");
    EXPECT_EQ(Ac3Line({0, 30, 6, 0, 7, 0, 1, 1}), "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps");
    std::vector<uint8_t> b = kvxtest::Ac3Frame({});
    Ac3Header h;
    ASSERT_EQ(ParseAc3Header(b.data(), h), 0);
    EXPECT_EQ(TrueHdText(h), "Dolby TrueHD 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps");
    EXPECT_EQ(h.frame_size, 1792);
}

TEST(Ac3Header, Refusals) {
    int r;
    Ac3Line({0, 38}, &r);
    EXPECT_EQ(r, 1);  // frame size code beyond the table
    Ac3Line({3, 30}, &r);
    EXPECT_EQ(r, 1);  // reserved sample rate
    Ac3Line({0, 30, 16}, &r);
    EXPECT_EQ(r, 1);  // E-AC-3
    std::vector<uint8_t> b = kvxtest::Ac3Frame({});
    b[0] = 0x77;
    Ac3Header h;
    EXPECT_EQ(ParseAc3Header(b.data(), h), 1);
}

// The E-AC-3 form: rate (the half rates too), blocks per frame and frame
// size give the bit rate; the service comes after the mixing metadata.
// Joint object coding from the additional bit stream information, reached
// past every kind of mixing and informational metadata; its field is set
// only where the frame marks it, and the line stays the plain E-AC-3 one.
TEST(Ac3Header, Eac3JointObjectCoding) {
    const struct {
        Eac3Fields fields;
        std::optional<bool> joc;
    } cases[] = {
        {{.joc = 1}, true},
        {{.joc = 0}, false},
        {{}, false},  // no additional information
        {{.bsmod = 0, .mixing = true, .joc = 1}, true},
        {{.acmod = 2, .lfe = 0, .bsmod = 0, .mixing = true, .joc = 1}, true},
        {{.acmod = 0, .lfe = 0, .bsmod = 0, .mixing = true, .joc = 1}, true},
        {{.frmsiz = 127, .numblkscod = 0, .bsmod = 0, .mixing = true, .joc = 1}, true},
        {{.frmsiz = 191, .fscod = 3, .fscod2 = 1, .acmod = 2, .lfe = 0, .bsmod = 0, .joc = 1}, true},
        {{.strmtyp = 2, .numblkscod = 2, .bsmod = 0, .joc = 1}, true},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> b = Eac3Frame(c.fields);
        Ac3Header h;
        ASSERT_EQ(ParseEac3Header(b.data(), b.size(), h), 0);
        EXPECT_EQ(h.joc, c.joc) << c.fields.acmod << " " << c.fields.joc;
        StreamFields f;
        Ac3HeaderFields(h, "eac3", f);
        EXPECT_EQ(f.joc, c.joc.value_or(false) ? std::optional<bool>(true) : std::nullopt);
        EXPECT_EQ(Eac3Text(h).find("Atmos"), std::string::npos);
    }
    // A frame cut before the additional information leaves the flag unknown.
    const std::vector<uint8_t> b = Eac3Frame({.bsmod = 0, .mixing = true, .joc = 1});
    Ac3Header h;
    ASSERT_EQ(ParseEac3Header(b.data(), 10, h), 0);
    EXPECT_FALSE(h.joc.has_value());
}

TEST(Ac3Header, Eac3Lines) {
    struct Case {
        Eac3Fields fields;
        const char* line;
    } cases[] = {
        {{}, "DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 192kbps"},
        {{.acmod = 2, .lfe = 0, .bsmod = 2, .mixing = true}, "DD+ 48000Hz [2Ch(2/0) L+R VI] 192kbps"},
        {{.bsmod = 3, .mixing = true}, "DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR HI] 192kbps"},
        {{.acmod = 0, .lfe = 0, .bsmod = 1, .mixing = true}, "DD+ 48000Hz [2Ch(1+1) Ch1+Ch2 ME] 192kbps"},
        {{.acmod = 1, .lfe = 0, .bsmod = 7}, "DD+ 48000Hz [1Ch(1/0) C VO] 192kbps"},
        {{.frmsiz = 127, .numblkscod = 0, .mixing = true}, "DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 384kbps"},
        {{.frmsiz = 191, .fscod = 3, .fscod2 = 1, .acmod = 2, .lfe = 0}, "DD+ 22050Hz [2Ch(2/0) L+R CM] 44kbps"},
        {{.frmsiz = 279, .fscod = 1, .bsid = 11}, "DD+ 44100Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 129kbps"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eac3Line(c.fields), c.line);

    // Dependent substreams, other bsids, a reserved half rate, no sync word.
    int r = 0;
    for (const Eac3Fields& f : {Eac3Fields{.strmtyp = 1}, Eac3Fields{.strmtyp = 3}, Eac3Fields{.bsid = 10},
                                Eac3Fields{.bsid = 17}, Eac3Fields{.fscod = 3, .fscod2 = 3}}) {
        Eac3Line(f, &r);
        EXPECT_EQ(r, 1) << f.strmtyp << " " << f.bsid;
    }
    std::vector<uint8_t> b = Eac3Frame({});
    Ac3Header h;
    EXPECT_EQ(ParseEac3Header(b.data(), 5, h), 1);
    b[1] = 0x78;
    EXPECT_EQ(ParseEac3Header(b.data(), b.size(), h), 1);
    // The AC-3 decoder still refuses the E-AC-3 form, and the bsid tells them apart.
    b = Eac3Frame({});
    EXPECT_EQ(ParseAc3Header(b.data(), h = Ac3Header{}), 1);
    EXPECT_EQ(Ac3Bsid(b.data()), 16);
    EXPECT_EQ(Ac3Bsid(kvxtest::Ac3Frame({}).data()), 8);
    // A header cut before its service keeps "CM".
    b = Eac3Frame({.bsmod = 2});
    EXPECT_EQ(ParseEac3Header(b.data(), 7, h = Ac3Header{}), 0);
    EXPECT_EQ(h.service_text, "CM");
}

TEST(DtsHeader, EveryWordFormDecodes) {
    std::vector<uint8_t> be = kvxtest::DtsCore({});
    const std::string tail = " 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit";
    EXPECT_EQ(DtsLine(be), "DTS(16BitBE)-ES" + tail);
    EXPECT_EQ(DtsLine(WordForm(be, 2)), "DTS(16BitLE)-ES" + tail);
    EXPECT_EQ(DtsLine(WordForm(be, 3)), "DTS(14BitBE)-ES" + tail);
    EXPECT_EQ(DtsLine(WordForm(be, 4)), "DTS(14BitLE)-ES" + tail);
    EXPECT_EQ(DtsSyncKind(WordForm(be, 3).data()), 3);
    EXPECT_EQ(DtsSyncKind(WordForm(be, 4).data()), 4);
}

TEST(DtsHeader, Fields) {
    EXPECT_EQ(DtsLine(kvxtest::DtsCore({0, 2, 8, 22, 0, 0, 0, 0})), "DTS(16BitBE) 44100Hz 2Ch L+R(stereo) 1411.200kbps 16Bit");
    EXPECT_EQ(DtsLine(kvxtest::DtsCore({1, 9, 13, 15, 0, 1, 1, 3})),
              "DTS(16BitBE)-ES(XCh) 48000Hz 5.1Ch C+L+R+SL+SR+LFE 768.000kbps 20Bit");
    EXPECT_EQ(DtsLine(kvxtest::DtsCore({0, 10, 13, 24, 3, 1, 3, 4})),
              "DTS(16BitBE)(XCh,X96k) 48000Hz 6Ch CL+CR+L+R+SL+SR 1536.000kbps 255Bit");
    EXPECT_EQ(DtsLine(kvxtest::DtsCore({0, 20, 5, 30, 1, 1, 0, 6})), "DTS(16BitBE) -1Hz -1Ch User defined -0.001kbps 24Bit");
    std::vector<uint8_t> bad = kvxtest::DtsCore({});
    bad[3] = 0;
    EXPECT_EQ(DtsLine(bad), "refused");
}

TEST(Lpcm, DvdAndBluRay) {
    LpcmHeader h;
    ParseDvdLpcmHeader(0x41, h);
    EXPECT_EQ(DvdLpcmText(h), "LPCM 48000Hz 2ch 20Bit 1536.000kbps");
    EXPECT_EQ(h.byte_rate, 2 * 48000 * 2);
    ParseDvdLpcmHeader(0x95, h = LpcmHeader{});
    EXPECT_EQ(DvdLpcmText(h), "LPCM 96000Hz 6ch 24Bit 13824.000kbps");
    const uint8_t stereo[4] = {0, 0, 0x31, 0x40};
    ParseBdLpcmHeader(stereo, h = LpcmHeader{});
    EXPECT_EQ(BdLpcmText(h), "LPCM 48000Hz stereo(L+R) 16Bit 1536.000kbps");
    const uint8_t six[4] = {0, 0, 0x94, 0xC0};
    ParseBdLpcmHeader(six, h = LpcmHeader{});
    EXPECT_EQ(BdLpcmText(h), "LPCM 96000Hz 3/2.1(L+R+C+SL+SR+LFE) 24Bit 13824.000kbps");
    for (int assignment : {2, 12, 15}) {
        const uint8_t odd[4] = {0, 0, static_cast<uint8_t>(assignment << 4 | 1), 0x40};
        ParseBdLpcmHeader(odd, h = LpcmHeader{});
        EXPECT_EQ(h.layout_text, "Unknown(0)");
        EXPECT_EQ(h.channels, 0);
    }
}

TEST(ElementaryFiles, Ac3AndDtsFiles) {
    kvxtest::TempDir dir;
    // AC-3 frames behind 3,000 bytes of other data: detected by the frame
    // search, but the parser looks for the sync in the first 2,048 bytes only.
    kvxtest::Bytes late;
    late.Fill(3000, 0x01).Zeros(1);
    for (int i = 0; i < 4; ++i) late.Append(kvxtest::Ac3Frame({0, 8, 8, 0, 2, 0, 0})).Zeros(256 - 24);
    kvxtest::WriteFile(dir.File("late.ac3"), late.data);
    FileInfo fi = kvxtest::Analyze(dir.File("late.ac3"));
    EXPECT_EQ(fi.filetype, 114);
    EXPECT_EQ(fi.audio_count, 0);
    EXPECT_EQ(GetInfo(&fi), 1);

    // A DTS file whose rate is open: a line, and no play time.
    std::vector<uint8_t> open_rate = kvxtest::DtsCore({0, 2, 13, 29, 0, 0, 0, 0});
    open_rate.resize(4000);
    kvxtest::WriteFile(dir.File("open.dts"), open_rate);
    fi = kvxtest::Analyze(dir.File("open.dts"));
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "DTS() 48000Hz 2Ch L+R(stereo) -0.001kbps 16Bit");
    EXPECT_EQ(fi.playtime, 0.0);
}
