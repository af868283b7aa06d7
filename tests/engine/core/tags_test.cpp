// SPDX-License-Identifier: MIT
// Tag measurement at the start and end of audio files.
#include <gtest/gtest.h>

#include "tags.h"
#include "media_builders.h"
#include "test_support.h"

using namespace kvx;
using kvxtest::Bytes;

namespace {

// Writes the bytes to a temporary file, measures its tags through an opened handle and closes it
// before the directory goes away; a nonzero status fails the calling test.
TagSizes Measure(const std::vector<uint8_t>& data) {
    kvxtest::TempDir dir;
    std::string path = dir.File("t.mp3");
    kvxtest::WriteFile(path, data);
    MediaFile f;
    EXPECT_EQ(OpenMediaFile(f, kvxtest::Wide(path)), 0);
    TagSizes tags;
    EXPECT_EQ(osd_gettagsize(f, tags), 0);
    CloseMediaFile(f);
    return tags;
}

}  // namespace

TEST(Tags, ChainedId3v2AtTheStart) {
    TagSizes t = Measure(Bytes().Append(kvxtest::Id3v2Tag(1000)).Append(kvxtest::Id3v2Tag(2000)).Fill(500, 0xAA).data);
    // Chained tags add up: 1000 plus 2000 gives 3000.
    EXPECT_EQ(t.id3v2, 3000);
    EXPECT_EQ(t.id3v1 + t.lyrics3 + t.apetagex + t.ape, 0);
    EXPECT_EQ(Measure(kvxtest::Id3v2Tag(300)).id3v2, 300);  // a file that is only a tag
    std::vector<uint8_t> two = Bytes().Append(kvxtest::Id3v2Tag(20)).Append(kvxtest::Id3v2Tag(30)).data;
    EXPECT_EQ(gettagsize_id3v2(two.data(), two.size()), 50u);
    // Nine bytes, one short of the ten-byte ID3v2 header, measure as no tag.
    EXPECT_EQ(gettagsize_id3v2(two.data(), 9), 0u);
}

TEST(Tags, TailTags) {
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;
        // These are the expected sizes in bytes. In the Lyrics3 case, 11 bytes of LYRICSBEGIN and
        // 89 of text make the stated 100, and six size digits plus the nine of LYRICS200 bring it
        // to 115.
        int id3v1, lyrics3, apetagex, ape;
    } cases[] = {
        {"ID3v1 only", kvxtest::Id3v1Tag(), 128, 0, 0, 0},
        {"APE footer then ID3v1", Bytes().Append(kvxtest::ApeFooter()).Append(kvxtest::Id3v1Tag()).data, 128, 0, 32, 0},
        {"APE footer at the very end", kvxtest::ApeFooter(), 0, 0, 32, 0},
        {"Lyrics3 of 100 then ID3v1",
         Bytes().Text("LYRICSBEGIN").Fill(89, 'x').Text("000100LYRICS200").Append(kvxtest::Id3v1Tag()).data, 128, 115, 0, 0},
        {"APE header, footer, ID3v1",
         Bytes().Text("APETAGEX").Zeros(24).Append(kvxtest::ApeFooter()).Append(kvxtest::Id3v1Tag()).data, 128, 0, 32, 32},
    };
    for (const Case& c : cases) {
        // 4000 filler bytes keep the tail far from the file's start, so only the scan back from
        // the end can find the tags.
        TagSizes t = Measure(Bytes().Fill(4000, 0x55).Append(c.tail).data);
        EXPECT_EQ(t.id3v1, c.id3v1) << c.name;
        EXPECT_EQ(t.lyrics3, c.lyrics3) << c.name;
        EXPECT_EQ(t.apetagex, c.apetagex) << c.name;
        EXPECT_EQ(t.ape, c.ape) << c.name;
    }
}

TEST(Tags, HostileSizesStayInsideTheBlock) {
    // A small file: the ID3v1 test would look before the block start.
    EXPECT_EQ(Measure(Bytes().Text("TAG").Zeros(20).data).id3v1, 0);
    // A Lyrics3 size field of non-digits, huge or negative, moves no read out.
    for (const char* size : {"99999\xff", "\x01\x01\x01\x01\x01\x01", "zzzzzz", "999999"}) {
        // Each size field stands just before LYRICS200, where a valid one would be; the ID3v1 tag
        // after it must still measure 128, with no APE tag found.
        TagSizes t = Measure(Bytes().Fill(100, 1).Text(size).Text("LYRICS200").Append(kvxtest::Id3v1Tag()).data);
        EXPECT_EQ(t.id3v1, 128) << size;
        EXPECT_EQ(t.apetagex, 0) << size;
    }
}
