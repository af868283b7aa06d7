// SPDX-License-Identifier: MIT
// Matroska blocks built element by element: lacing and frame sizes, the first
// frame of each track in the first Cluster, and content encodings (header
// stripping and zlib) undone before a frame's header is read.
#include <gtest/gtest.h>
#include <zlib.h>

#include "ebml_builder.h"
#include "media_builders.h"
#include "mkv_ts_ogg_rm/matroska.h"
#include "mediafile.h"
#include "test_support.h"

using namespace mkvtest;

namespace {

std::string AudioLine(const FileInfo& fi, int i = 0) { return kvxtest::Utf8(fi.audio_line[i]); }
std::vector<std::string> Extras(const FileInfo& fi) { return kvxtest::Lines(fi.extra_line, fi.extra_count); }

const Data kInfo = Info({Uint(0x2AD7B1, 1000000), F8(0x4489, 2000.0)});

// A laced SimpleBlock of track 1: flags, then the lacing header and the frames.
Data LacedBlock(uint8_t lacing, const Data& lacing_header, size_t frame_bytes) {
    return El(0xA3, Cat({{0x81, 0x00, 0x00, uint8_t(0x80 | lacing << 1)}, lacing_header, Data(frame_bytes, 0x33)}));
}

kvx::BlockProperty PropertyOf(const Data& block) {
    kvx::EbmlElement e;
    kvx::BlockProperty p;
    EXPECT_TRUE(kvx::ReadElementHeader(block, 0, e));
    EXPECT_TRUE(kvx::GetBlockGroupProperty(block, e, p));
    return p;
}

Data Zlib(const Data& plain) {
    uLongf size = compressBound(plain.size());
    Data out(size);
    EXPECT_EQ(compress(out.data(), &size, plain.data(), plain.size()), Z_OK);
    out.resize(size);
    return out;
}

Data Encodings(std::initializer_list<Data> compression) {
    return El(0x6D80, El(0x6240, El(0x5034, Cat(compression))));
}

kvxtest::Ac3Fields StereoAc3() {
    kvxtest::Ac3Fields a;
    a.acmod = 2;
    a.lfe = 0;
    a.frmsizecod = 20;  // 192 kbit/s
    return a;
}

}  // namespace

TEST(MatroskaBlocks, Lacing) {
    struct Case {
        const char* what;
        Data block;
        uint32_t count, lacingbyte, datasize;
    };
    const Case cases[] = {
        {"no lacing", LacedBlock(0, {}, 1600), 0, 0, 1600},
        {"Xiph, 8 frames of 200", LacedBlock(1, {7, 200, 200, 200, 200, 200, 200, 200}, 1600), 8, 8, 1600},
        {"Xiph, sizes of 255 and more", LacedBlock(1, {2, 0xFF, 0x2D, 0xFF, 0x2D}, 900), 3, 5, 900},
        {"fixed, a count that does not divide the data", LacedBlock(2, {7}, 1601), 8, 1, 1601},
        {"EBML, 4 frames", LacedBlock(3, {3, 0x40, 0xC8, 0xBF, 0x80}, 800), 4, 5, 800},
    };
    for (const Case& c : cases) {
        const kvx::BlockProperty p = PropertyOf(c.block);
        EXPECT_EQ(p.track, 1u) << c.what;
        EXPECT_EQ(p.count, c.count) << c.what;
        EXPECT_EQ(p.lacingbyte, c.lacingbyte) << c.what;
        EXPECT_EQ(p.datasize, c.datasize) << c.what;
        EXPECT_EQ(p.data_pos, 3 + 4 + c.lacingbyte) << c.what;  // ID, 2-byte size, track, timecode, flags
    }
    // A lacing header that runs past its block is refused.
    const Data cut = El(0xA3, {0x81, 0x00, 0x00, 0x82, 5, 0xFF, 0xFF});
    kvx::EbmlElement e;
    kvx::BlockProperty p;
    ASSERT_TRUE(kvx::ReadElementHeader(cut, 0, e));
    EXPECT_FALSE(kvx::GetBlockGroupProperty(cut, e, p));
}

