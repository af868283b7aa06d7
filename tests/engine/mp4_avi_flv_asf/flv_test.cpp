// SPDX-License-Identifier: MIT
// Flash video files built tag by tag: whole reports from metadata and from
// the first tags' headers, the AMF0 reader at its bounds, and the forced play
// time walk, on a sparse file of a gibibyte and on 64 MiB of empty tags too.
#include "mp4_avi_flv_asf/flv.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <tuple>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "media_builders.h"
#include "mediafile.h"
#include "test_support.h"

using kvxtest::BitWriter;
using kvxtest::Bytes;
using kvxtest::TempDir;
using Data = std::vector<uint8_t>;

namespace {

// A tag header: type, data size, time stamp and its extension byte, stream id.
Bytes TagHeader(int type, uint32_t size, uint32_t timestamp) {
    Bytes b;
    b.Raw({type, int(size >> 16 & 255), int(size >> 8 & 255), int(size & 255)});
    b.Raw({int(timestamp >> 16 & 255), int(timestamp >> 8 & 255), int(timestamp & 255), int(timestamp >> 24)});
    return b.Zeros(3);
}

// A tag: its header, its data, and the PreviousTagSize after it.
Data Tag(int type, uint32_t timestamp, const Data& data) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    return TagHeader(type, size, timestamp).Append(data).U32BE(size + 11).data;
}

// The file header (DataOffset 9) and the first PreviousTagSize, then the tags.
Data Flv(std::initializer_list<Data> tags) {
    Bytes b;
    b.Text("FLV").Raw({1, 5}).U32BE(9).U32BE(0);
    for (const Data& t : tags) b.Append(t);
    return b.data;
}

// AMF0 pieces.
Data Name(const std::string& s) { return Bytes().U16BE(static_cast<uint32_t>(s.size())).Text(s).data; }
Data Number(const std::string& key, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return Bytes().Append(Name(key)).Raw({0}).U32BE(static_cast<uint32_t>(u >> 32)).U32BE(static_cast<uint32_t>(u)).data;
}
Data Boolean(const std::string& key, bool v) { return Bytes().Append(Name(key)).Raw({1, v ? 1 : 0}).data; }
Data String(const std::string& key, const std::string& v) { return Bytes().Append(Name(key)).Raw({2}).Append(Name(v)).data; }
const Data kEnd = {0, 0, 9};

// An onMetaData script tag holding an ECMA array of the members.
Data Script(std::initializer_list<Data> members) {
    Bytes b;
    b.Raw({2}).Append(Name("onMetaData")).Raw({8}).U32BE(static_cast<uint32_t>(members.size()));
    for (const Data& m : members) b.Append(m);
    return Tag(18, 0, b.Append(kEnd).data);
}

// First video tags.
Data AvcSequenceHeader(int profile, int level, const Data& sps = {}) {
    Bytes b;
    b.Raw({0x17, 0, 0, 0, 0, 1, profile, 0, level, 0xFF, sps.empty() ? 0xE0 : 0xE1});
    if (!sps.empty()) b.U16BE(static_cast<uint32_t>(sps.size())).Append(sps).Raw({1}).U16BE(0);
    return b.data;
}
// A Baseline@3 SPS of 640x480 whose VUI states 25 frames a second.
const Data kSps640 = {0x67, 0x42, 0x00, 0x1E, 0xF4, 0x05, 0x01, 0xED, 0x08, 0x00,
                      0x00, 0x03, 0x00, 0x08, 0x00, 0x00, 0x03, 0x01, 0x94, 0x20};

// A Baseline@3 SPS of 176x144 whose VUI states num_units_in_tick and
// time_scale, and whether the rate is fixed.
Data TimedSps(uint32_t units, uint32_t scale, bool fixed) {
    BitWriter w;
    w.Put(0x67, 8).Put(66, 8).Put(0, 8).Put(30, 8);
    kvxtest::Ue(w, 0);   // seq_parameter_set_id
    kvxtest::Ue(w, 0);   // log2_max_frame_num_minus4
    kvxtest::Ue(w, 2);   // pic_order_cnt_type
    kvxtest::Ue(w, 1);   // max_num_ref_frames
    w.Put(0, 1);
    kvxtest::Ue(w, 10);  // 11 macroblocks wide
    kvxtest::Ue(w, 8);   // 9 high
    w.Put(1, 1).Put(1, 1).Put(0, 1);  // frames only, direct 8x8, no cropping
    w.Put(1, 1).Put(0, 4);            // VUI: no aspect, overscan, signal type or chroma location
    w.Put(1, 1).Put(units, 32).Put(scale, 32).Put(fixed ? 1 : 0, 1);
    w.Put(0, 5).Put(1, 1);            // no HRD, no picture structure, no restrictions; stop bit
    return kvxtest::EscapeNal(w.Bytes());  // the zero bytes of the timing fields escaped, as encoders write them
}

