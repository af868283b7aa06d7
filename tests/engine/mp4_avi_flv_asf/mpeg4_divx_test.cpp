// SPDX-License-Identifier: MIT
// MPEG-4 Visual texts and VOL aspect, and the DivX/XviD build detection on
// built stream data.
#include <gtest/gtest.h>

#include "mediafile.h"
#include "mp4_avi_flv_asf/divx.h"
#include "mp4_avi_flv_asf/mpeg4_visual.h"
#include "test_support.h"

using kvx::DivXDetail;
using kvx::Mpeg4VolAspect;
using kvxtest::BitWriter;
using kvxtest::Bytes;

namespace {

// A video object layer start: aspect_ratio_info and, for 15, the pixel ratio.
std::vector<uint8_t> Vol(int aspect, bool layer_identifier = false, int par_w = 0, int par_h = 0) {
    BitWriter w;
    w.Put(0x00000120, 32).Put(0, 1).Put(1, 8).Put(layer_identifier, 1);
    if (layer_identifier) w.Put(5, 4).Put(1, 3);
    w.Put(aspect, 4);
    if (aspect == 15) w.Put(par_w, 8).Put(par_h, 8);
    return w.Bytes(12);
}

Mpeg4VolAspect AspectOf(const std::vector<uint8_t>& buffer) {
    Mpeg4VolAspect vol;
    kvx::FindDivXAspect(buffer.data(), buffer.size(), vol);
    kvx::Mpeg4AspectText(vol);
    return vol;
}

}  // namespace

