// SPDX-License-Identifier: MIT
// MPEG program streams, Video CD files and elementary video streams: real
// samples pinned and checked against ffprobe, streams put together byte by
// byte, read sizes and read budgets, and damaged streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <regex>

#include "media_builders.h"
#include "mediafile.h"
#include "mpeg/mpeg_etc.h"
#include "test_support.h"

using kvxtest::Bytes;
using kvxtest::TempDir;

namespace {

struct Pinned {
    const char* sample;
    const char* report;
    const char* aspect;  // ffprobe's sample (MPEG-1) or display (MPEG-2) aspect
};

const Pinned kReports[] = {
    {"mpeg1_system.mpg",
     "176x144 1:1 VBR 25fps interlace \r\nMPEG1-LayerII 44100Hz [CBR Single Channel(mono)] 64.00kbps [208bpf] \r\n"
     "[5 extras]\r\n...fps\r\nMPEG1なので、フィールドオーダーを判別しません\r\nSCR: 0:00:10.142 (10.142sec)\r\n"
     "GOP: 0:00:09.000 (9.000sec)\r\nRATE: 0:00:00.027 (0.027sec)\r\n[MPEG1] 354,304Byte 0:00:10.142(10.1420sec)\r\n",
     "1:1"},
    {"mpeg2_ps_pal_mp2.mpg",
     "352x288 4:3 VBR 25fps Progressive MP@ML\r\nMPEG1-LayerII 48000Hz [CBR Single Channel(mono)] 128.00kbps [384bpf] \r\n"
     "[5 extras]\r\n...fps\r\ndelay -10ms\r\nSCR: 0:00:10.345 (10.345sec)\r\nGOP: 0:00:09.000 (9.000sec)\r\n"
     "RATE: 0:00:00.046 (0.046sec)\r\n[MPEG2] 608,256Byte 0:00:10.345(10.3450sec)\r\n",
     "4:3"},
    {"dvd_ntsc_169_ac3.vob",
     "720x480 16:9 9000kbps 29.97fps 229376Byte interlace MP@ML\r\nAC3 48000Hz [1Ch(1/0) C CM] 128kbps\r\n"
     "[5 extras]\r\n(30000/1001)fps\r\n[T]\r\nSCR: 0:00:12.336 (12.336sec)\r\nGOP: 0:00:11.000 (11.000sec)\r\n"
     "RATE: 0:00:00.975 (0.975sec)\r\n[MPEG2] 1,097,728Byte 0:00:12.336(12.3360sec)\r\n",
     "16:9"},
    {"mpeg2_video_es.m2v",
     "352x240 1:1 VBR 29.97fps Progressive MP@ML\r\n[5 extras]\r\n(30000/1001)fps\r\n"
     "MPEG1なので、フィールドオーダーを判別しません\r\nSCR: 0:00:00.000 (0.000sec)\r\nGOP: 0:00:03.000 (3.000sec)\r\n"
     "RATE: 0:00:00.021 (0.021sec)\r\n[MPEG1-ES] 278,721Byte 0:00:03.000(3.0000sec)\r\n",
     "1:1"},
};

std::string FrameRateText(const std::string& ffprobe_rate) {
    return ffprobe_rate == "25/1" ? "25" : ffprobe_rate == "30000/1001" ? "29.97" : ffprobe_rate;
}

FileInfo Parse(const std::string& path, uint32_t max_read_size = 0, uint64_t end_position = 0, int* result = nullptr,
               uint64_t* bytes_read = nullptr) {
    FileInfo fi = kvxtest::Record(path);
    GetFileFormat(&fi);
    fi.max_read_size = max_read_size;
    fi.end_position = end_position;
    uint64_t before = kvx::ThreadBytesRead();
    int r = kvx::ParseMpegProgramStream(&fi);
    if (bytes_read) *bytes_read = kvx::ThreadBytesRead() - before;
    if (result) *result = r;
    return fi;
}

// A copy of a sample with `zeros` zero bytes appended (a sparse tail).
std::string WithTrailingZeros(const TempDir& dir, const std::string& sample, uint64_t zeros) {
    std::string path = dir.File(sample);
    kvxtest::WriteFile(path, kvxtest::ReadFile(kvxtest::SamplePath(sample)));
    uint64_t size = kvxtest::ReadFile(path).size();
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size + zeros)), 0);
    return path;
}

