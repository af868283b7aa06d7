// SPDX-License-Identifier: MIT
// ASF files built object by object: codec names, the bit-rate and frame-rate
// rules with and without extended stream properties, protection labels, and
// the read size the parser takes and gives back.
#include "mp4_avi_flv_asf/asf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "mediafile.h"
#include "test_support.h"

using kvxtest::Bytes;
using kvxtest::TempDir;
using Data = std::vector<uint8_t>;

namespace {

// A GUID from its text form: the first three fields little-endian.
Data Guid(const char* text) {
    // Reads the 8-4-4-4-12 hex text and writes the first three fields little-endian and the last
    // eight bytes in text order. "75B22630-668E-..." therefore begins 30 26 B2 75 8E 66.
    unsigned a, b, c, d[8];
    std::sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                &d[6], &d[7]);
    Bytes g;
    g.U32LE(a).U16LE(b).U16LE(c);
    for (unsigned x : d) g.Raw({static_cast<int>(x)});
    return g.data;
}

const char* const kHeader = "75B22630-668E-11CF-A6D9-00AA0062CE6C";
const char* const kData = "75B22636-668E-11CF-A6D9-00AA0062CE6C";

// Each object is a GUID followed by a 64-bit little-endian size that counts these 24 header bytes
// plus the body. The size is written as a 32-bit value with a zero upper half; an empty body gives
// 24.
Data Object(const char* guid, const Data& body) {
    return Bytes().Append(Guid(guid)).U32LE(static_cast<uint32_t>(body.size() + 24)).U32LE(0).Append(body).data;
}

// The header object holds the child count and reserved bytes 1 and 2, then the children in the
// order given. The data object adds 250 bytes. A file totals 30 + children + 250 bytes: in the
// last case, 104 for kFile plus 32 for its object gives the report's 416.
Data Asf(std::initializer_list<Data> objects) {
    Bytes body;
    body.U32LE(static_cast<uint32_t>(objects.size())).Raw({1, 2});
    for (const Data& o : objects) body.Append(o);
    Bytes data;
    data.Zeros(16).U32LE(1).U32LE(0).Raw({1, 1}).Zeros(200);
    return Bytes().Append(Object(kHeader, body.data)).Append(Object(kData, data.data)).data;
}

// Play duration in 100-ns units, preroll in ms.
Data FileProperties(uint64_t duration, uint64_t preroll, uint32_t max_bitrate) {
    // After the file id, 24 zero bytes fill size, date and packet count. Next come the play
    // duration, a zero send duration, the preroll, flags, 3200-byte packet limits and the maximum
    // bit rate.
    Bytes b;
    b.Zeros(16 + 24).U32LE(static_cast<uint32_t>(duration)).U32LE(static_cast<uint32_t>(duration >> 32)).Zeros(8);
    b.U32LE(static_cast<uint32_t>(preroll)).U32LE(0).U32LE(2).U32LE(3200).U32LE(3200).U32LE(max_bitrate);
    return Object("8CABDCA1-A947-11CF-8EE4-00C00C205365", b.data);
}

// The stream number goes in the 16-bit flags field after the type and error-correction GUIDs, a
// zero time offset and the two data lengths.
Data StreamProperties(const char* type, int number, const Data& specific) {
    Bytes b;
    b.Append(Guid(type)).Append(Guid("20FB5700-5B55-11CF-A8FD-00805F5C442B")).Zeros(8);
    b.U32LE(static_cast<uint32_t>(specific.size())).U32LE(0).U16LE(number).U32LE(0).Append(specific);
    return Object("B7DC0791-A9B7-11CF-8EE6-00C00C205365", b.data);
}

// A 40-byte bitmap header follows width, height, a flag byte and its own size. fourcc must have
// four characters for that size to hold.
Data Video(int number, int width, int height, int bits, const std::string& fourcc) {
    Bytes b;
    b.U32LE(width).U32LE(height).Raw({2}).U16LE(40);
    b.U32LE(40).U32LE(width).U32LE(height).U16LE(1).U16LE(bits).Text(fourcc).Zeros(20);
    return StreamProperties("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B", number, b.data);
}

// avg_bytes sets the reported rate: 8000 bytes per second prints 64.000kbps and 4000 prints
// 32.000kbps.
Data Audio(int number, int tag, int channels, uint32_t rate, uint32_t avg_bytes, int bits) {
    Bytes b;
    b.U16LE(tag).U16LE(channels).U32LE(rate).U32LE(avg_bytes).U16LE(channels * bits / 8).U16LE(bits).U16LE(0);
    return StreamProperties("F8699E40-5B4D-11CF-A8FD-00805F5C442B", number, b.data);
}

// The length is in 16-bit units and counts the terminator; each byte is widened to one unit, so
// only ASCII comes out as written.
Bytes& Wide(Bytes& b, const std::string& text) {
    b.U16LE(static_cast<uint32_t>(text.size() + 1));
    for (char c : text) b.U16LE(static_cast<uint8_t>(c));
    return b.U16LE(0);
}