// AVC frame tags every `step` ms from 0: `count` of them, key frames first.
std::vector<Data> AvcFrames(int count, uint32_t step) {
    std::vector<Data> tags;
    for (int i = 0; i < count; ++i) tags.push_back(Tag(9, static_cast<uint32_t>(i) * step, {static_cast<uint8_t>(i == 0 ? 0x17 : 0x27), 1, 0, 0, 0}));
    return tags;
}

Data SorensonPicture(int picture_size, int w = 0, int h = 0) {
    BitWriter bits;
    bits.Put(0x22, 8).Put(1, 17).Put(0, 5).Put(0, 8).Put(picture_size, 3);
    if (picture_size == 0) bits.Put(w, 8).Put(h, 8);
    if (picture_size == 1) bits.Put(w, 16).Put(h, 16);
    return bits.Bytes(24);
}

// A VP6 key frame of `rows` x `cols` macroblocks behind the adjustment byte
// (and for VP6A the alpha offset); `separated` puts the partition offset first.
Data Vp6(int codec, uint8_t adjustment, int rows, int cols, bool key = true, bool separated = false) {
    Bytes b;
    b.Raw({0x10 | codec, adjustment});
    if (codec == 5) b.Raw({0, 0, 0});
    b.Raw({(key ? 0 : 0x80) | 0x3C | (separated ? 1 : 0), 0x36});
    if (separated) b.U16BE(100);
    return b.Raw({rows, cols, rows, cols}).Zeros(16).data;
}

Data Mp3Audio() { return Bytes().Raw({0x2F}).Append(kvxtest::Mp3Frames(1)).data; }

FileInfo AnalyzeBytes(const Data& data, uint32_t options = 0) { return kvxtest::AnalyzeBytes(data, "f.flv", {}, options); }

const Data kVideo640 = Script({Number("duration", 10), Number("width", 640), Number("height", 480),
                               Number("videodatarate", 500), Number("framerate", 25), String("encoder", "Kelvara test")});

struct Case {
    const char* what;
    Data file;
    uint32_t options;
    const char* report;
};

// The FLV parser alone with the forced play time, and the bytes it read.
FileInfo ParseForced(const std::string& path, uint64_t* bytes_read) {
    kvxtest::Analyze(path);  // sets the codec table's folder
    FileInfo fi = kvxtest::Record(path);
    fi.options = OPT_FLV_FORCE_PLAYTIME;
    const uint64_t before = kvx::ThreadBytesRead();
    EXPECT_EQ(kvx::ParseFlashVideo(&fi), 0);
    *bytes_read = kvx::ThreadBytesRead() - before;
    return fi;
}

}  // namespace