TEST(MatroskaBlocks, FirstFramesOfTheClusters) {
    const Data ac3 = Cat({kvxtest::Ac3Frame(StereoAc3()), Data(600, 0)});
    const Data tracks = Tracks({Track(1, 1, "V_VP8", {El(0x23E383, {0x02, 0x62, 0x5A, 0x00}), Video(176, 144)}),
                                Track(2, 2, "A_AC3", {Audio(48000, 2)})});
    const std::string decoded = "AC3 48000Hz [2Ch(2/0) L+R CM] 192kbps";
    struct Case {
        const char* what;
        Data cluster;
        std::string audio;
        bool block_note;
    };
    const Case cases[] = {
        {"SimpleBlocks", Cluster({Block(1, 0, Data(50, 1)), Block(2, 0, ac3)}), decoded, false},
        {"BlockGroups", Cluster({BlockGroup(1, 0, Data(50, 1)), BlockGroup(2, 0, ac3)}), decoded, true},
        {"PrevSize before the first block", Cluster({Uint(0xAB, 100), Block(1, 0, Data(50, 1)), Block(2, 0, ac3)}),
         "[Dolby AC-3] 2ch 48000Hz 0Bit", true},
        {"a later Cluster is searched too",
         Cat({Cluster({Block(1, 0, Data(50, 1))}), Cluster({Block(2, 0, ac3)})}), decoded, false},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(File({kInfo, tracks, c.cluster}));
        ASSERT_EQ(fi.audio_count, 1) << c.what;
        EXPECT_EQ(AudioLine(fi), c.audio) << c.what;
        const bool note = !Extras(fi).empty() && Extras(fi).back() == "Blockが使われています";
        EXPECT_EQ(note, c.block_note) << c.what;
    }
}

// An audio track's first block past the first mebibyte (a high-rate video
// fills it before the audio starts) is read from the Clusters after it,
// whose video blocks are passed over unread.
TEST(MatroskaBlocks, FirstAudioFramePastTheHead) {
    const Data ac3 = Cat({kvxtest::Ac3Frame(StereoAc3()), Data(600, 0)});
    const Data tracks = Tracks({Track(1, 1, "V_VP8", {Video(176, 144)}), Track(2, 2, "A_AC3", {Audio(48000, 2)})});
    Data video;
    for (int i = 0; i < 20; ++i) video = Cat({video, Block(1, i * 40, Data(300000, 0x11))});
    const Data file = File({kInfo, tracks, Cluster({video, Block(2, 800, ac3)})});
    kvxtest::TempDir dir;
    kvxtest::WriteFile(dir.File("f.mkv"), file);
    FileInfo fi = kvxtest::Record(dir.File("f.mkv"));
    const uint64_t before = kvx::ThreadBytesRead();
    GetInfo(&fi);
    EXPECT_LT(kvx::ThreadBytesRead() - before, file.size() / 2);
    EXPECT_EQ(AudioLine(fi), "AC3 48000Hz [2Ch(2/0) L+R CM] 192kbps");
}

namespace {

Data Steps(int from, int step, int count, size_t bytes = 60) {
    Data out;
    for (int i = 0; i < count; ++i) out = Cat({out, Block(1, from + i * step, Data(bytes, 0x21))});
    return out;
}

std::string VideoLine(const Data& clusters, std::initializer_list<Data> track_rest = {}) {
    const Data tracks = Tracks({Track(1, 1, "V_VP8", {Cat(track_rest), Video(176, 144)})});
    FileInfo fi = AnalyzeBytes(File({kInfo, tracks, clusters}));
    return fi.video_count == 1 ? kvxtest::Utf8(fi.video_line[0]) : "(no video line)";
}

}  // namespace


