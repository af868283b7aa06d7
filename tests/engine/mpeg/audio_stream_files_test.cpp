// SPDX-License-Identifier: MIT
// Bare E-AC-3, ADTS and LOAS files built frame by frame: the access units of
// E-AC-3 with dependent substreams, frames counted or, past the walk, taken
// at the walked frames' size, the tags and other bytes around the frames, and
// a LOAS file without a configuration.
#include <gtest/gtest.h>

#include "media_builders.h"
#include "test_support.h"

using kvxtest::Bytes;
using Data = std::vector<uint8_t>;

namespace {

// An ADTS frame of `size` bytes: LC, 48 kHz, stereo, no CRC.
Data AdtsFrame(int size) {
    return Bytes().Raw({0xFF, 0xF1, 0x4C, static_cast<uint8_t>(0x80 | size >> 11), static_cast<uint8_t>(size >> 3 & 0xFF),
                        static_cast<uint8_t>((size & 7) << 5 | 0x1F), 0xFC})
        .Zeros(static_cast<size_t>(size - 7))
        .data;
}

Data Repeat(const Data& unit, int times) {
    Data out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// An E-AC-3 frame of `words` 16-bit words in all.
Data Eac3(const kvxtest::Eac3Fields& e) {
    Data frame = kvxtest::Eac3Frame(e);
    frame.resize(static_cast<size_t>(e.frmsiz + 1) * 2, 0);
    return frame;
}

std::string Report(const Data& bytes, const char* name) { return kvxtest::Report(kvxtest::AnalyzeBytes(bytes, name)); }

}  // namespace

TEST(AudioStreamFiles, Adts) {
    struct Case {
        const char* what;
        Data bytes;
        const char* report;
    } cases[] = {
        // 300 frames of 1,024 samples at 48 kHz: 6.4 s.
        {"counted", Repeat(AdtsFrame(200), 300),
         "[MPEG4-AAC AAC_LC] 48000Hz stereo(L,R) 75.000kbps 200Byte\r\n[AAC(ADTS)] 60,000Byte 0:00:06.400(6.4000sec)\r\n"},
        // 2,000 frames of 300 bytes: past the walk, timed at the walked frames' size.
        {"beyond the walk", Repeat(AdtsFrame(300), 2000),
         "[MPEG4-AAC AAC_LC] 48000Hz stereo(L,R) 112.500kbps 300Byte\r\n[AAC(ADTS)] 600,000Byte 0:00:42.666(42.6667sec)\r\n"},
        // The tags around the frames, and bytes before the first, as MPEG audio files list them.
        {"tags", Bytes().Append(kvxtest::Id3v2Tag(300)).Raw({1, 2, 3}).Append(Repeat(AdtsFrame(200), 30)).Append(kvxtest::Id3v1Tag()).data,
         "[MPEG4-AAC AAC_LC] 48000Hz stereo(L,R) 75.000kbps 200Byte\r\nID3v2(300Byte),ID3v1,他のtag(3Byte)\r\n"
         "[AAC(ADTS)] 6,431Byte 0:00:00.640(0.6400sec)\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Report(c.bytes, "f.aac"), c.report) << c.what;
}

TEST(AudioStreamFiles, Loas) {
    // LOAS frames of 100 bytes whose first reuses a configuration: the line
    // comes from the second, which carries LC at 48 kHz stereo.
    auto frame = [](bool config) {
        kvxtest::BitWriter w;
        w.Put(0x2B7, 11).Put(97, 13).Put(config ? 0 : 1, 1);
        if (config) {
            w.Put(0, 1).Put(1, 1).Put(0, 6).Put(0, 4).Put(0, 3);     // version 0, one program and layer
            w.Put(2, 5).Put(3, 4).Put(2, 4).Put(0, 3);               // AudioSpecificConfig
            w.Put(0, 3).Put(0xFF, 8).Put(0, 1).Put(0, 1);
        }
        return w.Bytes(100);
    };
    Data bytes = Bytes().Append(frame(false)).Append(frame(true)).Append(Repeat(frame(false), 98)).data;
    EXPECT_EQ(Report(bytes, "f.loas"),
              "[LATM AAC LC] 48000Hz stereo(L,R) 37.500kbps 100Byte\r\n[AAC(LOAS)] 10,000Byte 0:00:02.133(2.1333sec)\r\n");
    // Frames that never carry a configuration: no line.
    EXPECT_EQ(Report(Repeat(frame(false), 20), "f.loas"), "[AAC(LOAS)] 2,000Byte 0:00:00.000(0.0000sec)[118:0.0.0]\r\n");
}

TEST(AudioStreamFiles, Eac3AccessUnits) {
    // 7.1: an independent 5.1 frame and a dependent one per unit, 100 units
    // of 1,536 samples at 48 kHz (3.2 s); the line's rate is the independent
    // frame's, as in the other containers.
    const Data unit = Bytes().Append(Eac3({.frmsiz = 383})).Append(Eac3({.strmtyp = 1, .frmsiz = 255, .acmod = 2, .lfe = 0})).data;
    EXPECT_EQ(Report(Repeat(unit, 100), "f.ec3"),
              "DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 192kbps\r\n 128,000Byte 0:00:03.200(3.2000sec)\r\n");
    // Frames of one block each (256 samples): 40 frames, 0.213 s.
    EXPECT_EQ(Report(Repeat(Eac3({.frmsiz = 99, .numblkscod = 0, .acmod = 2, .lfe = 0}), 40), "f.ec3"),
              "DD+ 48000Hz [2Ch(2/0) L+R CM] 300kbps\r\n 8,000Byte 0:00:00.213(0.2133sec)\r\n");
}