std::vector<std::string> Extras(const FileInfo& fi) { return kvxtest::Lines(fi.extra_line, fi.extra_count); }

}  // namespace

TEST(ProgramStreamSamples, PinnedReports) {
    for (const Pinned& p : kReports) EXPECT_EQ(kvxtest::Report(kvxtest::Analyze(kvxtest::SamplePath(p.sample))), p.report) << p.sample;
}

TEST(ProgramStreamSamples, AgreeWithFfprobe) {
    for (const Pinned& p : kReports) {
        const kvxtest::ProbeRow& probe = kvxtest::ProbeTable().at(p.sample);
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        std::string video = kvxtest::Utf8(fi.video_line[0]);
        EXPECT_EQ(video.rfind(std::to_string(probe.width) + "x" + std::to_string(probe.height) + " " + p.aspect + " ", 0), 0u)
            << video;
        EXPECT_NE(video.find(" " + FrameRateText(probe.frame_rate) + "fps"), std::string::npos) << video;
        EXPECT_TRUE(probe.sample_aspect == p.aspect || probe.display_aspect == p.aspect) << p.sample;
        if (probe.sample_rate != 0) {
            std::string audio = kvxtest::Utf8(fi.audio_line[0]);
            EXPECT_NE(audio.find(" " + std::to_string(probe.sample_rate) + "Hz "), std::string::npos) << audio;
            bool mono = audio.find("(mono)") != std::string::npos || audio.find("[1Ch") != std::string::npos;
            EXPECT_EQ(mono ? 1 : 2, probe.channels) << audio;
        }
        EXPECT_NEAR(fi.playtime, probe.duration, std::max(0.25, probe.duration * 0.05)) << p.sample;
    }
}

TEST(ProgramStream, DelayOptionsChangeOnlyTheDelayText) {
    const std::string path = kvxtest::SamplePath("mpeg2_ps_pal_mp2.mpg");
    const FileInfo plain = kvxtest::Analyze(path);
    struct Case {
        uint32_t options;
        const char* delay;
    } cases[] = {
        {OPT_DELAY_MS, "delay -10.022222ms"},
        {OPT_DELAY_PTS, "delay -10ms(-902/90)"},
        {OPT_DELAY_SAMPLES, "delay -10ms(-481/48000)"},
        {OPT_DELAY_MS | OPT_DELAY_PTS | OPT_DELAY_SAMPLES, "delay -10.022222ms(-902/90)(-481/48000)"},
    };
    for (const Case& c : cases) {
        FileInfo fi = kvxtest::Analyze(path, c.options);
        EXPECT_EQ(kvxtest::Utf8(fi.extra_line[1]), c.delay);
        std::memcpy(fi.extra_line[1], plain.extra_line[1], sizeof fi.extra_line[1]);
        fi.options = plain.options;
        EXPECT_EQ(std::memcmp(&fi, &plain, sizeof fi), 0) << c.delay;
    }
}

