// SPDX-License-Identifier: MIT
// MPEG audio files, length-prefixed MPEG audio and RIFF RMP3 files, built
// byte by byte with the tags that surround them.
#include <gtest/gtest.h>

#include "media_builders.h"
#include "test_support.h"

using kvxtest::Bytes;
using kvxtest::TempDir;

namespace {

std::vector<uint8_t> Frames(int count, std::vector<uint8_t> first = {}) {
    if (first.empty()) return kvxtest::Mp3Frames(count);
    return Bytes().Append(first).Append(kvxtest::Mp3Frames(count - 1)).data;
}

FileInfo AnalyzeBytes(const std::vector<uint8_t>& data, const std::string& name = "f.mp3") {
    return kvxtest::AnalyzeBytes(data, name);
}

std::vector<std::string> Extras(const FileInfo& fi) { return kvxtest::Lines(fi.extra_line, fi.extra_count); }

}  // namespace

TEST(Mp3File, TagsAroundTheAudio) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::vector<std::string> extras;
    } cases[] = {
        {"ID3v2, zero filler", Bytes().Append(kvxtest::Id3v2Tag(4096)).Zeros(100).Append(Frames(10)).data,
         {"ID3v2(4096Byte)+,他のtag(100Byte)"}},
        {"ID3v1 only", Bytes().Append(Frames(10)).Append(kvxtest::Id3v1Tag()).data, {"ID3v1"}},
        {"APE tag without ID3", Bytes().Append(Frames(10)).Text("APETAGEX").Zeros(24).Append(kvxtest::ApeFooter()).data, {}},
        {"APE tag and ID3v1", Bytes().Append(Frames(10)).Text("APETAGEX").Zeros(24).Append(kvxtest::ApeFooter()).Append(kvxtest::Id3v1Tag()).data,
         {"ID3v1,ape,apetag"}},
        {"Lyrics3 between ID3v2 and ID3v1",
         Bytes().Append(kvxtest::Id3v2Tag(200)).Append(Frames(10)).Text("LYRICSBEGIN").Fill(89, 'l').Text("000100LYRICS200").Append(kvxtest::Id3v1Tag()).data,
         {"ID3v2(200Byte),ID3v1,LYRICS3(115Byte)"}},
        {"other data before the frames", Bytes().Raw({1, 2, 3, 0, 9}).Append(Frames(10)).data, {"他のtag(5Byte)"}},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(c.data);
        EXPECT_EQ(fi.filetype, 106) << c.what;
        EXPECT_EQ(Extras(fi), c.extras) << c.what;
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ")
            << c.what;
    }
}

TEST(Mp3File, PlayTimeFromTheRightBitRate) {
    // CBR: the file less its ID3 tags at the header's rate.
    FileInfo cbr = AnalyzeBytes(Bytes().Append(kvxtest::Id3v2Tag(1000)).Append(Frames(100)).Append(kvxtest::Id3v1Tag()).data);
    EXPECT_DOUBLE_EQ(cbr.playtime, 41700 * 8 / 128000.0);

    // VBR: the average from the Xing header.
    std::vector<uint8_t> xing = Bytes().Raw({0xFF, 0xFB, 0x90, 0x44}).Zeros(413).data;
    std::copy_n("Xing", 4, xing.begin() + 36);
    xing[43] = 3;
    xing[47] = 101;                   // 101 frames
    xing[50] = 0x66, xing[51] = 0x30;  // 100 * 262 bytes = 26160
    FileInfo vbr = AnalyzeBytes(Frames(101, xing));
    EXPECT_EQ(kvxtest::Utf8(vbr.audio_line[0]), "MPEG1-LayerIII 44100Hz [VBR Xing Joint Stereo] 80.11kbps [417bpf/101f] ");
    EXPECT_NEAR(vbr.playtime, 42117 * 8 / (26160 * 8 / 100.0 * 44100 / 1152), 1e-9);

    // A Xing header without frames: VBR at 0 kbit/s keeps the play time 0.
    xing[43] = 2;
    FileInfo none = AnalyzeBytes(Frames(101, xing));
    EXPECT_EQ(none.playtime, 0.0);

    // An Info frame whose rate is raised above the stream's to hold its header.
    std::vector<uint8_t> info = Bytes().Raw({0xFF, 0xF3, 0x70, 0xC4}).Zeros(178).data;  // MPEG-2, 56 kbit/s, 22.05 kHz
    std::copy_n("Info", 4, info.begin() + 13);
    info[20] = 1;
    info[24] = 50;
    Bytes low;
    low.Append(info);
    for (int i = 0; i < 50; ++i) low.Raw({0xFF, 0xF3, 0x44, 0xC4}).Zeros(100);  // 32 kbit/s, 104 bytes
    FileInfo fi = AnalyzeBytes(low.data);
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "MPEG2-LayerIII 22050Hz [CBR Single Channel(mono)] 32.00kbps [182bpf/50f] ");
    EXPECT_DOUBLE_EQ(fi.playtime, low.size() * 8 / 32000.0);
}