// Without a DefaultDuration the rate comes from the time stamps of the
// blocks of every Cluster read: reordered frames, a frame not yet read and
// the millisecond rounding of the stamps do not move it off the true rate.
TEST(MatroskaBlocks, FrameRateFromBlockTimeStamps) {
    struct Case {
        const char* what;
        Data clusters;
        const char* fps;
    };
    const Case cases[] = {
        {"25 fps over two Clusters", Cat({TimedCluster(0, Steps(0, 40, 10)), TimedCluster(400, Steps(0, 40, 10))}),
         "25.000fps"},
        {"30 fps in whole milliseconds", TimedCluster(0, BlocksAt({0, 33, 67, 100, 133, 167, 200, 233, 267, 300, 333})),
         "30.000fps"},
        {"29.97 fps in whole milliseconds",
         TimedCluster(0, BlocksAt({0, 33, 67, 100, 133, 167, 200, 234, 267, 300, 334, 367, 400, 434, 467, 500, 534})),
         "29.970fps"},
        {"B-frames in decoding order, the last ones not yet read",
         TimedCluster(0, BlocksAt({0, 120, 40, 80, 240, 160, 200, 360, 280, 320, 480})), "25.000fps"},
        {"Clusters of unknown size", Cat({TimedCluster(0, Steps(0, 20, 10), true), TimedCluster(200, Steps(0, 20, 10), true)}),
         "50.000fps"},
        {"BlockGroups", TimedCluster(0, Cat({BlockGroup(1, 0, Data(9, 1)), BlockGroup(1, 100, Data(9, 1)),
                                             BlockGroup(1, 200, Data(9, 1))})),
         "10.000fps"},
        {"an uncommon rate", TimedCluster(0, Steps(0, 37, 30)), "27.027fps"},
        {"one block: no rate", TimedCluster(0, BlocksAt({0})), "0.000fps"},
    };
    for (const Case& c : cases) {
        const std::string line = VideoLine(c.clusters);
        EXPECT_EQ(line.substr(line.rfind(' ') + 1), c.fps) << c.what << ": " << line;
    }
    // A DefaultDuration is the rate, whatever the blocks say.
    EXPECT_EQ(VideoLine(TimedCluster(0, Steps(0, 40, 10)), {El(0x23E383, {0x01, 0xFC, 0xA0, 0x55})}),
              "[VP8] 176x144 0Bit 30.000fps");
}

// AAC: the frame bytes of the track's blocks read over the time from the
// first block to the last (whose own bytes lie beyond that span); without
// blocks that span any time the line states no rate.
TEST(MatroskaBlocks, AacBitRateFromTheBlocksRead) {
    const Data track = Tracks({Track(1, 2, "A_AAC", {CodecPrivate({0x11, 0x88}), Audio(48000, 1)})});
    auto line = [&](const Data& clusters) { return AudioLine(AnalyzeBytes(File({kInfo, track, clusters}))); };
    // 384 bytes every 32 ms: 96 kbit/s, across Clusters and BlockGroups.
    EXPECT_EQ(line(Cat({TimedCluster(0, Steps(0, 32, 25, 384)),
                        TimedCluster(800, Cat({BlockGroup(1, 0, Data(384, 1)), Steps(32, 32, 24, 384)}))})),
              "[AAC LC] 48000Hz mono(C) 0Bit 96.000kbps");
    // Large frames: the bytes count in 64 bits.
    EXPECT_EQ(line(TimedCluster(0, Steps(0, 21, 40, 60000))), "[AAC LC] 48000Hz mono(C) 0Bit 22857.143kbps");
    // One block, or blocks at one time: nothing to measure, nothing guessed.
    EXPECT_EQ(line(TimedCluster(0, BlocksAt({0}, 371))), "[AAC LC] 48000Hz mono(C) 0Bit");
    EXPECT_EQ(line(TimedCluster(0, BlocksAt({5, 5}, 371))), "[AAC LC] 48000Hz mono(C) 0Bit");
}

