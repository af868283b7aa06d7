// SPDX-License-Identifier: MIT
// Matroska files built element by element: EBML numbers and values, the walk
// of Info, Chapters and Tracks with its entry rules, the track entries, the
// bounds of a hostile file and the parser's read budget.
#include <gtest/gtest.h>

#include "ebml_builder.h"
#include "makeformat.h"
#include "mediafile.h"
#include "mkv_ts_ogg_rm/ebml.h"
#include "mkv_ts_ogg_rm/matroska.h"
#include "record.h"
#include "test_support.h"

using namespace mkvtest;

namespace {

std::vector<std::string> Extras(const FileInfo& fi) { return kvxtest::Lines(fi.extra_line, fi.extra_count); }

std::string AudioLine(const FileInfo& fi, int i) { return kvxtest::Utf8(fi.audio_line[i]); }

std::string SizeText(const FileInfo& fi) { return kvx::FormatThousands(static_cast<int64_t>(fi.filesize)) + "Byte"; }

// A file with one PCM track and the given Info.
Data WithInfo(std::initializer_list<Data> info) {
    return File({Info(info), Tracks({Track(1, 2, "A_PCM/INT/LIT", {Audio(48000, 2)})})});
}

}  // namespace

TEST(Ebml, VariableLengthNumbersAndIds) {
    struct Case {
        Data bytes;
        uint64_t value;
        int length;
    };
    const Case cases[] = {
        {{0x81}, 1, 1},
        {{0x40, 0x02}, 2, 2},
        {{0x20, 0x01, 0x00}, 256, 3},
        {{0x10, 0x00, 0x00, 0x05}, 5, 4},
        {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}, 256, 8},
    };
    for (const Case& c : cases) {
        uint64_t value = 0;
        int length = 0;
        ASSERT_TRUE(kvx::ReadVint(c.bytes, 0, value, length)) << c.value;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(length, c.length);
    }
    uint64_t value = 0;
    int length = 0;
    EXPECT_FALSE(kvx::ReadVint(Data{0x00, 0x81}, 0, value, length));   // no length marker
    EXPECT_FALSE(kvx::ReadVint(Data{0x20, 0x01}, 0, value, length));   // runs past the bytes
    EXPECT_EQ(kvx::ReadElementId(Data{0x1A, 0x45, 0xDF, 0xA3}, 0, length), 0x1A45DFA3u);
    EXPECT_EQ(kvx::ReadElementId(Data{0x08, 1, 2, 3, 4}, 0, length), 0u);  // five bytes: no ID, passed over
    EXPECT_EQ(length, 5);

    kvx::EbmlElement e;
    ASSERT_TRUE(kvx::ReadElementHeader(Data{0x1F, 0x43, 0xB6, 0x75, 0xFF, 0xE7, 0x81, 0x00}, 0, e));
    EXPECT_TRUE(e.unknown_size);
    EXPECT_EQ(e.data, 5u);
    ASSERT_TRUE(kvx::ReadElementHeader(Data{0xA3, 0x83, 0x81}, 0, e));  // data past the end: header read, data not
    EXPECT_FALSE(kvx::DataWithin(Data{0xA3, 0x83, 0x81}, e));
    EXPECT_FALSE(kvx::ReadElementHeader(Data{0x2A, 0xD7}, 0, e));       // ID runs past the end
}

TEST(Ebml, ValuesOfAnySizeField) {
    kvx::EbmlElement e;
    const Data scale = {0x2A, 0xD7, 0xB1, 0x40, 0x03, 0x0F, 0x42, 0x40};  // a two-byte size field
    ASSERT_TRUE(kvx::ReadElementHeader(scale, 0, e));
    EXPECT_EQ(kvx::ReadEbmlUnsigned(scale, e), 1000000u);
    const Data big = Uint(0xD7, 0x123456789AULL);
    ASSERT_TRUE(kvx::ReadElementHeader(big, 0, e));
    EXPECT_EQ(kvx::ReadEbmlUnsigned(big, e), 0xFFFFFFFFu);
    const Data text = Str(0x5741, std::string("app\0junk", 8), 2);
    ASSERT_TRUE(kvx::ReadElementHeader(text, 0, e));
    EXPECT_EQ(kvx::CopyEbmlString(text, e, 256), "app");
    EXPECT_EQ(kvx::CopyEbmlString(Str(0x86, "V_MPEG4/ISO/AVC"), (kvx::ReadElementHeader(Str(0x86, "V_MPEG4/ISO/AVC"), 0, e), e), 6),
              "V_MPE");
    // Durations: 4- and 8-byte floats agree; any other width gives 0.
    for (const Data& d : {F4(0x4489, 60000.0f), F8(0x4489, 60000.0)}) {
        ASSERT_TRUE(kvx::ReadElementHeader(d, 0, e));
        EXPECT_DOUBLE_EQ(kvx::ByteToDuration(d, e, 1000000), 60.0);
    }
    const Data odd = El(0x4489, {0x47, 0x6A});
    ASSERT_TRUE(kvx::ReadElementHeader(odd, 0, e));
    EXPECT_EQ(kvx::ByteToDuration(odd, e, 1000000), 0.0);
}

