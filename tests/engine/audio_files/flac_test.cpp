// SPDX-License-Identifier: MIT
// FLAC files built byte by byte: the stream information, and the walk over
// the metadata blocks with the extra lines it gives.
#include <gtest/gtest.h>

#include "audio_builders.h"
#include "media_builders.h"
#include "test_support.h"

using kvxtest::ByteVector;
using kvxtest::FlacBlock;

namespace {

enum { kStreamInfo, kPadding, kApplication, kSeekTable, kVorbisComment, kCueSheet, kPicture };

ByteVector StreamInfo(const kvxtest::FlacStreamInfo& s = {}) { return FlacBlock(kStreamInfo, kvxtest::FlacStreamInfoData(s)); }
ByteVector Picture(bool last = false) { return FlacBlock(kPicture, ByteVector(300, 0x33), last); }

}  // namespace

TEST(Flac, CommentWithACuesheetAndAPictureAfterTheTags) {
    kvxtest::Bytes file;
    file.Append(kvxtest::Id3v2Tag(200));
    file.Append(kvxtest::Flac({StreamInfo(), FlacBlock(kVorbisComment, kvxtest::VorbisComment({"TITLE=x", "CUESHEET=FILE"})),
                               Picture(), FlacBlock(kPadding, ByteVector(1000), true)}));
    file.Append(kvxtest::Id3v1Tag());
    FileInfo fi = kvxtest::AnalyzeBytes(file.data, "f.flac");
    EXPECT_EQ(fi.filetype, FILETYPE_FLAC);
    EXPECT_EQ(kvxtest::Report(fi),
              "FLAC 44100Hz 2ch 57.944kbps 16bit\r\n[3 extras]\r\nID3v2(200Byte),ID3v1\r\nVORBISCOMMENT/cuesheet\r\n"
              "PICTURE\r\n 21,729Byte 0:00:03.000(3.0000sec)\r\n");
}

TEST(Flac, CuesheetBlockAndCommentsWithout) {
    ByteVector file = kvxtest::Flac({StreamInfo(), FlacBlock(kVorbisComment, kvxtest::VorbisComment({"TITLE=cuesheet="})),
                                     FlacBlock(kCueSheet, kvxtest::FlacCuesheet(12), true)});
    EXPECT_EQ(kvxtest::Lines(kvxtest::AnalyzeBytes(file, "f.flac").extra_line, 2),
              (std::vector<std::string>{"CUESHEET[12 track(s)]", "VORBISCOMMENT"}));

    // The lower-case key counts as well.
    file = kvxtest::Flac({StreamInfo(), FlacBlock(kVorbisComment, kvxtest::VorbisComment({"cuesheet=FILE"}), true)});
    EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(file, "f.flac").extra_line[0]), "VORBISCOMMENT/cuesheet");
}

TEST(Flac, WalkStepsOverEveryKindOfBlock) {
    // Padding is passed by its zero bytes whatever its length says; a seek
    // table by its length rounded up to whole points; an application block
    // and an unknown block by their lengths.
    ByteVector padding = FlacBlock(kPadding, ByteVector(50));
    padding[3] = 10;
    ByteVector seektable = FlacBlock(kSeekTable, ByteVector(20, 0x44));
    seektable.resize(seektable.size() + 16, 0x44);
    const ByteVector file = kvxtest::Flac({StreamInfo(), padding, seektable, FlacBlock(kApplication, ByteVector(40, 0x55)),
                                           FlacBlock(9, ByteVector(40, 0x66)), Picture(true)});
    FileInfo fi = kvxtest::AnalyzeBytes(file, "f.flac");
    ASSERT_EQ(fi.extra_count, 1);
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[0]), "PICTURE");
}

TEST(Flac, StreamInformationMissingOrCut) {
    // A first block of another type: no audio line, the blocks are still reported.
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Flac({Picture(), StreamInfo()}), "f.flac");
    EXPECT_EQ(kvxtest::Report(fi), "*STREAMINFOが見つかりません\r\nPICTURE\r\n 20,350Byte 0:00:00.000(0.0000sec)\r\n");

    // A block that runs past the end of the file ends the walk.
    ByteVector cut = kvxtest::Flac({StreamInfo(), FlacBlock(kPicture, ByteVector(300, 0x33))}, 0);
    cut.resize(cut.size() - 200);
    fi = kvxtest::AnalyzeBytes(cut, "f.flac");
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[0]), "PICTURE");
    EXPECT_EQ(fi.extra_count, 1);
}

TEST(Flac, StreamInformationFields) {
    kvxtest::FlacStreamInfo s;
    s.rate = 192000;
    s.channels = 8;
    s.bits = 24;
    s.samples = (uint64_t{1} << 32) + 192000;  // 36 bits
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Flac({FlacBlock(kStreamInfo, kvxtest::FlacStreamInfoData(s), true)}), "f.flac");
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "FLAC 192000Hz 8ch 0.007kbps 24bit");
    EXPECT_DOUBLE_EQ(fi.playtime, ((uint64_t{1} << 32) + 192000) / 192000.0);
}