TEST(ProgramStream, ReadSizesAndTrailingZeros) {
    TempDir dir;
    const std::string sample = "mpeg2_ps_pal_mp2.mpg";
    const uint64_t size = kvxtest::ReadFile(kvxtest::SamplePath(sample)).size();
    const FileInfo original = kvxtest::Analyze(kvxtest::SamplePath(sample));

    // A file smaller than 2 MiB: the head is the whole file.
    FileInfo small = Parse(kvxtest::SamplePath(sample));
    EXPECT_EQ(small.max_read_size, size);
    EXPECT_EQ(small.end_position, size);

    // 10 MB of zeros at the end: the tail is read from before them.
    const uint64_t zeros = 10'000'000;
    std::string padded = WithTrailingZeros(dir, sample, zeros);
    int result = -1;
    uint64_t read = 0;
    FileInfo fi = Parse(padded, 0, 0, &result, &read);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fi.max_read_size, 2u << 20);  // 0 comes back as 2 MiB for a larger file
    EXPECT_EQ(fi.end_position, size);
    EXPECT_EQ(kvxtest::Lines(fi.extra_line, fi.extra_count)[2], Extras(original)[2]);  // the same SCR line
    // The zeros are a hole here: counted without reading them, so the head
    // and one block before the hole are all that is read.
    EXPECT_LE(read, fi.max_read_size + (1u << 20));

    // A requested head larger than the file shrinks to the data before the zeros.
    fi = Parse(padded, 50u << 20);
    EXPECT_EQ(fi.max_read_size, size);
    // A smaller request is raised to 2 MiB; a given end position is kept.
    fi = Parse(padded, 1000, size);
    EXPECT_EQ(fi.max_read_size, 2u << 20);
    EXPECT_EQ(fi.end_position, size);

    // Without zeros the last block read for the count serves as the tail and
    // as the end of the head: a file under 2 MiB is read once.
    Parse(kvxtest::SamplePath("dvd_ntsc_169_ac3.vob"), 0, 0, &result, &read);
    EXPECT_EQ(read, kvxtest::ReadFile(kvxtest::SamplePath("dvd_ntsc_169_ac3.vob")).size());
}

TEST(ProgramStream, ErrorCountReplacesTheFormatLines) {
    FileInfo fi = kvxtest::Record(kvxtest::SamplePath("mpeg1_system.mpg"));
    GetFileFormat(&fi);
    fi.end_position = 100'000'000;  // beyond the file: the tail read comes up short
    int result = GetInfo(&fi);
    ASSERT_EQ(fi.format_count, 1);
    EXPECT_EQ(kvxtest::Utf8(fi.format_line[0]), "5 error あり");
    EXPECT_EQ(result, static_cast<int>(std::strlen(fi.format_line[0])));
}

TEST(ProgramStream, VideoCdWrapsAProgramStreamInSectors) {
    std::vector<uint8_t> stream = kvxtest::ReadFile(kvxtest::SamplePath("mpeg1_system.mpg"));
    Bytes sectors;
    for (size_t at = 0; at < stream.size(); at += 2324) {
        sectors.Raw({0}).Fill(10, 0xFF).Raw({0}).Raw({0, 2, 0, 2}).Raw({1, 1, 0x62, 0x0F, 1, 1, 0x62, 0x0F});
        std::vector<uint8_t> payload(stream.begin() + at, stream.begin() + std::min(stream.size(), at + 2324));
        payload.resize(2324, 0);
        sectors.Append(payload).Zeros(4);
    }
    Bytes riff;
    riff.Text("RIFF").U32LE(static_cast<uint32_t>(36 + sectors.size())).Text("CDXAfmt ").U32LE(16).Zeros(16);
    riff.Text("data").U32LE(static_cast<uint32_t>(sectors.size())).Append(sectors.data);
    TempDir dir;
    kvxtest::WriteFile(dir.File("AVSEQ01.DAT"), riff.data);
    FileInfo fi = kvxtest::Analyze(dir.File("AVSEQ01.DAT"));
    EXPECT_EQ(fi.filetype, FILETYPE_MPEG1VCD);
    EXPECT_EQ(std::string(fi.label), "[RIFF(VideoCD)]");
    EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]), "176x144 1:1 VBR 25fps interlace ");
    EXPECT_EQ(fi.audio_count, 1);
}