TEST(MatroskaBlocks, MpegAudioStartsAfterZeroBytes) {
    const Data file = File({kInfo, Tracks({Track(1, 2, "A_MPEG/L3", {Audio(44100, 2)})}),
                            Cluster({Block(1, 0, Cat({{0, 0}, kvxtest::Mp3Frames(2)}))})});
    const std::string line = AudioLine(AnalyzeBytes(file));
    EXPECT_EQ(line.rfind("MPEG1-LayerIII 44100Hz [CBR Joint Stereo", 0), 0u) << line;
}

// The frame's first bytes are rebuilt before they are decoded.
TEST(MatroskaBlocks, HeaderStrippingAndZlib) {
    const Data mp3 = kvxtest::Mp3Frames(2);
    const Data stripped(mp3.begin() + 2, mp3.end());
    const Data ac3 = Cat({kvxtest::Ac3Frame(StereoAc3()), Data(600, 0)});
    struct Case {
        const char* what;
        std::string codec;
        Data encodings, frame;
        std::string line_start, note;
    };
    const Case cases[] = {
        {"header stripping of FF FB", "A_MPEG/L3", Encodings({Uint(0x4254, 3), El(0x4255, {0xFF, 0xFB})}), stripped,
         "MPEG1-LayerIII 44100Hz [CBR Joint Stereo", "[ContentEncodings(Audio:Header Stripper)]"},
        {"zlib", "A_AC3", Encodings({Uint(0x4254, 0)}), Zlib(ac3), "AC3 48000Hz [2Ch(2/0)",
         "[ContentEncodings(Audio:zlib)]"},
        {"zlib as the default algorithm", "A_AC3", Encodings({}), Zlib(ac3), "AC3 48000Hz [2Ch(2/0)",
         "[ContentEncodings(Audio:zlib)]"},
        {"bzlib is not undone", "A_AC3", Encodings({Uint(0x4254, 1)}), Zlib(ac3), "AC3",
         "[ContentEncodings(Audio:bzlib)]"},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(
            File({kInfo, Tracks({Track(1, 2, c.codec, {Audio(44100, 2), c.encodings})}), Cluster({Block(1, 0, c.frame)})}));
        EXPECT_EQ(AudioLine(fi).rfind(c.line_start, 0), 0u) << c.what << ": " << AudioLine(fi);
        EXPECT_EQ(Extras(fi), std::vector<std::string>{c.note}) << c.what;
    }
}

TEST(MatroskaBlocks, ContentEncodingsText) {
    auto encoded = [](int type, const std::string& codec, const Data& encodings) {
        return Track(type == 17 ? 3 : type, type, codec, {encodings});
    };
    struct Case {
        const char* what;
        Data tracks;
        std::string text;
    };
    const Case cases[] = {
        {"video zlib, subtitles stripped",
         Tracks({encoded(1, "V_VP8", Encodings({Uint(0x4254, 0)})), encoded(17, "S_TEXT/UTF8", Encodings({Uint(0x4254, 3)}))}),
         "[ContentEncodings(video:zlib)(字幕:Header Stripper)]"},
        {"no ContentEncoding inside", Tracks({encoded(2, "A_FLAC", El(0x6D80, Uint(0x5031, 0)))}),
         "[ContentEncodings(Audio:指定なし)]"},
        {"an algorithm without a name", Tracks({encoded(2, "A_FLAC", Encodings({Uint(0x4254, 7)}))}),
         "[ContentEncodings(Audio:Unknown(7))]"},
        {"a later ContentEncoding replaces an earlier one",
         Tracks({encoded(2, "A_FLAC", El(0x6D80, Cat({El(0x6240, El(0x5034, Uint(0x4254, 3))),
                                                      El(0x6240, El(0x5034, Uint(0x4254, 2)))})))}),
         "[ContentEncodings(Audio:lzo1x)]"},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(File({kInfo, c.tracks}));
        const std::vector<std::string> extras = Extras(fi);
        ASSERT_FALSE(extras.empty()) << c.what;
        EXPECT_EQ(extras.back(), c.text) << c.what;
    }
}