TEST(Matroska, InfoPlayTimeAndWritingApplication) {
    struct Case {
        const char* what;
        Data file;
        double playtime;
        const char* wapp;
    };
    const Case cases[] = {
        {"4-byte Duration", WithInfo({Uint(0x2AD7B1, 1000000), F4(0x4489, 60000.0f), Str(0x5741, "app")}), 60, "app"},
        {"8-byte Duration", WithInfo({Uint(0x2AD7B1, 1000000), F8(0x4489, 60000.0), Str(0x5741, "app")}), 60, "app"},
        {"scale of 100 us", WithInfo({Uint(0x2AD7B1, 100000), F8(0x4489, 60000.0)}), 6, ""},
        {"scale after the Duration is not used", WithInfo({Str(0x4D80, "mux"), F8(0x4489, 60000.0), Uint(0x2AD7B1, 100000)}),
         60, ""},
        {"first child WritingApp: not entered", WithInfo({Str(0x5741, "app"), Uint(0x2AD7B1, 1000000), F8(0x4489, 6e4)}), 0,
         ""},
        {"Duration of 2 bytes", WithInfo({Uint(0x2AD7B1, 1000000), El(0x4489, {0x47, 0x6A}), Str(0x5741, "app")}), 0, "app"},
        {"WritingApp with a 2-byte size field", WithInfo({Uint(0x2AD7B1, 1000000), Str(0x5741, "app", 2)}), 0, "app"},
        {"Void ends the level", WithInfo({Uint(0x2AD7B1, 1000000), El(0xEC, {0, 0}), F8(0x4489, 6e4)}), 0, ""},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(c.file);
        EXPECT_EQ(fi.filetype, FILETYPE_MATROSKA) << c.what;
        EXPECT_NEAR(fi.playtime, c.playtime, 1e-9) << c.what;
        EXPECT_STREQ(fi.writing_app, c.wapp) << c.what;
        EXPECT_STREQ(fi.label, "[matroska]") << c.what;
    }
}

TEST(Matroska, ChaptersCountTopLevelAtomsLessHiddenOnes) {
    auto atom = [](bool hidden, std::initializer_list<Data> sub = {}) {
        return El(0xB6, Cat({Uint(0x73C4, 7), Uint(0x91, 0), hidden ? Uint(0x98, 1) : Data{}, Cat(sub)}));
    };
    // Written the way mkvmerge and ffmpeg order the children.
    auto atom_time_first = [](bool hidden) {
        return El(0xB6, Cat({Uint(0x91, 0), hidden ? Uint(0x98, 1) : Data{}, Uint(0x73C4, 7)}));
    };
    const Data sub = atom(true);  // nested atoms add nothing, hidden or not
    struct Case {
        const char* what;
        Data chapters;
        std::vector<std::string> extras;
    };
    const Case cases[] = {
        {"two editions, one hidden atom",
         El(0x1043A770, Cat({El(0x45B9, Cat({Uint(0x45BC, 1), atom(false, {sub}), atom(true), atom(false)})),
                             El(0x45B9, Cat({Uint(0x45BC, 2), atom(false), atom(false, {sub, sub}), atom(false)}))})),
         {"チャプター(5)"}},
        {"atoms and editions as muxers order them",
         El(0x1043A770, Cat({El(0x45B9, Cat({Uint(0x45DB, 1), atom_time_first(false), atom_time_first(true),
                                             atom_time_first(false)}))})),
         {"チャプター(2)"}},
        {"no atoms", El(0x1043A770, El(0x45B9, Uint(0x45BC, 1))), {}},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(File({Info({Uint(0x2AD7B1, 1000000)}), c.chapters}));
        EXPECT_EQ(Extras(fi), c.extras) << c.what;
    }
}