TEST(ProgramStream, AudioStreamsShareTheirNumbers) {
    using kvxtest::Pes;
    std::vector<uint8_t> seq = Bytes().Raw({0, 0, 1, 0xB3}).Append(kvxtest::BitWriter().Put(720, 12).Put(576, 12).Put(3, 4)
                                     .Put(3, 4).Put(15000, 18).Put(1, 1).Put(112, 10).Bytes(8)).data;
    std::vector<uint8_t> ac3 = Bytes().Raw({0x80, 1, 0, 1}).Append(kvxtest::Ac3Frame({})).data;
    std::vector<uint8_t> mp2 = Bytes().Raw({0xFF, 0xFD, 0xA4, 0x04}).Zeros(572).data;
    std::vector<uint8_t> lpcm = Bytes().Raw({0xA1, 1, 0, 1, 0, 0x41}).Zeros(100).data;
    std::vector<uint8_t> dts = Bytes().Raw({0x8A, 1, 0, 1}).Append(kvxtest::DtsCore({})).data;
    auto stream = [&](std::initializer_list<std::vector<uint8_t>> packets) {
        Bytes b;
        b.Append(kvxtest::PackHeader(0)).Append(Pes(0xE0, seq, 90000));
        for (const auto& p : packets) b.Append(kvxtest::PackHeader(3600)).Append(p);
        b.Append(kvxtest::PackHeader(900000)).Raw({0, 0, 1, 0xB9});
        TempDir dir;
        kvxtest::WriteFile(dir.File("s.vob"), b.data);
        return kvxtest::Analyze(dir.File("s.vob"));
    };
    FileInfo fi = stream({Pes(0xBD, ac3, 90000), Pes(0xC0, mp2, 90000), Pes(0xBD, lpcm), Pes(0xBD, dts)});
    EXPECT_EQ(kvxtest::Lines(fi.audio_line, fi.audio_count),
              (std::vector<std::string>{"AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps",
                                        "LPCM 48000Hz 2ch 20Bit 1536.000kbps",
                                        "DTS()-ES 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit"}));
    EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]), "720x576 16:9 6000kbps 25fps 229376Byte interlace ");
    EXPECT_DOUBLE_EQ(fi.playtime, 10.0);  // from the two clocks
    fi = stream({Pes(0xC0, mp2, 90000), Pes(0xBD, ac3, 90000)});
    EXPECT_EQ(kvxtest::Lines(fi.audio_line, fi.audio_count),
              (std::vector<std::string>{"MPEG1-LayerII 48000Hz [CBR Stereo] 192.00kbps [576bpf] "}));
}

TEST(ProgramStream, DamagedStreamsStillGiveAReport) {
    using kvxtest::Pes;
    std::vector<uint8_t> full = kvxtest::ReadFile(kvxtest::SamplePath("mpeg2_ps_pal_mp2.mpg"));
    const uint8_t audio_start[4] = {0, 0, 1, 0xC0};
    const size_t first_audio =
        static_cast<size_t>(std::search(full.begin(), full.end(), std::begin(audio_start), std::end(audio_start)) - full.begin());
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"cut inside a PES header", std::vector<uint8_t>(full.begin(), full.begin() + first_audio + 7)},
        {"sequence header at the end", Bytes().Append(kvxtest::PackHeader(0)).Zeros(20).Raw({0, 0, 1, 0xB3, 0x2D}).data},
        {"pack header without its clock", Bytes().Append(kvxtest::PackHeader(0)).Zeros(40).Raw({0, 0, 1, 0xBA, 0x44}).data},
        {"audio packet longer than the file", Bytes().Append(kvxtest::PackHeader(0)).Raw({0, 0, 1, 0xC0, 0xFF, 0xFF, 0x80, 0x80, 5}).data},
        {"private stream without its sub-stream id", Bytes().Append(kvxtest::PackHeader(0)).Raw({0, 0, 1, 0xBD, 0x00, 0x03, 0x80, 0, 0xF0}).data},
    };
    for (const Case& c : cases) {
        TempDir dir;
        kvxtest::WriteFile(dir.File("d.mpg"), c.data);
        FileInfo fi = kvxtest::Analyze(dir.File("d.mpg"));
        EXPECT_EQ(fi.video_count, 1) << c.what;
        EXPECT_NE(kvxtest::Report(fi).find("Byte"), std::string::npos) << c.what;
    }
}