TEST(Flv, Reports) {
    const Case cases[] = {
        {"metadata and H.264 High@3.1 with MP3",
         Flv({kVideo640, Tag(9, 0, AvcSequenceHeader(100, 31)), Tag(8, 0, Mp3Audio())}), 0,
         "640x480 [AVC/H.264 High@3.1] 500.000kbps 25.000fps\r\n"
         "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] \r\n"
         "Kelvara test\r\n"
         "[FlashVideo] 628Byte 0:00:10.000(10.0000sec)\r\n"},
        {"no metadata: size and frame rate from the SPS; AAC from its configuration",
         Flv({Tag(9, 0, AvcSequenceHeader(66, 30, kSps640)), Tag(8, 0, {0xAF, 0, 0x11, 0x88})}), 0,
         "640x480 [AVC/H.264 Baseline@3] 0.000kbps 25.000fps\r\n"
         "[AAC LC] 48000Hz mono(C) 16Bit 0.000kbps\r\n"
         "[FlashVideo] 83Byte 0:00:00.000(0.0000sec)\r\n"},
        {"no audio rate in the metadata: the AAC frames' bytes over their span (the last one's after it)",
         Flv({Tag(9, 0, AvcSequenceHeader(66, 30, kSps640)), Tag(8, 0, {0xAF, 0, 0x11, 0x88}),
              Tag(8, 0, Bytes().Raw({0xAF, 1}).Zeros(1000).data), Tag(8, 500, Bytes().Raw({0xAF, 1}).Zeros(1000).data),
              Tag(8, 1000, Bytes().Raw({0xAF, 1}).Zeros(3000).data)}),
         0,
         "640x480 [AVC/H.264 Baseline@3] 0.000kbps 25.000fps\r\n"
         "[AAC LC] 48000Hz mono(C) 16Bit 16.000kbps\r\n"
         "[FlashVideo] 5,134Byte 0:00:01.000(1.0000sec)\r\n"},
        {"no audio tags",
         Flv({kVideo640, Tag(9, 0, SorensonPicture(3))}), 0,
         "640x480 [Sorenson H.263] 500.000kbps 25.000fps\r\n"
         "Kelvara test\r\n"
         "音声パケットが見つかりません\r\n"
         "[FlashVideo] 208Byte 0:00:10.000(10.0000sec)\r\n"},
        {"neither video nor audio tags",
         Flv({Script({Number("duration", 2)})}), 0,
         "0x0 [] 0.000kbps 0.000fps\r\n"
         "音声パケットが見つかりません\r\n"
         "[FlashVideo] 68Byte 0:00:02.000(2.0000sec)\r\n"},
        {"an empty audio tag: the metadata's audio line",
         Flv({Script({Number("audiodatarate", 96), Number("audiosamplerate", 44100), Number("audiosamplesize", 16),
                      Boolean("stereo", true), Number("audiocodecid", 2)}),
              Tag(8, 0, {}), Tag(9, 0, SorensonPicture(5))}), 0,
         "320x240 [Sorenson H.263] 0.000kbps 0.000fps\r\n"
         "96.000kbps 44100Hz 16bit stereo [2] \r\n"
         "[FlashVideo] 212Byte 0:00:00.000(0.0000sec)\r\n"},
        {"sound flags with the metadata's rate",
         Flv({Script({Number("audiodatarate", 32)}), Tag(8, 0, {0x6A, 0}), Tag(9, 0, SorensonPicture(0, 200, 100))}), 0,
         "200x100 [Sorenson H.263] 0.000kbps 0.000fps\r\n"
         "Nellymoser 22kHz 16bit Mono 32.000kbps\r\n"
         "[FlashVideo] 129Byte 0:00:00.000(0.0000sec)\r\n"},
        {"VP6 size from the frame header less the crop",
         Flv({Tag(9, 0, Vp6(4, 0x84, 30, 40)), Tag(8, 0, {0xC5, 0})}), 0,
         "632x476 [On2 VP6] 0.000kbps 0.000fps\r\n"
         "Unknown 12 11kHz 8bit Stereo\r\n"
         "[FlashVideo] 69Byte 0:00:00.000(0.0000sec)\r\n"},
        {"a video tag reaching past the file is not parsed",
         [] {
             Data f = Flv({Tag(9, 0, SorensonPicture(5))});
             f.resize(f.size() - 8);
             return f;
         }(),
         0,
         "0x0 [] 0.000kbps 0.000fps\r\n"
         "音声パケットが見つかりません\r\n"
         "[FlashVideo] 44Byte 0:00:00.000(0.0000sec)\r\n"},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(c.file, c.options);
        EXPECT_EQ(fi.filetype, FILETYPE_FLV) << c.what;
        EXPECT_EQ(kvxtest::Report(fi), c.report) << c.what;
    }
}