TEST(Matroska, TrackEntriesAndSubtitles) {
    const Data tracks = Tracks({
        Track(1, 1, "V_VP9", {El(0x23E383, {0x02, 0x62, 0x5A, 0x00}), Video(176, 144)}),
        Track(2, 2, "A_PCM/INT/LIT", {Audio(44100.0, 2, {Uint(0x6264, 16)})}),
        Track(3, 17, "S_TEXT/UTF8", {Str(0x22B59C, "jpn")}),
        Track(4, 17, "S_TEXT/ASS", {Str(0x22B59C, "eng")}),
        // ffmpeg's order: Language and CodecID before TrackType, Channels before SamplingFrequency.
        El(0xAE, Cat({Uint(0xD7, 5), Str(0x22B59C, "jpn"), Str(0x86, "S_VOBSUB"), Uint(0x83, 17)})),
        El(0xAE, Cat({Uint(0xD7, 6), Str(0x86, "A_FLAC"), Uint(0x83, 2),
                      El(0xE1, Cat({Uint(0x9F, 6), F4(0xB5, 22050.5f)}))})),
        Track(7, 17, "S_HDMV/PGS", {Str(0x22B59C, "ger")}),  // not counted, but listed
        Track(8, 2, "A_OPUS", {El(0xE1, F8(0xB5, 48000))}),  // no Channels: one
    });
    FileInfo fi = AnalyzeBytes(File({Info({Uint(0x2AD7B1, 1000000), F8(0x4489, 2500.0)}), tracks}));
    EXPECT_EQ(kvxtest::Report(fi),
              "[VP9] 176x144 0Bit 25.000fps\r\n"
              "[3 audios]\r\n"
              "[PCM (little-endian)] 2ch 44100Hz 16Bit\r\n"
              "[FLAC] 6ch 22050Hz 0Bit\r\n"
              "[Opus] 1ch 48000Hz 0Bit\r\n"
              "[2 extras]\r\n"
              "字幕 SSA(0) ASS(1) VOBSUB(1) UTF8(1) jpn,eng,jpn,ger\r\n"
              "Blockが使われています\r\n"
              "[matroska] " + SizeText(fi) + " 0:00:02.500(2.5000sec)\r\n");
}

TEST(Matroska, EntryRules) {
    // A TrackEntry is read only when it starts with TrackNumber.
    FileInfo fi = AnalyzeBytes(File({Tracks({El(0xAE, Cat({Uint(0x83, 2), Uint(0xD7, 1), Str(0x86, "A_FLAC")})),
                                             Track(2, 2, "A_OPUS", {Audio(48000, 2)})})}));
    ASSERT_EQ(fi.audio_count, 1);
    EXPECT_EQ(AudioLine(fi, 0), "[Opus] 2ch 48000Hz 0Bit");

    // Ten audio tracks are kept; the eleventh changes none of them.
    Data entries;
    for (int i = 1; i <= 11; ++i) entries = Cat({entries, Track(i, 2, "A_PCM/INT/LIT", {Audio(i == 11 ? 96000 : 8000 * i, 1)})});
    fi = AnalyzeBytes(File({El(0x1654AE6B, entries)}));
    ASSERT_EQ(fi.audio_count, 10);
    EXPECT_EQ(AudioLine(fi, 9), "[PCM (little-endian)] 1ch 80000Hz 0Bit");

    // Only the first CodecPrivate of a track counts.
    const Data aac = {0x12, 0x10};         // AAC LC, 44100 Hz, stereo
    const Data other = {0x13, 0x88};       // AAC LC, 22050 Hz, mono
    fi = AnalyzeBytes(File({Tracks({Track(1, 2, "A_AAC", {CodecPrivate(aac), CodecPrivate(other), Audio(44100, 2)})})}));
    EXPECT_EQ(AudioLine(fi, 0), "[AAC LC] 44100Hz stereo(L,R) 0Bit");  // no blocks: no rate
}

TEST(Matroska, TracksAfterTheFirstClusterAreNotSeen) {
    FileInfo fi = AnalyzeBytes(File({Info({Uint(0x2AD7B1, 1000000), F8(0x4489, 1000.0)}),
                                     Cluster({Block(1, 0, Data(100, 0x55))}),
                                     Tracks({Track(1, 2, "A_FLAC", {Audio(44100, 2)})})}));
    EXPECT_EQ(fi.audio_count, 0);
    EXPECT_EQ(fi.video_count, 0);
    EXPECT_DOUBLE_EQ(fi.playtime, 1.0);
}