namespace {

// A small MPEG-2 program stream: a pack, a video PES with a sequence header
// and a GOP, then the given packets, then a last pack and the end code.
FileInfo AnalyzeStream(const std::vector<std::vector<uint8_t>>& packets, int64_t video_pts = 90000) {
    std::vector<uint8_t> seq = Bytes().Raw({0, 0, 1, 0xB3}).Append(kvxtest::BitWriter().Put(720, 12).Put(576, 12).Put(3, 4)
                                     .Put(3, 4).Put(15000, 18).Put(1, 1).Put(112, 10).Bytes(8)).data;
    Bytes b;
    b.Append(kvxtest::PackHeader(0)).Append(kvxtest::Pes(0xE0, seq, video_pts));
    for (const auto& p : packets) b.Append(kvxtest::PackHeader(3600)).Append(p);
    b.Append(kvxtest::PackHeader(900000)).Raw({0, 0, 1, 0xB9});
    TempDir dir;
    kvxtest::WriteFile(dir.File("s.mpg"), b.data);
    return kvxtest::Analyze(dir.File("s.mpg"));
}

std::vector<uint8_t> Mp2Frame() { return Bytes().Raw({0xFF, 0xFD, 0xA4, 0x04}).Zeros(572).data; }

}  // namespace

// Inside a private stream's payload the bytes 00 00 01 C1 and an MPEG audio
// header can occur by chance; they are data, not a second audio stream.
TEST(ProgramStream, PacketPayloadsAreNotSearchedForPackets) {
    Bytes payload;
    payload.Raw({0x80, 1, 0, 1}).Append(kvxtest::Ac3Frame({})).Zeros(40);
    payload.Raw({0, 0, 1, 0xC1, 0x00, 0x20, 0x0F, 0, 0, 0, 0xFF, 0xF3, 0x88, 0xC4}).Zeros(40);
    FileInfo fi = AnalyzeStream({kvxtest::Pes(0xBD, payload.data, 90000)});
    EXPECT_EQ(kvxtest::Lines(fi.audio_line, fi.audio_count),
              (std::vector<std::string>{"AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps"}));
    // The same bytes inside an MPEG audio packet.
    Bytes mpeg;
    mpeg.Append(Mp2Frame()).Raw({0, 0, 1, 0xC1, 0x00, 0x20, 0x0F, 0, 0, 0, 0xFF, 0xF3, 0x88, 0xC4}).Zeros(40);
    fi = AnalyzeStream({kvxtest::Pes(0xC0, mpeg.data, 90000)});
    EXPECT_EQ(fi.audio_count, 1);
}

// The sync search of an audio packet with an MPEG-2 header starts after the
// header: its stuffing bytes (0xFF) are no frame sync.
TEST(ProgramStream, StuffingBytesOfAnAudioPacketAreNoSync) {
    Bytes header;
    header.Raw({0x80, 0x80, 5 + 4}).Append(kvxtest::BitWriter().Put(2, 4).Put(0, 3).Put(1, 1).Put(2, 15).Put(1, 1)
                                                  .Put(0x5F90, 15).Put(1, 1).Bytes());
    header.Raw({0xFF, 0xFF, 0xFF, 0xFF}).Append(Mp2Frame());
    std::vector<uint8_t> packet = Bytes().Raw({0, 0, 1, 0xC0}).U16BE(static_cast<uint32_t>(header.size())).Append(header.data).data;
    FileInfo fi = AnalyzeStream({packet});
    EXPECT_EQ(kvxtest::Lines(fi.audio_line, fi.audio_count),
              (std::vector<std::string>{"MPEG1-LayerII 48000Hz [CBR Stereo] 192.00kbps [576bpf] "}));
}

// The delay is the distance between two time stamps: without the video one
// (no PTS before the first I picture) there is no delay line.
TEST(ProgramStream, DelayNeedsBothTimeStamps) {
    const auto delay_lines = [](const FileInfo& fi) {
        int n = 0;
        for (const std::string& line : kvxtest::Lines(fi.extra_line, fi.extra_count)) n += line.rfind("delay ", 0) == 0;
        return n;
    };
    std::vector<uint8_t> picture = Bytes().Raw({0, 0, 1, 0x00, 0x00, 0x08}).Zeros(8).data;  // an I picture
    FileInfo with = AnalyzeStream({kvxtest::Pes(0xE0, picture, 93003), kvxtest::Pes(0xC0, Mp2Frame(), 95000)});
    EXPECT_EQ(delay_lines(with), 1);
    FileInfo without =
        AnalyzeStream({kvxtest::Pes(0xE0, picture), kvxtest::Pes(0xC0, Mp2Frame(), 95000)}, /*video_pts=*/-1);
    EXPECT_EQ(delay_lines(without), 0);
}