// Without a frame rate in the metadata: the SPS's when it states a fixed,
// plausible one; otherwise the frame tags over their time span (31 frames,
// 1,000 ms).  The configuration and end-of-sequence tags are no frames.
TEST(Flv, FrameRateWithoutMetadata) {
    struct Case {
        const char* what;
        Data sps;
        const char* fps;
    };
    const Case cases[] = {
        {"a fixed rate of 25", TimedSps(1, 50, true), "25.000fps"},
        {"a variable rate: only the time base, 1/1200", TimedSps(1, 1200, false), "30.000fps"},
        {"a fixed rate of 600", TimedSps(1, 1200, true), "30.000fps"},
        {"a fixed rate of 25 with a tick of 0", TimedSps(0, 50, true), "30.000fps"},
    };
    for (const Case& c : cases) {
        Bytes file;
        file.Append(Flv({Tag(9, 0, AvcSequenceHeader(66, 30, c.sps))}));
        for (const Data& t : AvcFrames(30, 100 / 3)) file.Append(t);
        file.Append(Tag(9, 1000, {0x27, 1, 0, 0, 0})).Append(Tag(9, 1000, {0x17, 2, 0, 0, 0}));
        FileInfo fi = AnalyzeBytes(file.data);
        const std::string video = kvxtest::Utf8(fi.video_line[0]);
        EXPECT_EQ(video.substr(video.rfind(' ') + 1), c.fps) << c.what;
    }

    // Counted over millisecond stamps, a common rate within a millisecond
    // over the span is the rate: 29.97 and 59.94 frames of 3 s.
    for (const auto& [period, frames, fps] : {std::tuple{1001.0 / 30, 90, "29.970fps"}, std::tuple{1001.0 / 60, 180, "59.940fps"}}) {
        Bytes file;
        file.Append(Flv({Tag(9, 0, SorensonPicture(5))}));
        for (int i = 1; i < frames; ++i) file.Append(Tag(9, static_cast<uint32_t>(i * period), SorensonPicture(5)));
        FileInfo fi = AnalyzeBytes(file.data);
        const std::string video = kvxtest::Utf8(fi.video_line[0]);
        EXPECT_EQ(video.substr(video.rfind(' ') + 1), fps);
    }

    // Tags of other codecs are counted too; video info tags are not.
    Bytes sorenson;
    sorenson.Append(Flv({}));
    for (int i = 0; i < 11; ++i) sorenson.Append(Tag(9, static_cast<uint32_t>(i) * 40, SorensonPicture(5)));
    sorenson.Append(Tag(9, 2000, {0x52, 0}));
    FileInfo fi = AnalyzeBytes(sorenson.data);
    EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]), "320x240 [Sorenson H.263] 0.000kbps 25.000fps");
    EXPECT_NEAR(fi.playtime, 2, 1e-9);  // the tag walk counts every tag
}

// A file whose metadata states no duration gets its play time from the tag
// headers without being asked; the note says so only when it was asked.
TEST(Flv, PlayTimeWithoutADurationInTheMetadata) {
    const Data video = SorensonPicture(3);
    for (uint32_t options : {0u, uint32_t{OPT_FLV_FORCE_PLAYTIME}}) {
        for (const Data& file : {Flv({Tag(9, 0, video), Tag(9, 40, video), Tag(9, 5040, video)}),
                                 Flv({Script({Number("width", 176)}), Tag(9, 0, video), Tag(9, 5040, video)})}) {
            FileInfo fi = AnalyzeBytes(file, options);
            EXPECT_NEAR(fi.playtime, 5.04, 1e-9) << options;
            EXPECT_EQ(kvxtest::Lines(fi.extra_line, fi.extra_count).front(),
                      options != 0 ? "再生時間算出オプションが有効です" : "音声パケットが見つかりません")
                << options;
        }
    }
}

TEST(Flv, PictureSizesOfTheFirstVideoTag) {
    const struct {
        Data tag;
        int width, height;
    } cases[] = {
        {SorensonPicture(0, 200, 100), 200, 100}, {SorensonPicture(1, 1280, 720), 1280, 720},
        {SorensonPicture(2), 352, 288},           {SorensonPicture(4), 128, 96},
        {SorensonPicture(6), 160, 120},           {SorensonPicture(7), 0, 0},
        {Vp6(4, 0x00, 9, 11), 176, 144},          {Vp6(4, 0x84, 30, 40, true, true), 632, 476},
        {Vp6(5, 0x10, 9, 11), 175, 144},          {Vp6(4, 0x00, 9, 11, false), 0, 0},
    };
    for (const auto& c : cases) {
        FileInfo fi = AnalyzeBytes(Flv({Tag(9, 0, c.tag)}));
        EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]).substr(0, kvxtest::Utf8(fi.video_line[0]).find(' ')),
                  std::to_string(c.width) + "x" + std::to_string(c.height));
    }
}