struct CodecEntry {
    int type;  // 1 video, 2 audio
    std::string name, description;
};

// The reports show the rules applied to these entries. Trailing spaces of a name are dropped, a
// video description joins the name in one bracket, and an audio description gets its own bracket
// at the end of the line.
Data CodecList(std::initializer_list<CodecEntry> entries) {
    Bytes b;
    b.Append(Guid("86D15241-311D-11D0-A3A4-00A0C90348F6")).U32LE(static_cast<uint32_t>(entries.size()));
    for (const CodecEntry& e : entries) {
        b.U16LE(e.type);
        Wide(Wide(b, e.name), e.description).U16LE(2).Raw({0x61, 0x01});
    }
    return Object("86D15240-311D-11D0-A3A4-00A0C90348F6", b.data);
}

// Average time per frame in 100-ns units.
Data ExtendedStream(int number, uint32_t bitrate, uint32_t per_frame) {
    // per_frame is 64-bit, in 100-ns units. 400000 is 40 ms, reported as 25.000fps; 333667 gives
    // 10000000 / 333667 = 29.970fps.
    Bytes b;
    b.Zeros(16).U32LE(bitrate).U32LE(3000).U32LE(3000).U32LE(bitrate).U32LE(3000).U32LE(3000).U32LE(0).U32LE(2);
    b.U16LE(number).U16LE(0).U32LE(per_frame).U32LE(0).U16LE(0).U16LE(0);
    return Object("14E6A5CB-C672-4332-8399-A96952065B5A", b.data);
}

// The header extension that holds the extended stream properties.
Data HeaderExtension(std::initializer_list<Data> objects) {
    Bytes inner;
    for (const Data& o : objects) inner.Append(o);
    Bytes b;
    b.Append(Guid("ABD3D211-A9BA-11CF-8EE6-00C00C205365")).U16LE(6).U32LE(static_cast<uint32_t>(inner.size()));
    return Object("5FBF03B5-A92E-11CF-8EE3-00C00C205365", b.Append(inner.data).data);
}

// The protection type's length counts its terminating zero, and the type appears in the label as
// "Windows Media(DRM)".
Data ContentEncryption(const std::string& type) {
    Bytes b;
    b.U32LE(4).Text("seKr").U32LE(static_cast<uint32_t>(type.size() + 1)).Text(type).Zeros(1);
    b.U32LE(2).Text("id").U32LE(0);
    return Object("2211B3FB-BD23-11D2-B4B7-00A0C955FC6E", b.data);
}

// Padding(11 << 20) pushes whatever follows it past 11 MiB into the file.
Data Padding(size_t n) { return Object("D2D0A440-E307-11D2-97F0-00A0C95EA850", Bytes().U16LE(0).Zeros(n).data); }

std::string Write(const TempDir& dir, const Data& data) {
    kvxtest::WriteFile(dir.File("f.wmv"), data);
    return dir.File("f.wmv");
}

// 130000000 × 100 ns is 13 s; less the 3000 ms preroll, that gives the 10 s in every report. With
// no extended bit rate the video falls back on the 600000 maximum: 600.000kbps alone, or
// 536.000kbps beside 64 kbps of audio.
const Data kFile = FileProperties(130000000, 3000, 600000);  // 10 s of play

}  // namespace