TEST(Mpeg4Visual, ProfileLevelTexts) {
    const std::pair<int, const char*> cases[] = {
        {1, "Simple@L1"},        {3, "Simple@L3"},          {8, "Simple@L0"},         {18, "Simple Scalable@L2"},
        {52, "Main@L4"},         {66, "N-bit@L2"},          {100, "Simple FBA@L2"},   {148, "Adv RT Simple@L4"},
        {180, "Adv Coding Efficieny@L4"}, {232, "Core Studio@L4"}, {240, "Adv Simple@L0"}, {245, "Adv Simple@L5"},
        {247, "Adv Simple@L3b"}, {253, "FGS@L5"},           {246, "UnknownProfile(246)"}, {0, "UnknownProfile(0)"},
        {4, "UnknownProfile(4)"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(kvx::Mpeg4ProfileLevelText(value), text) << value;
}

TEST(Mpeg4Visual, VolAspect) {
    EXPECT_EQ(AspectOf(Bytes().Zeros(7).Append(Vol(2)).data).aspect_text, "4:3 PAL");
    EXPECT_EQ(AspectOf(Bytes().Zeros(1).Append(Vol(5, true)).data).aspect_text, "16:9 NTSC");
    EXPECT_EQ(AspectOf(Bytes().Zeros(3).Append(Vol(15, true, 12, 11)).data).aspect_text, "custom 12:11");
    EXPECT_EQ(AspectOf(Bytes().Zeros(3).Append(Vol(9)).data).aspect_text, "unknown(9)");
    EXPECT_EQ(AspectOf(Bytes().Zeros(3).Append(Vol(0)).data).aspect_text, "unknown(0)");
    // The last VOL of the buffer counts.
    EXPECT_EQ(AspectOf(Bytes().Zeros(3).Append(Vol(1)).Append(Vol(3)).data).aspect_text, "4:3 NTSC");
    // A VOL at offset 0 is not looked at, nor is a buffer under 5 bytes.
    Mpeg4VolAspect at_zero = AspectOf(Vol(2));
    EXPECT_EQ(at_zero.vol_found, 0);
    EXPECT_EQ(at_zero.aspect_text, "unknown(0)");
    EXPECT_EQ(AspectOf({0, 0, 0, 1}).vol_found, 0);
    // A VOL start code at the very end: its fields read as zero.
    Mpeg4VolAspect cut = AspectOf({9, 0, 0, 1, 0x20});
    EXPECT_EQ(cut.vol_found, 1);
    EXPECT_EQ(cut.aspect_text, "unknown(0)");

    // Read once per record; a value above 15 leaves the text.
    Mpeg4VolAspect vol = AspectOf(Bytes().Zeros(3).Append(Vol(4)).data);
    std::vector<uint8_t> other = Bytes().Zeros(3).Append(Vol(1)).data;
    kvx::FindDivXAspect(other.data(), other.size(), vol);
    kvx::Mpeg4AspectText(vol);
    EXPECT_EQ(vol.aspect_text, "16:9 PAL");
    vol.aspect_ratio_info = 16;
    kvx::Mpeg4AspectText(vol);
    EXPECT_EQ(vol.aspect_text, "16:9 PAL");
}

TEST(DivX, FourccFamily) {
    for (const char* yes : {"DX50", "XVID", "DIVX", "DIV3", "DIV"}) EXPECT_TRUE(kvx::IsDivXFourcc(yes)) << yes;
    for (const char* no : {"xvid", "dx50", "FMP4", "DI", "", "MP4V"}) EXPECT_FALSE(kvx::IsDivXFourcc(no)) << no;
}

TEST(DivX, DetailChangeChoosesTheName) {
    struct Case {
        const char* fourcc;
        const char* divx_build;  // nullptr: not found
        uint32_t divx_result;    // of its own lookup: 0 listed, 1 not listed, 2 no table
        const char* xvid_build;
        uint32_t xvid_result;
        const char* codecname;
    };
    const Case cases[] = {
        {"DX50", "DivX503b1393", 0, nullptr, 0, "DivX 5.0.3"},
        {"XVID", nullptr, 0, "XviD0067", 0, "XviD 1.3.5"},
        {"XVID", "DivX999b000", 0, "XviD0067", 0, "XviD 1.3.5(BVOP)"},
        {"DIVX", "DivX999b000", 0, "XviD0067", 0, "XviD 1.3.5(BVOP)"},
        {"XVID", "DivX503b1393", 0, "XviD0067", 0, "XviD 1.3.5"},
        {"DX50", "DivX503b1393", 0, "XviD0067", 0, "DivX 5.0.3"},
        {"DIVX", "DivX7b1", 1, nullptr, 0, "該当無しDivX7b1"},
        {"XVID", nullptr, 0, "XviD7", 1, "該当無しXviD7"},
        {"DIVX", "DivX503b1393", 2, nullptr, 0, "C無DivX503b1393"},
        {"XVID", nullptr, 0, "XviD0067", 2, "C無XviD0067"},
        // Re-tagged XviD, and a DivX stream under an XviD fourcc: the build
        // that was found names the stream.
        {"DX50", nullptr, 0, "XviD0067", 0, "XviD 1.3.5"},
        {"DIVX", nullptr, 0, "XviD7", 1, "該当無しXviD7"},
        {"XVID", "DivX503b1393", 0, nullptr, 0, "DivX 5.0.3"},
        {"XVID", "DivX7b1", 2, nullptr, 0, "C無DivX7b1"},
        // A build the table does not list gives way to a listed one of the
        // other kind; when neither is listed, the fourcc's own kind shows.
        {"DX50", "DivX7b1", 1, "XviD0067", 0, "XviD 1.3.5"},
        {"XVID", "DivX503b1393", 0, "XviD7", 1, "DivX 5.0.3"},
        {"DX50", "DivX7b1", 1, "XviD7", 1, "該当無しDivX7b1"},
        // Nothing found, nothing chosen: the caller keeps the fourcc's name.
        {"DX50", nullptr, 0, nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        DivXDetail d;
        d.fourcc = c.fourcc;
        if (c.divx_build) {
            d.divxfound = 1;
            d.divx_build = c.divx_build;
            d.divx_result = c.divx_result;
            d.divx_text = c.divx_result == 0 ? "DivX 5.0.3" : "";
        }
        if (c.xvid_build) {
            d.xvidfound = 1;
            d.xvid_build = c.xvid_build;
            d.xvid_result = c.xvid_result;
            d.xvid_text = c.xvid_result == 0 ? "XviD 1.3.5" : "";
        }
        kvx::DivXDetailChange(d);
        EXPECT_EQ(kvxtest::Utf8(d.codecname), c.codecname)
            << c.fourcc << " " << (c.divx_build ? c.divx_build : "-") << " " << (c.xvid_build ? c.xvid_build : "-");
    }
}

// The search over a file: builds cut at their NUL and without the
// packed-bitstream 'p', at most two strings, at most 1 MiB.
TEST(DivX, FindBinariesInAFile) {
    kvxtest::TempDir dir;
    auto search = [&](const std::vector<uint8_t>& data, uint64_t start, DivXDetail& d) {
        kvxtest::WriteFile(dir.File("s.bin"), data);
        kvx::MediaFile f;
        EXPECT_EQ(kvx::OpenMediaFile(f, kvxtest::Wide(dir.File("s.bin"))), 0);
        d.start = start;
        const uint64_t before = kvx::ThreadBytesRead();
        int found = kvx::FindDivXBinaries(f, d);
        EXPECT_LE(kvx::ThreadBytesRead() - before, 0x100000u);
        kvx::CloseMediaFile(f);
        return found;
    };
    std::vector<uint8_t> stream = Bytes()
                                      .Text("DivX")  // before the start: not searched
                                      .Zeros(96)
                                      .Append(Vol(2))
                                      .Raw({0, 0, 1, 0xB2})
                                      .Text("DivX503b1393p")
                                      .Raw({0, 0, 1, 0xB2})
                                      .Text("XviD0067")
                                      .Raw({0, 0, 1, 0xB2})
                                      .Text("DivX999b000p")
                                      .Zeros(8)
                                      .data;
    DivXDetail d;
    d.fourcc = "XVID";
    EXPECT_EQ(search(stream, 4, d), 3);
    EXPECT_EQ(d.divx_build, "DivX503b1393");
    EXPECT_EQ(d.xvid_build, "XviD0067");
    EXPECT_EQ(d.search_length, stream.size() - 4);
    EXPECT_EQ(d.vol.aspect_text, "4:3 PAL");

    // A string without a NUL before the end of the data, 15 characters at most.
    DivXDetail tail;
    EXPECT_EQ(search(Bytes().Zeros(20).Text("XviDabcdefghijklmnop").data, 0, tail), 1);
    EXPECT_EQ(tail.xvid_build, "XviDabcdefghijk");
    DivXDetail end;
    EXPECT_EQ(search(Bytes().Zeros(20).Text("DivX1p").data, 0, end), 1);
    EXPECT_EQ(end.divx_build, "DivX1");

    // Only the first mebibyte is searched; a DivX-type fourcc still gets the aspect.
    DivXDetail far;
    far.fourcc = "DX50";
    std::vector<uint8_t> big = Bytes().Append(Vol(15, false, 12, 11)).Zeros(0x100000).Text("DivX503b1393").data;
    EXPECT_EQ(search(big, 0, far), -1);
    EXPECT_EQ(far.divxfound, 0);
    EXPECT_EQ(far.vol.vol_found, 0);  // the VOL is at offset 0 of the search
    far = DivXDetail{};
    far.fourcc = "DX50";
    big.insert(big.begin(), 7, 0);
    EXPECT_EQ(search(big, 0, far), -1);
    EXPECT_EQ(far.vol.aspect_text, "custom 12:11");
    EXPECT_EQ(far.search_length, 0x100000u);

    // A start beyond the end of the file searches nothing.
    DivXDetail none;
    EXPECT_EQ(search(stream, stream.size() + 10, none), -1);
    EXPECT_EQ(none.search_length, 0u);
}
