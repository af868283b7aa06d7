// SPDX-License-Identifier: MIT
// Text and numbers that hostile headers put into the report: texts copied
// from a file never bring a control character into a record line, and
// numbers print finite, plausible and unsigned where the field is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "audio_files/audio_builders.h"
#include "mkv_ts_ogg_rm/ebml_builder.h"
#include "mkv_ts_ogg_rm/ogg_builder.h"
#include "test_support.h"
#include "ts_builders.h"

using Data = std::vector<uint8_t>;

namespace {

// A sample with every occurrence of `from` replaced by `to` (same length).
Data Patched(const std::string& sample, const std::string& from, const std::string& to) {
    Data d = kvxtest::ReadFile(kvxtest::SamplePath(sample));
    EXPECT_EQ(from.size(), to.size());
    int found = 0;
    for (auto at = std::search(d.begin(), d.end(), from.begin(), from.end()); at != d.end();
         at = std::search(at + 1, d.end(), from.begin(), from.end())) {
        std::copy(to.begin(), to.end(), at);
        ++found;
    }
    EXPECT_GT(found, 0) << sample << " holds no " << from;
    return d;
}

// The ffmpeg transport stream with an SDT that names its program `name`
// (broadcast text bytes) in place of its own.
Data TsWithServiceName(const Data& name) {
    const Data sample = kvxtest::ReadFile(kvxtest::SamplePath("ts_h264_aac.ts"));
    kvxtest::Bytes body;
    const Data descriptor = kvxtest::ServiceDescriptor(1, {}, name);
    body.U16BE(0x7FE0).Raw({0xFF}).U16BE(1).Raw({0xFC}).U16BE(0x8000u | static_cast<uint32_t>(descriptor.size()));
    body.Append(descriptor);
    std::vector<kvxtest::TsPacketBytes> packets = kvxtest::SectionPackets(0x11, kvxtest::Section(0x42, 1, body.data, true));
    for (size_t at = 0; at + 188 <= sample.size(); at += 188)
        if (((sample[at + 1] & 0x1F) << 8 | sample[at + 2]) != 0x11)
            packets.emplace_back(sample.begin() + static_cast<std::ptrdiff_t>(at),
                                 sample.begin() + static_cast<std::ptrdiff_t>(at + 188));
    return kvxtest::TsFile(packets);
}

}  // namespace

// Each text a parser copies from a file, given line ends, a tab, an escape
// and a DEL: the record keeps the text without them, and the report has no
// line but its own.
TEST(HostileText, NoRecordLineHoldsAControlCharacter) {
    using namespace oggtest;
    const Data opus = Cat({Page({.sequence = 0, .header_type = 2}, {OpusHead(2, 312, 48000)}),
                           Page({.sequence = 1}, {OpusTags("ven\r\ndor\x1b", {"TITLE=a\nb\x7f"})}),
                           Page({.sequence = 2, .granule = 96312, .header_type = 4}, {Data(100, 0x55)})});
    const Data speex = Cat({Page({.sequence = 0, .header_type = 2}, {SpeexHeader({.version = "1.2\r\n\t"})}),
                            Page({.sequence = 1}, {Cat({Text("\x03vorbis"), Data(12, 0)})}),
                            Page({.sequence = 2, .granule = 16000, .header_type = 4}, {Data(100, 0x55)})});
    struct Case {
        const char* what;
        Data data;
        const char* name;
        const char* shown;  // the text as the report shows it
    } cases[] = {
        {"AVI writing application (ISFT)", Patched("avi_h264_mp3vbr.avi", "Lavf59", "L\r\nv\t9"), "f.avi", "Lv9.27.100"},
        {"MP4 writing application", Patched("mp4_h264_aac.mp4", "Lavf59", "L\r\nv\t9"), "f.mp4", "Lv9.27.100"},
        {"FLV encoder", Patched("flv_h264_aac.flv", "Lavf59", "L\r\nv\t9"), "f.flv", "Lv9.27.100"},
        {"Matroska WritingApp", Patched("mkv_h264_ac3_aac2_subs.mkv", "Lavf59", "L\r\nv\x1b" "9"), "f.mkv", "Lv9.27.100"},
        {"Matroska subtitle language", Patched("mkv_h264_ac3_aac2_subs.mkv", "jpn", "j\nn"), "f.mkv", "jn,eng"},
        {"Opus vendor and first comment", opus, "f.opus", "vendor/TITLE=ab"},
        {"Speex version", speex, "f.spx", "1.2"},
        {"broadcast service name", TsWithServiceName({0x0E, 'A', 0x0D, 0x0A, 'B', 0x0D, 'C', 0x0A, 'D'}), "f.ts",
         "PCRec/ＡＢＣＤ(1)"},
        {"TAK encoder text", kvxtest::Tak({}), "f.tak", "encoder: preset:2"},
    };
    for (const Case& c : cases) {
        const FileInfo fi = kvxtest::AnalyzeBytes(c.data, c.name);
        for (const auto& [field, text] : kvxtest::RecordTexts(fi))
            for (char ch : text)
                EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
                    << c.what << ": " << field << " holds byte " << int(static_cast<unsigned char>(ch)) << ": " << text;
        const std::string report = kvxtest::Report(fi);
        EXPECT_NE(report.find(c.shown), std::string::npos) << c.what << ": " << report;
    }
}