TEST(Asf, Reports) {
    const struct {
        const char* what;
        Data file;
        const char* report;
    } cases[] = {
        {"codec list names; the extended entry of the audio stream is taken out by its bit rate",
         Asf({kFile, Video(1, 640, 480, 24, "WMV3"), Audio(2, 0x161, 2, 44100, 8000, 16),
              CodecList({{1, "Windows Media Video 9  ", ""}, {2, "Windows Media Audio 9.2", "64 kbps, 44 kHz, stereo"}}),
              HeaderExtension({ExtendedStream(1, 500000, 400000), ExtendedStream(2, 64000, 0)})}),
         "[Windows Media Video 9] 640x480 24bit WMV3 25.000fps 500.000kbps\r\n"
         "[Windows Media Audio 9.2] 44100Hz 2ch 64.000kbps 16bit [64 kbps, 44 kHz, stereo]\r\n"
         "[Windows Media] 1,041Byte 0:00:10.000(10.0000sec)\r\n"},
        {"an audio entry of another bit rate before the first video stream is taken out too",
         Asf({kFile, Audio(1, 0x161, 1, 22050, 4000, 16), Video(2, 320, 240, 12, "WMV2"),
              CodecList({{1, "Windows Media Video 8", "WMV2 video"}}),
              HeaderExtension({ExtendedStream(1, 33000, 0), ExtendedStream(2, 250000, 333667)})}),
         "[Windows Media Video 8 WMV2 video] 320x240 12bit WMV2 29.970fps 250.000kbps\r\n"
         "[Windows Media Audio Series] 22050Hz 1ch 32.000kbps 16bit\r\n"
         "[Windows Media] 951Byte 0:00:10.000(10.0000sec)\r\n"},
        {"without extended stream properties or codec list",
         Asf({kFile, Video(1, 176, 144, 24, "WMV2"), Audio(2, 0x161, 2, 44100, 8000, 16)}),
         "[Windows Media Video 8] 176x144 24bit WMV2 0.000fps 536.000kbps\r\n"
         "[Windows Media Audio Series] 44100Hz 2ch 64.000kbps 16bit\r\n"
         "[Windows Media] 609Byte 0:00:10.000(10.0000sec)\r\n"},
        {"a description that begins with a space is left out",
         Asf({kFile, Video(1, 176, 144, 24, "WMV1"), CodecList({{1, "Windows Media Video 7", " x"}})}),
         "[Windows Media Video 7] 176x144 24bit WMV1 0.000fps 600.000kbps\r\n"
         "[Windows Media] 617Byte 0:00:10.000(10.0000sec)\r\n"},
        {"DRM", Asf({kFile, Audio(1, 0x161, 2, 44100, 8000, 16), ContentEncryption("DRM")}),
         "[Windows Media Audio Series] 44100Hz 2ch 64.000kbps 16bit\r\n"
         "[Windows Media(DRM)] 530Byte 0:00:10.000(10.0000sec)\r\n"},
        // 15 characters of protection type fill the label: its "]" is cut.
        {"a protection type of more than 15 characters",
         Asf({kFile, ContentEncryption("Protected by a very long scheme")}),
         "[Windows Media(Protected by a ) 462Byte 0:00:10.000(10.0000sec)[20:0.0.0]\r\n"},
        {"extended content encryption alone",
         Asf({kFile, Object("298AE614-2622-4C17-B935-DAE07EE9289C", Bytes().U32LE(4).Text("<WR>").data)}),
         "[Windows Media(DRM)] 416Byte 0:00:10.000(10.0000sec)[20:0.0.0]\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        FileInfo fi = kvxtest::Analyze(Write(dir, c.file));
        // The type is set even when no stream is found, as in the two protection-only cases.
        EXPECT_EQ(fi.filetype, FILETYPE_WMV) << c.what;
        EXPECT_EQ(kvxtest::Report(fi), c.report) << c.what;
    }
}

// The read size: at least 10 MiB, at most the file; the head is read only as
// far as the header objects reach, and objects beyond the read size are not
// seen.
TEST(Asf, ReadSize) {
    TempDir dir;
    const std::string path = dir.File("big.wmv");
    // A header whose stream properties follow 11 MiB of description, in a
    // 16 MiB file whose rest is a hole.
    const Data far = Asf({kFile, Padding(11 << 20), Video(1, 176, 144, 24, "WMV3")});
    kvxtest::WriteFile(path, far);
    // The extension past the written 11 MiB reads back as zeros.
    ASSERT_EQ(::truncate(path.c_str(), 16 << 20), 0);
    const Data near = Asf({kFile, Video(1, 176, 144, 24, "WMV3")});
    const std::string small = Write(dir, near);
    // A given size of 0 yields 10 MiB, or the whole file when it is smaller. Other requests are
    // raised to 10 MiB and capped at the file size: 5 MiB becomes 10 MiB and 20 MiB becomes 16
    // MiB. Only reads reaching past 11 MiB find the video.
    const struct {
        std::string path;
        uint32_t given, used;
        int video_count;
    } cases[] = {
        {small, 0, static_cast<uint32_t>(near.size()), 1},
        {path, 0, 10485760, 0},
        {path, 5 << 20, 10485760, 0},
        {path, 12 << 20, 12 << 20, 1},
        {path, 20 << 20, 16 << 20, 1},
    };
    for (const auto& c : cases) {
        FileInfo fi = kvxtest::Analyze(c.path, 0, c.given);
        EXPECT_EQ(fi.max_read_size, c.used) << c.given;
        EXPECT_EQ(fi.video_count, c.video_count) << c.given;
    }

    // With the header in its first KiB, a large file is read little.
    kvxtest::WriteFile(path, near);
    ASSERT_EQ(::truncate(path.c_str(), 16 << 20), 0);
    // ParseAsf is called directly so that the thread's byte counter spans this parse alone.
    FileInfo fi = kvxtest::Record(path);
    const uint64_t before = kvx::ThreadBytesRead();
    EXPECT_EQ(kvx::ParseAsf(&fi), 0);
    // max_read_size is only a cap: this parse reads at most 64 KiB even though the limit stays at
    // 10 MiB.
    EXPECT_LE(kvx::ThreadBytesRead() - before, 64u << 10);
    EXPECT_EQ(fi.video_count, 1);
    EXPECT_EQ(fi.max_read_size, 10485760u);
}