// The metadata reader stops at a nesting deeper than its bound and at a
// value cut by the tag's end, keeping what it read before.
TEST(Flv, MetadataReaderBounds) {
    // Objects inside objects, each the one member "o" of the one around it.
    auto nested = [](int levels, const Data& inner) {
        Bytes b;
        b.Append(Name("deep")).Raw({3});
        for (int i = 1; i < levels; ++i) b.Append(Name("o")).Raw({3});
        b.Append(inner);
        for (int i = 0; i < levels; ++i) b.Append(kEnd);
        return b.data;
    };
    kvx::FLVFormat shallow, deep;
    Data s = Script({Number("width", 320), nested(8, Number("duration", 7)), Number("height", 240)});
    kvx::ReadFlvScript(s.data() + 11, s.size() - 15, shallow);
    EXPECT_EQ(shallow.width, 320);
    EXPECT_EQ(shallow.duration, 7);
    EXPECT_EQ(shallow.height, 240);
    Data d = Script({Number("width", 320), nested(100000, Number("duration", 7)), Number("height", 240)});
    kvx::ReadFlvScript(d.data() + 11, d.size() - 15, deep);
    EXPECT_TRUE(deep.metadata_found);
    EXPECT_EQ(deep.width, 320);
    EXPECT_EQ(deep.duration, 0);
    EXPECT_EQ(deep.height, 0);

    // The encoder's length reaches into the next tag, whose bytes would read
    // as text: the value is dropped and the next tag is still parsed.
    Data cut = Script({Number("duration", 5), Name("encoder")});
    cut.erase(cut.end() - 7, cut.end());  // the end marker and the PreviousTagSize
    cut.insert(cut.end(), {2, 0, 40});
    const uint32_t size = static_cast<uint32_t>(cut.size() - 11);
    cut[1] = 0, cut[2] = static_cast<uint8_t>(size >> 8), cut[3] = static_cast<uint8_t>(size);
    cut = Bytes().Append(cut).U32BE(size + 11).data;
    FileInfo fi = AnalyzeBytes(Flv({cut, Tag(9, 0, SorensonPicture(5)), Tag(8, 0, Mp3Audio())}));
    EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]), "320x240 [Sorenson H.263] 0.000kbps 0.000fps");
    EXPECT_STREQ(fi.writing_app, "");
    EXPECT_EQ(fi.playtime, 5);
}

TEST(FlvForcedPlayTime, FromTheTagTimeStamps) {
    const Data video = SorensonPicture(3);
    // 61.44 s between the first and the last tag, without a duration.
    FileInfo fi = AnalyzeBytes(Flv({Script({Number("width", 176)}), Tag(9, 0, video), Tag(9, 40, video),
                                    Tag(9, 61440, video)}),
                               OPT_FLV_FORCE_PLAYTIME);
    EXPECT_NEAR(fi.playtime, 61.44, 1e-9);
    ASSERT_EQ(fi.extra_count, 2);
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[0]), "再生時間算出オプションが有効です");
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[1]), "音声パケットが見つかりません");

    // A duration in the metadata wins; the option then does nothing.
    fi = AnalyzeBytes(Flv({Script({Number("duration", 3)}), Tag(9, 0, video), Tag(9, 61440, video)}),
                      OPT_FLV_FORCE_PLAYTIME);
    EXPECT_EQ(fi.playtime, 3);
    EXPECT_EQ(fi.extra_count, 1);

    // The time stamp's extension byte holds its top eight bits.
    fi = AnalyzeBytes(Flv({Tag(9, 1000, video), Tag(9, 0x01000000 + 1000, video)}), OPT_FLV_FORCE_PLAYTIME);
    EXPECT_NEAR(fi.playtime, 16777.216, 1e-9);

    // The walk stops cleanly at a cut tag, at a size past the file, at bytes
    // that are no tag header and at a PreviousTagSize reaching back before
    // the first tag; the last whole tag gives the time.
    const Data head = Flv({Tag(9, 0, video), Tag(8, 2000, {0x2F}), Tag(9, 4000, video)});
    Data cut = Bytes().Append(head).Append(Tag(9, 9000, video)).data;
    cut.resize(cut.size() - 10);
    Data past = Bytes().Append(head).Raw({9, 0x7F, 0xFF, 0xFF, 0, 0x23, 0x28, 0, 0, 0, 0}).data;
    Data junk = Bytes().Append(head).Append(Tag(0x41, 9000, video)).Append(Tag(9, 12000, video)).data;
    Data back = Bytes().Append(head).Append(Tag(9, 9000, video)).data;
    back[head.size() - 3] = 0xFF;  // the PreviousTagSize before the 9 s tag: 16 MiB back
    for (const Data& file : {cut, past, junk, back}) {
        fi = AnalyzeBytes(file, OPT_FLV_FORCE_PLAYTIME);
        EXPECT_NEAR(fi.playtime, 4, 1e-9);
    }
}

