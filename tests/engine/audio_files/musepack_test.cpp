// Musepack stream version 7 files built byte by byte: sampling rates,
// stereo modes and the samples of the last frame.
#include <gtest/gtest.h>

#include "audio_builders.h"
#include "test_support.h"

TEST(Musepack, RatesAndStereoModes) {
    struct Case {
        uint32_t flags;
        const char* line;
        double playtime;
    } cases[] = {
        {0u << 16, "MusePack SV7.1 44100Hz Stereo 61.031kbps", 2.6253},
        {1u << 16, "MusePack SV7.1 48000Hz Stereo 66.428kbps", 2.4120},
        {2u << 16 | 1u << 31, "MusePack SV7.1 37800Hz Stereo/I 52.312kbps", 3.0629},
        {3u << 16 | 1u << 30, "MusePack SV7.1 32000Hz Stereo/MS 44.285kbps", 3.6180},
        {1u << 31 | 1u << 30, "MusePack SV7.1 44100Hz Stereo/MS 61.031kbps", 2.6253},  // mid/side wins
    };
    for (const Case& c : cases) {
        kvxtest::MusepackFields m;
        m.flags = c.flags;
        FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Musepack(m), "f.mpc");
        EXPECT_EQ(fi.filetype, FILETYPE_MUSEPACK);
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), c.line) << std::hex << c.flags;
        EXPECT_NEAR(fi.playtime, c.playtime, 0.0001) << std::hex << c.flags;
    }
}

TEST(Musepack, VersionDigitsAndTags) {
    kvxtest::MusepackFields m;
    m.version = 0x27;
    kvxtest::Bytes file;
    file.Append(kvxtest::Musepack(m)).Append(kvxtest::EmptyApeTag());
    EXPECT_EQ(kvxtest::ReportOf(file.data, "f.mpc"),
              "MusePack SV7.2 44100Hz Stereo 61.226kbps\r\nAPETAG\r\n 20,092Byte 0:00:02.625(2.6253sec)\r\n");
}
