// SPDX-License-Identifier: MIT
// Monkey's Audio files built byte by byte: the new and the old header
// layouts, compression levels, frame sizes of the old versions, and tags.
#include <gtest/gtest.h>

#include "audio_builders.h"
#include "media_builders.h"
#include "test_support.h"

using kvxtest::Bytes;
using kvxtest::MonkeyFields;

// Default fields give a three-frame file of 2,132 bytes lasting 3.3663 s. At 44100 Hz, two
// channels and 16 bits that is about 593,813 wave bytes, reported as 0.566MB. The ratio 2,132 /
// 593,813 rounds to 0.36%, and 2,132 × 8 / 3.3663 gives 5.066 kbps.
TEST(Monkey, NewHeaderWithItsStoredWaveHeader) {
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Monkey({}), "f.ape");
    EXPECT_EQ(fi.filetype, FILETYPE_MONKEY);
    EXPECT_EQ(kvxtest::Report(fi),
              "Monkey's Audio 44100Hz 2Ch 5.066kbps 16bit [Ver 3.990 3f 0.36% normal RIFF wave:0.566MB]\r\n"
              " 2,132Byte 0:00:03.366(3.3663sec)\r\n");

    // Without the stored header the wave size comes from the samples.
    MonkeyFields bare;
    // Dropping the stored header shrinks the file, so kbps and ratio fall. The RIFF word is left
    // empty, which leaves the two spaces before wave.
    bare.riff = false;
    fi = kvxtest::AnalyzeBytes(kvxtest::Monkey(bare), "f.ape");
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]),
              "Monkey's Audio 44100Hz 2Ch 4.962kbps 16bit [Ver 3.990 3f 0.35% normal  wave:0.566MB]");
}

// Each case sets the old header's version, compression level and flags. The level sets the mode
// word, and 1500 has no name. Flags 8 and 1 turn the 16-bit default into 24 and 8 bits. The play
// time still counts three frames, so it changes with version and level: 0.4406 s is about 19,430
// samples, while 3.3663 s is about 148,454.
TEST(Monkey, OldHeadersByVersionLevelAndFlags) {
    struct Case {
        int version, level, flags;
        const char* line;
        double playtime;
    } cases[] = {
        {3950, 3000, 8, "Monkey's Audio 44100Hz 2Ch 1.240kbps 24bit [Ver 3.950 3f 0.06% high RIFF wave:3.381MB]", 13.3974},
        {3900, 1000, 0, "Monkey's Audio 44100Hz 2Ch 4.934kbps 16bit [Ver 3.900 3f 0.35% fast RIFF wave:0.566MB]", 3.3663},
        {3800, 4000, 1, "Monkey's Audio 44100Hz 2Ch 4.934kbps 8bit [Ver 3.800 3f 0.70% extra high RIFF wave:0.283MB]", 3.3663},
        {3800, 3000, 0, "Monkey's Audio 44100Hz 2Ch 37.691kbps 16bit [Ver 3.800 3f 2.67% high RIFF wave:0.074MB]", 0.4406},
        {3700, 5000, 0, "Monkey's Audio 44100Hz 2Ch 37.691kbps 16bit [Ver 3.700 3f 2.67% insane RIFF wave:0.074MB]", 0.4406},
        {3700, 1500, 0, "Monkey's Audio 44100Hz 2Ch 37.691kbps 16bit [Ver 3.700 3f 2.67% undefined RIFF wave:0.074MB]", 0.4406},
    };
    for (const Case& c : cases) {
        MonkeyFields m;
        m.version = c.version;
        m.level = c.level;
        m.flags = c.flags;
        FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Monkey(m), "f.ape");
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), c.line) << c.version;
        // The table's play times are rounded to four places, hence the tolerance.
        EXPECT_NEAR(fi.playtime, c.playtime, 0.0001) << c.version;
    }
}

// The 4,096-byte ID3v2 tag and the trailing empty APE tag leave the play time at 3.3663 s. Kbps
// and ratio count the whole 6,292 bytes: 6,292 × 8 / 3.3663 is about 14.952 kbps, and 6,292 /
// 593,813 is about 1.06%.
TEST(Monkey, TagsAroundTheAudio) {
    Bytes file;
    file.Append(kvxtest::Id3v2Tag(4096)).Append(kvxtest::Monkey({})).Append(kvxtest::EmptyApeTag());
    FileInfo fi = kvxtest::AnalyzeBytes(file.data, "f.ape");
    EXPECT_EQ(kvxtest::Report(fi),
              "Monkey's Audio 44100Hz 2Ch 14.952kbps 16bit [Ver 3.990 3f 1.06% normal RIFF wave:0.566MB]\r\n"
              "ID3v2(4096Byte),APETAG\r\n 6,292Byte 0:00:03.366(3.3663sec)\r\n");
}