// A file of 1 GiB with a tag header every 256 KiB and holes between them:
// the walk reads the first MiB, one block after it, and then 15 bytes a tag,
// never a payload.
TEST(FlvForcedPlayTime, OneGibibyteWalkReadsOnlyTagHeaders) {
    TempDir dir;
    const std::string path = dir.File("big.flv");
    constexpr uint64_t kStride = 256 << 10;
    constexpr uint64_t kTags = (uint64_t{1} << 30) / kStride;
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const Data header = Flv({});
    ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
    for (uint64_t i = 0; i < kTags; ++i) {
        // PreviousTagSize, then the header of a video tag that reaches the next one.
        Data h = Bytes().U32BE(i == 0 ? 0 : static_cast<uint32_t>(kStride - 4))
                     .Append(TagHeader(9, kStride - 15, static_cast<uint32_t>(i * 40)).data)
                     .Raw({0x22})
                     .data;
        ASSERT_EQ(::pwrite(fd, h.data(), h.size(), static_cast<off_t>(9 + i * kStride)), static_cast<ssize_t>(h.size()));
    }
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(9 + kTags * kStride + 4)), 0);
    ::close(fd);

    uint64_t bytes_read = 0;
    const FileInfo fi = ParseForced(path, &bytes_read);
    EXPECT_NEAR(fi.playtime, (kTags - 1) * 0.04, 1e-9);
    EXPECT_LT(bytes_read, fi.filesize / 100);
    EXPECT_LE(bytes_read, (1u << 20) + (64u << 10) + 15 * kTags);
}

// 64 MiB of empty tags, their headers across every block boundary of the
// walk's window: each header counts, and the file is read once, in blocks.
TEST(FlvForcedPlayTime, SixtyFourMebibytesOfEmptyTags) {
    TempDir dir;
    const std::string path = dir.File("empty.flv");
    constexpr uint64_t kTags = (uint64_t{64} << 20) / 15;
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const Data header = Flv({});
    ASSERT_EQ(::write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
    const Data tag = Tag(9, 0, {});
    ASSERT_EQ(tag.size(), 15u);
    Data block(15 << 16);
    for (uint64_t i = 0; i < kTags;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(1 << 16, kTags - i));
        for (size_t k = 0; k < n; ++k, ++i) {
            uint8_t* t = block.data() + 15 * k;
            std::memcpy(t, tag.data(), 15);
            const uint32_t stamp = static_cast<uint32_t>(i * 40);  // and its extension byte
            t[4] = static_cast<uint8_t>(stamp >> 16), t[5] = static_cast<uint8_t>(stamp >> 8);
            t[6] = static_cast<uint8_t>(stamp), t[7] = static_cast<uint8_t>(stamp >> 24);
        }
        ASSERT_EQ(::write(fd, block.data(), 15 * n), static_cast<ssize_t>(15 * n));
    }
    ::close(fd);

    uint64_t bytes_read = 0;
    const FileInfo fi = ParseForced(path, &bytes_read);
    EXPECT_NEAR(fi.playtime, (kTags - 1) * 0.04, 1e-6);
    EXPECT_GE(bytes_read, fi.filesize - 4);
    EXPECT_LE(bytes_read, fi.filesize + (64u << 10));
}