namespace {

// The bytes of `value` at the first place where `marker` stands, `offset`
// bytes after its start.
Data PatchedAt(Data d, const std::string& marker, size_t offset, const Data& value) {
    const auto at = std::search(d.begin(), d.end(), marker.begin(), marker.end());
    EXPECT_NE(at, d.end()) << marker;
    if (at != d.end()) std::copy(value.begin(), value.end(), at + static_cast<std::ptrdiff_t>(offset));
    return d;
}

// A metadata number of an FLV file: the key's text, the number type, then
// the eight bytes of the double, most significant first.
Data WithAmfNumber(const Data& d, const std::string& key, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    Data number = {0};
    for (int shift = 56; shift >= 0; shift -= 8) number.push_back(static_cast<uint8_t>(bits >> shift));
    return PatchedAt(d, key, key.size(), number);
}

// True when a text holds a negative figure, an infinity or a NaN, or a
// number of more than ten digits.
bool HasImplausibleFigure(const std::string& text) {
    static const std::regex kBad(R"((^|[\s(\[/])-\d|\b(inf|nan)\b|\d{11,})", std::regex::icase);
    return std::regex_search(text, kBad);
}

}  // namespace

// Header fields at the ends of their ranges, and metadata numbers that no
// real file holds: unsigned fields read as unsigned, every figure is held to
// a finite, plausible range, and each line keeps its layout.
TEST(HostileNumbers, FiguresStayFiniteAndUnsigned) {
    using namespace oggtest;
    const Data flv = WithAmfNumber(
        WithAmfNumber(WithAmfNumber(WithAmfNumber(WithAmfNumber(kvxtest::ReadFile(kvxtest::SamplePath("flv_h264_aac.flv")),
                                                                "width", -1),
                                                  "height", -2147483648.0),
                                    "videodatarate", -5),
                      "framerate", INFINITY),
        "duration", 1e300);
    const Data mkv = mkvtest::File(
        {mkvtest::Info({mkvtest::Uint(0x2AD7B1, 1000000), mkvtest::F8(0x4489, 1e300)}),
         mkvtest::Tracks({mkvtest::Track(1, 1, "V_UNKNOWN",
                                         {mkvtest::El(0xE0, mkvtest::Cat({mkvtest::Uint(0xB0, 0xFFFFFFFF),
                                                                          mkvtest::Uint(0xBA, 0x80000000)}))})})});
    const Data speex = Cat({Page({.sequence = 0, .header_type = 2},
                                 {SpeexHeader({.rate = 0xFFFFFFFF, .channels = -5, .bitrate = -1})}),
                            Page({.sequence = 1}, {Cat({Text("\x03vorbis"), Data(12, 0)})}),
                            Page({.sequence = 2, .granule = 16000, .header_type = 4}, {Data(100, 0x55)})});
    const Data xing = PatchedAt(kvxtest::ReadFile(kvxtest::SamplePath("mp3_vbr_id3v2.mp3")), "Xing", 8,
                                {0xFF, 0xFF, 0xFF, 0xFF});
    struct Case {
        const char* what;
        Data data;
        const char* name;
        const char* line;  // the line that held the figures
    } cases[] = {
        {"FLV metadata of -1 x -2^31, -5 kbit/s, infinite frame rate, 1e300 s", flv, "f.flv",
         "0x0 [AVC/H.264 High@1.1] 0.000kbps 0.000fps"},
        {"Matroska pixel sizes of 2^32-1 x 2^31, a Duration of 1e300 s", mkv, "f.mkv",
         "4294967295x2147483648 0Bit 0.000fps"},
        {"Speex at 2^32-1 Hz with -5 channels", speex, "f.spx", "Ogg Speex 4294967295Hz 0ch"},
        {"Xing frame count of 2^32-1", xing, "f.mp3", "[417bpf/4294967295f]"},
    };
    for (const Case& c : cases) {
        const FileInfo fi = kvxtest::AnalyzeBytes(c.data, c.name);
        const std::string report = kvxtest::Report(fi);
        EXPECT_NE(report.find(c.line), std::string::npos) << c.what << ":\n" << report;
        EXPECT_TRUE(std::isfinite(fi.playtime) && std::fabs(fi.playtime) <= 4294967295.0) << c.what << ": " << fi.playtime;
        for (const auto& [field, text] : kvxtest::RecordTexts(fi))
            EXPECT_FALSE(HasImplausibleFigure(text)) << c.what << ": " << field << ": " << text;
    }
}