// The clock estimate needs a pack header at both ends: a stream whose last
// MiB holds none gives 0 there (not the distance to a clock of 0) and the play
// time comes from the GOP time codes.
TEST(ProgramStream, ClockEstimateNeedsBothPackHeaders) {
    auto gop = [](int seconds) {
        return Bytes().Raw({0, 0, 1, 0xB8}).Append(kvxtest::BitWriter().Put(0, 1).Put(0, 5).Put(0, 6).Put(1, 1)
                                                 .Put(seconds, 6).Put(0, 6).Put(1, 1).Put(0, 1).Bytes(4)).data;
    };
    std::vector<uint8_t> seq = Bytes().Raw({0, 0, 1, 0xB3}).Append(kvxtest::BitWriter().Put(720, 12).Put(576, 12).Put(3, 4)
                                     .Put(3, 4).Put(15000, 18).Put(1, 1).Put(112, 10).Bytes(8)).data;
    Bytes b;
    b.Append(kvxtest::PackHeader(900000)).Append(kvxtest::Pes(0xE0, Bytes().Append(seq).Append(gop(1)).data, 90000));
    b.Fill(1200 * 1024, 0x55).Append(gop(31));  // no pack header in the last MiB
    TempDir dir;
    kvxtest::WriteFile(dir.File("s.mpg"), b.data);
    FileInfo fi = kvxtest::Analyze(dir.File("s.mpg"));
    EXPECT_EQ(Extras(fi)[2], "SCR: 0:00:00.000 (0.000sec)");
    EXPECT_EQ(Extras(fi)[3], "GOP: 0:00:30.000 (30.000sec)");
    EXPECT_DOUBLE_EQ(fi.playtime, 30.0);
}

// Closed captions in the pictures' user data (ATSC "GA94" and the DVD form)
// as a flag on the video stream; other user data flags nothing.
TEST(ProgramStream, FieldsCaptionsInTheUserData) {
    using kvxtest::Pes;
    const std::vector<uint8_t> seq = Bytes().Raw({0, 0, 1, 0xB3}).Append(kvxtest::BitWriter().Put(720, 12).Put(576, 12)
                                         .Put(3, 4).Put(3, 4).Put(15000, 18).Put(1, 1).Put(112, 10).Bytes(8)).data;
    const struct {
        std::vector<uint8_t> user_data;
        bool captions;
    } cases[] = {{{'G', 'A', '9', '4', 0x03, 0xC1, 0xFF, 0xFC}, true},
                 {{'C', 'C', 0x01, 0xF8, 0x8A, 0xFF}, true},
                 {{'e', 'n', 'c', 'o', 'd', 'e', 'd'}, false}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> video =
            Bytes().Append(seq).Raw({0, 0, 1, 0x00, 0x00, 0x0F, 0xFF, 0xF8}).Raw({0, 0, 1, 0xB2}).Append(c.user_data).data;
        Bytes b;
        b.Append(kvxtest::PackHeader(0)).Append(Pes(0xE0, video, 90000));
        b.Append(kvxtest::PackHeader(900000)).Raw({0, 0, 1, 0xB9});
        TempDir dir;
        kvxtest::WriteFile(dir.File("s.vob"), b.data);
        FileInfo fi = kvxtest::Record(dir.File("s.vob"));
        GetFileFormat(&fi);
        auto fields = std::make_unique<KvxFields>();
        GetInfoFields(&fi, fields.get());
        ASSERT_GE(fields->stream_count, 1);
        EXPECT_EQ(fields->streams[0].kind, KVX_KIND_VIDEO);
        EXPECT_EQ((fields->streams[0].present & KVX_HAS_CAPTIONS) != 0, c.captions) << c.user_data[0];
    }
}