// Sizes beyond their parent, 64-bit sizes, unknown sizes, deep nesting and
// cut files: a partial report, no read outside the head, no endless walk.
TEST(Matroska, HostileSizesAndNesting) {
    // CRC-32 elements each holding the next: each one is entered.
    constexpr int kDepth = 100000;
    Data deep;
    for (int k = 0; k < kDepth; ++k) {
        const Data header = Cat({{0xBF}, SizeBytes(5 * (kDepth - 1 - k), 4)});
        deep.insert(deep.end(), header.begin(), header.end());
    }
    const Data track = Track(1, 2, "A_FLAC", {Audio(44100, 2)});
    struct Case {
        const char* what;
        Data file;
        int audio;
    };
    const Case cases[] = {
        {"TrackEntry larger than Tracks",
         File({ElSized(0x1654AE6B, track.size(), Cat({ElSized(0xAE, 1000, Data(track.begin() + 2, track.end()))}))}), 0},
        {"Tracks of 2^56 - 2 bytes", File({ElSized(0x1654AE6B, (uint64_t{1} << 56) - 2, track, 8)}), 1},
        {"entry of 2^56 - 2 bytes",
         File({Tracks({ElSized(0xAE, (uint64_t{1} << 56) - 2, Data(track.begin() + 2, track.end()), 8)})}), 0},
        {"Segment and Cluster of unknown size",
         Cat({El(0x1A45DFA3, {0xEC, 0x80}), ElSized(0x18538067, 0xFF, Cat({Tracks({track}),
                                                                  ElSized(0x1F43B675, 0x7F, Block(1, 0, Data(50, 1)), 1)}),
                                          1)}),
         1},
        {"nesting 100000 deep", File({El(0x1654AE6B, deep)}), 0},
        {"CodecPrivate of 2^56 - 2 bytes",
         File({Tracks({El(0xAE, Cat({Uint(0xD7, 1), Uint(0x83, 2), Str(0x86, "A_AAC"),
                                     ElSized(0x63A2, (uint64_t{1} << 56) - 2, {0x12, 0x10}, 8)}))})}),
         1},
    };
    for (const Case& c : cases) {
        std::string failure = kvxtest::RunIsolated([&] {
            FileInfo fi = AnalyzeBytes(c.file);
            kvxtest::Report(fi);
            if (fi.audio_count != c.audio) std::abort();
        });
        EXPECT_EQ(failure, "") << c.what;
    }
    const Data whole = File({Info({Uint(0x2AD7B1, 1000000), F8(0x4489, 1000.0)}), Tracks({track}),
                             Cluster({Block(1, 0, Data(300, 0x55))})});
    for (size_t cut = 1; cut < whole.size(); cut += 7) {
        std::string failure = kvxtest::RunIsolated([&] { kvxtest::Report(AnalyzeBytes(Data(whole.begin(), whole.begin() + cut))); });
        ASSERT_EQ(failure, "") << "cut at " << cut;
    }
}

// The first mebibyte is the parser's whole input, whatever the file's size,
// when the file states its Duration; without one (a live recording), the
// last Cluster found from the end of the file gives the play time, and
// only as much of the tail is read as that search needs.
TEST(Matroska, ReadsTheFirstMebibyteAndATailWithoutADuration) {
    Data blocks;
    for (int i = 0; i < 3000; ++i) {
        const Data block = Block(1, i, Data(1000, 0x11));
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    const Data tracks = Tracks({Track(1, 1, "V_MS/VFW/FOURCC",
                                      {CodecPrivate(Cat({Data(16, 0), {'X', 'V', 'I', 'D'}, Data(20, 0)})),
                                       Video(176, 144)})});
    const Data last = TimedCluster(2000, BlocksAt({0, 40, 80}), true);
    for (const bool stated : {true, false}) {
        kvxtest::TempDir dir;
        const Data info = stated ? Info({Uint(0x2AD7B1, 1000000), F8(0x4489, 2500.0)}) : Data{};
        kvxtest::WriteFile(dir.File("big.mkv"), File({info, tracks, El(0x1F43B675, Cat({Uint(0xE7, 0), blocks})), last}));
        FileInfo fi = kvxtest::Record(dir.File("big.mkv"));
        const uint64_t before = kvx::ThreadBytesRead();
        EXPECT_EQ(kvx::ParseMatroska(&fi), 0);
        EXPECT_LE(kvx::ThreadBytesRead() - before, (uint64_t{1} << 20) + (stated ? 0 : 64 * 1024)) << stated;
        EXPECT_EQ(fi.video_count, 1);
        EXPECT_DOUBLE_EQ(fi.playtime, stated ? 2.5 : 2.08) << stated;
    }
}