TEST(Mp3File, LengthPrefixedStream) {
    FileInfo fi = AnalyzeBytes(Bytes().Raw({0, 0, 1, 0}).Zeros(256).Append(Frames(10)).data, "f.swf");
    EXPECT_EQ(fi.filetype, 128);
    EXPECT_EQ(Extras(fi), (std::vector<std::string>{"他のtag(260Byte)", "ShockWave MP3"}));
}

TEST(Mp3File, NothingDecodableGivesNoLine) {
    // Two frame headers, the second complete: a line.
    std::vector<uint8_t> data = Frames(2);
    data.resize(421);
    EXPECT_EQ(AnalyzeBytes(data).audio_count, 1);
    // The second header cut short: detected as MPEG audio, but no frame pair
    // and no whole first frame after the search, so no line.
    data.resize(420);
    FileInfo fi = AnalyzeBytes(data);
    EXPECT_EQ(fi.filetype, 106);
    EXPECT_EQ(fi.audio_count, 0);
    EXPECT_EQ(fi.playtime, 0.0);
}

TEST(Rmp3File, ChunksAndTags) {
    Bytes riff;
    riff.Text("RIFF").U32LE(0).Text("RMP3");
    riff.Text("LIST").U32LE(5).Text("INFOx").Zeros(1);
    riff.Text("LIST").U32LE(4).Text("INFO");
    std::vector<uint8_t> frames = Frames(20);
    riff.Text("data").U32LE(static_cast<uint32_t>(frames.size())).Append(frames);
    riff.Append(kvxtest::Id3v1Tag());
    FileInfo fi = AnalyzeBytes(riff.data, "f.rmp");
    EXPECT_EQ(fi.filetype, 108);
    EXPECT_EQ(std::string(fi.label), "RIFF(RMP3)");
    EXPECT_EQ(Extras(fi), (std::vector<std::string>{"SI(INFOTAG),+SI(INFOTAG),ID3v1"}));
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ");
    EXPECT_DOUBLE_EQ(fi.playtime, fi.filesize * 8 / 128000.0);
}

// The walk takes 4,096 chunks at most: an INFO list behind that many empty
// chunks is not reached.
TEST(Rmp3File, WalkOfManyEmptyChunksEnds) {
    const std::vector<uint8_t> frames = Frames(2);  // an even size: no pad byte
    for (int empty : {4094, 4095}) {
        Bytes riff;
        riff.Text("RIFF").U32LE(0).Text("RMP3").Text("data").U32LE(static_cast<uint32_t>(frames.size())).Append(frames);
        for (int i = 0; i < empty; ++i) riff.Text("junk").U32LE(0);
        riff.Text("LIST").U32LE(4).Text("INFO");
        FileInfo fi = AnalyzeBytes(riff.data, "f.rmp");
        EXPECT_EQ(Extras(fi), std::vector<std::string>{empty == 4094 ? "SI(INFOTAG)" : ""}) << empty;
    }
}

TEST(Rmp3File, NoFrameHeaderIsAFailureWithoutLines) {
    Bytes riff;
    riff.Text("RIFF").U32LE(0).Text("RMP3");
    riff.Text("data").U32LE(400).Zeros(400);  // no frame header at the data start
    TempDir dir;
    kvxtest::WriteFile(dir.File("f.rmp"), riff.data);
    FileInfo fi = kvxtest::Record(dir.File("f.rmp"));
    GetFileFormat(&fi);
    ASSERT_EQ(fi.filetype, 108);
    EXPECT_EQ(GetInfo(&fi), 1);
    EXPECT_EQ(fi.audio_count, 0);
    EXPECT_EQ(fi.extra_count, 0);
    EXPECT_EQ(std::string(fi.label), "");
    EXPECT_EQ(fi.filesize, riff.size());
}

TEST(Rmp3File, AStreamFoundIsKeptWhenTheWalkEndsEarly) {
    std::vector<uint8_t> frames = Frames(20);
    Bytes riff;
    riff.Text("RIFF").U32LE(0).Text("RMP3");
    riff.Text("data").U32LE(static_cast<uint32_t>(frames.size())).Append(frames);
    Bytes stray = riff;
    stray.Raw({'L', 'I', 'S'});  // three stray bytes: the next chunk header cannot be read
    FileInfo fi = AnalyzeBytes(stray.data, "f.rmp");
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ");
    EXPECT_EQ(std::string(fi.label), "RIFF(RMP3)");
    // The data chunk cut inside its first frame: the header still counts.
    Bytes cut;
    cut.Text("RIFF").U32LE(0).Text("RMP3").Text("data").U32LE(417).Append({frames.begin(), frames.begin() + 100});
    fi = AnalyzeBytes(cut.data, "f.rmp");
    EXPECT_EQ(fi.audio_count, 1);
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]).rfind("MPEG1-LayerIII 44100Hz", 0), 0u);
}
