// SPDX-License-Identifier: MIT
// Reports of real QuickTime and ISO media files made by ffmpeg, GStreamer's
// mp4mux, qtmux and 3gppmux, and AtomicParsley, pinned line by line and
// checked against ffprobe; a sparse copy of one of them with a 64-bit mdat
// larger than 4 GiB.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "makeformat.h"
#include "mediafile.h"
#include "mp4_avi_flv_asf/mp4.h"
#include "test_support.h"

namespace {

// Same pairing as the modern samples: a sample name and its full CRLF-terminated report.
struct Pinned {
    const char* sample;
    const char* report;
};

// Every sample here goes through three checks: the file type code from CodeOf, the exact report,
// and ExpectAgreement. ExpectAgreement demands exactly one audio line, so only samples with one
// audio track fit in this table. The mp4_h264_aac.mp4 entry is also looked up by
// SparseFileWithA64BitMdat, which reuses its report up to "moov chunk", so that entry must stay.
const Pinned kReports[] = {
    {"3gp_gst_h263_amr.3gp",
     "176x144 [H.263] 24Bit 15.000fps 82.440kbps 45f interlace\r\n"
     "[AMR Narrowband] 8000Hz 1ch 16Bit 12.800kbps\r\n"
     "[2 extras]\r\n"
     "[3GPP Release 4]\r\n"
     "moov chunk 35,759\r\n"
     "[Quick Time] 37,820Byte 0:00:03.000(3.0000sec)\r\n"},
    {"3gp_h263_aac.3gp",
     "176x144 [H.263] 24Bit 15.000fps 236.965kbps 45f interlace\r\n"
     "[AAC HE(LC)] 8000Hz stereo(L,R) 16Bit 15.189kbps\r\n"
     "[2 extras]\r\n"
     "[3GPP Release 4]\r\n"
     "moov chunk 94,845\r\n"
     "[Quick Time] 96,574Byte 0:00:03.000(3.0000sec)\r\n"},
    {"m4a_aac.m4a",
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 95.360kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[Apple iTunes AAC (M4A)]\r\n"
     "MetaData\r\n"
     "moov chunk 36,081\r\n"
     "[Quick Time] 37,368Byte 0:00:03.000(3.0000sec)\r\n"},
    {"m4a_alac.m4a",
     "[Apple Lossless] 44100Hz 2ch 16Bit 292.776kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[Apple iTunes AAC (M4A)]\r\n"
     "MetaData\r\n"
     "moov chunk 73,238\r\n"
     "[Quick Time] 74,053Byte 0:00:02.000(2.0000sec)\r\n"},
    {"m4a_alac_tagged.m4a",
     "[Apple Lossless] 44100Hz 2ch 16Bit 292.776kbps\r\n"
     "Kelvara ALAC writer\r\n"
     "[3 extras]\r\n"
     "[Apple iTunes AAC (M4A)]\r\n"
     "MetaData\r\n"
     "moov chunk 28\r\n"
     "[Quick Time] 76,098Byte 0:00:02.000(2.0000sec)\r\n"},
    {"m4a_gst_aac_tagged.m4a",
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 95.944kbps\r\n"
     "Kelvara sample writer\r\n"
     "[3 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "moov chunk 32\r\n"
     "[Quick Time] 27,807Byte 0:00:02.043(2.0433sec)\r\n"},
    {"mov_gst_h264_ac3.mov",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 160.037kbps 75f Progressive\r\n"
     "AC3 48000Hz [2Ch(2/0) L+R CM] 96kbps\r\n"
     "[3 extras]\r\n"
     "[QuickTime]\r\n"
     "MetaData\r\n"
     "moov chunk 96,146\r\n"
     "[Quick Time] 99,064Byte 0:00:03.008(3.0080sec)\r\n"},
    {"mov_gst_mjpeg_pcm.mov",
     "176x144 [Photo JPEG] 24Bit 25.000fps 719.832kbps 50f interlace\r\n"
     "[PCM (little-endian)] 22050Hz 1ch 16Bit 352.800kbps\r\n"
     "[3 extras]\r\n"
     "[QuickTime]\r\n"
     "MetaData\r\n"
     "moov chunk 268,194\r\n"
     "[Quick Time] 269,841Byte 0:00:02.000(2.0000sec)\r\n"},
    {"mov_h264_ac3.mov",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 86.085kbps 75f Progressive\r\n"
     "AC3 48000Hz [1Ch(1/0) C CM] 96kbps\r\n"
     "[2 extras]\r\n"
     "[QuickTime]\r\n"
     "moov chunk 68,414\r\n"
     "[Quick Time] 71,666Byte 0:00:03.003(3.0030sec)\r\n"},
    {"mov_mjpeg_pcm.mov",
     "176x144 [Photo JPEG] 24Bit 25.000fps 530.804kbps 50f interlace\r\n"
     "[PCM (little-endian)] 44100Hz 1ch 16Bit 705.600kbps\r\n"
     "[2 extras]\r\n"
     "[QuickTime]\r\n"
     "moov chunk 309,137\r\n"
     "[Quick Time] 311,260Byte 0:00:02.000(2.0000sec)\r\n"},
    {"mov_mpeg4_aac.mov",
     "176x144 [MPEG4 Simple@L1 1:1] 24Bit 25.000fps 367.256kbps 75f interlace\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 96.585kbps\r\n"
     "[2 extras]\r\n"
     "[QuickTime]\r\n"
     "moov chunk 174,257\r\n"
     "[Quick Time] 177,678Byte 0:00:03.000(3.0000sec)\r\n"},
    {"mp4_fragmented.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 105.893kbps 75f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 96.000kbps\r\n"
     "Lavf59.27.100\r\n"
     "[4 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "MovieFragment(3)\r\n"
     "moov chunk 36\r\n"
     "[Quick Time] 79,600Byte 0:00:03.000(3.0000sec)\r\n"},
    {"mp4_gst_fragmented.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 160.141kbps 75f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 95.951kbps\r\n"
     "[4 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "MovieFragment(7)\r\n"
     "moov chunk 32\r\n"
     "[Quick Time] 101,550Byte 0:00:03.042(3.0420sec)\r\n"},
    {"mp4_gst_h264_aac.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 161.050kbps 75f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 95.951kbps\r\n"
     "[3 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "moov chunk 96,925\r\n"
     "[Quick Time] 99,927Byte 0:00:03.042(3.0420sec)\r\n"},
    {"mp4_gst_mpeg4_mp3.mp4",
     "176x144 [MPEG4 Simple@L1 1:1] 24Bit 25.000fps 298.898kbps 75f interlace\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] \r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "moov chunk 160,618\r\n"
     "[Quick Time] 164,543Byte 0:00:03.030(3.0300sec)\r\n"},
    {"mp4_h264_aac.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 95.266kbps 75f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 96.194kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 72,125\r\n"
     "[Quick Time] 76,003Byte 0:00:03.000(3.0000sec)\r\n"},
    {"mp4_mpeg4_mp3.mp4",
     "176x144 [MPEG4 Simple@L1 1:1] 24Bit 25.000fps 298.898kbps 75f interlace\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 64.00kbps [208bpf] \r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 136,372\r\n"
     "[Quick Time] 139,954Byte 0:00:03.000(3.0000sec)\r\n"},
    {"mp4_v1_timescale.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 86.085kbps 75f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 64.252kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 56,611\r\n"
     "[Quick Time] 60,553Byte 0:00:03.000(3.0000sec)\r\n"},
};

// Derives the expected file type code from the name prefix, testing in order. "mov_" gives
// QuickTime, "3gp_" gives 3GPP2, and "m4a_" gives AAC only when the name lacks "_gst_". Everything
// else gives MPEG-4. So m4a_alac_tagged.m4a expects FILETYPE_AAC, while m4a_gst_aac_tagged.m4a,
// whose report says [MP4 v2], expects FILETYPE_MPEG4.
int CodeOf(const std::string& sample) {
    if (sample.rfind("mov_", 0) == 0) return FILETYPE_QUICKTIME;
    if (sample.rfind("3gp_", 0) == 0) return FILETYPE_3GPP2;
    if (sample.rfind("m4a_", 0) == 0 && sample.find("_gst_") == std::string::npos) return FILETYPE_AAC;
    return FILETYPE_MPEG4;
}

// The size, frame rate, audio format and play time of a record against what
// ffprobe said of the sample.
void ExpectAgreement(const FileInfo& fi, const kvxtest::ProbeRow& probe, const std::string& what) {
    // One match object is reused by both regex searches, so each group is read before the next
    // search overwrites it.
    std::smatch m;
    // Unlike the modern samples test, a zero probe width here also requires the record to hold no
    // video line at all.
    if (probe.width != 0) {
        ASSERT_EQ(fi.video_count, 1) << what;
        const std::string video = kvxtest::Utf8(fi.video_line[0]);
        ASSERT_TRUE(std::regex_search(video, m, std::regex(R"(^(\d+)x(\d+) \[.*\] \d+Bit ([0-9.]+)fps )"))) << video;
        EXPECT_EQ(std::stoi(m[1]), probe.width) << what;
        EXPECT_EQ(std::stoi(m[2]), probe.height) << what;
        const double fps = kvxtest::FrameRate(probe.frame_rate);
        // This is an exact agreement at three decimals; no container here gets the FLV allowance.
        EXPECT_NEAR(std::stod(m[3]), fps, 0.0005) << what;
    } else {
        EXPECT_EQ(fi.video_count, 0) << what;
    }
    // Audio is checked with no condition, so a video-only sample would fail here even if ffprobe
    // agreed.
    ASSERT_EQ(fi.audio_count, 1) << what;
    const std::string audio = kvxtest::Utf8(fi.audio_line[0]);
    ASSERT_TRUE(std::regex_search(audio, m, std::regex(R"( (\d+)Hz )"))) << audio;
    EXPECT_EQ(std::stoi(m[1]), probe.sample_rate) << what;
    EXPECT_EQ(kvxtest::ChannelsOf(audio), probe.channels) << what;
    // The tolerance is the larger of 0.25 s and 5 % of ffprobe's duration: 0.25 s for the 3 s
    // samples, and 0.5 s only from 10 s upward.
    EXPECT_NEAR(fi.playtime, probe.duration, std::max(0.25, probe.duration * 0.05)) << what;
}

// Converts one record line to a std::string, so two records' lines compare as text and print
// readably on failure.
std::string Line(const char* field) { return kvxtest::Utf8(field); }

}  // namespace

// Besides the report text, this pins the file type code that the parser chose, using the
// name-based rule in CodeOf.
TEST(Mp4Samples, PinnedReports) {
    for (const Pinned& p : kReports) {
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        EXPECT_EQ(fi.filetype, CodeOf(p.sample)) << p.sample;
        EXPECT_EQ(kvxtest::Report(fi), p.report) << p.sample;
    }
}

TEST(Mp4Samples, AgreeWithFfprobe) {
    for (const Pinned& p : kReports) {
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        ExpectAgreement(fi, kvxtest::ProbeTable().at(p.sample), p.sample);
    }
}

// mp4_h264_aac.mp4 with its media data grown past 4 GiB by a hole: ffmpeg's
// free box and mdat header become one mdat header with a 64-bit size, so the
// chunks stay where they were, and the moov moves to the end.  The parser
// reads one window over the first box headers, the moov's header and the
// moov, nothing of the hole.
TEST(Mp4Samples, SparseFileWithA64BitMdat) {
    const std::string sample = "mp4_h264_aac.mp4";
    const std::vector<uint8_t> src = kvxtest::ReadFile(kvxtest::SamplePath(sample));
    // Reads a big-endian 32-bit value. The first byte is widened to uint32_t before the 24-bit
    // shift so that it does not shift into the sign bit of an int.
    auto u32 = [&](size_t at) { return uint32_t{src[at]} << 24 | src[at + 1] << 16 | src[at + 2] << 8 | src[at + 3]; };
    // The first box's size is where the second box starts; the assert requires that box to be
    // ffmpeg's "free".
    const size_t free_at = u32(0);
    ASSERT_EQ(std::string(src.begin() + free_at + 4, src.begin() + free_at + 8), "free");
    // The free box is taken to be a bare 8-byte header, so mdat starts right after it. Together
    // the two make 16 bytes, exactly the size of an mdat header with a 64-bit size.
    const size_t mdat_at = free_at + 8;
    ASSERT_EQ(std::string(src.begin() + mdat_at + 4, src.begin() + mdat_at + 8), "mdat");
    // The moov is found right after the mdat and is taken to run to the end of the file, which
    // gives moov_size.
    const size_t moov_at = mdat_at + u32(mdat_at);
    ASSERT_EQ(std::string(src.begin() + moov_at + 4, src.begin() + moov_at + 8), "moov");
    const size_t moov_size = src.size() - moov_at;

    kvxtest::TempDir dir;
    const std::string path = dir.File("large.mp4");
    // The new moov offset is 4 GiB plus 12345 bytes, 4,294,979,641, which is beyond what a 32-bit
    // box size can reach.
    const uint64_t new_moov = (uint64_t{4} << 30) + 12345;
    std::vector<uint8_t> head(src.begin(), src.begin() + moov_at);
    // The new mdat spans from the old free box's start to the moved moov, so it covers the
    // original sample data and the hole.
    const uint64_t mdat_size = new_moov - free_at;
    // A size field of 1 says that a 64-bit size follows the type. The eight bytes after "mdat" are
    // mdat_size, big-endian.
    const uint8_t wide_header[16] = {0, 0, 0, 1, 'm', 'd', 'a', 't', static_cast<uint8_t>(mdat_size >> 56),
                                     static_cast<uint8_t>(mdat_size >> 48), static_cast<uint8_t>(mdat_size >> 40),
                                     static_cast<uint8_t>(mdat_size >> 32), static_cast<uint8_t>(mdat_size >> 24),
                                     static_cast<uint8_t>(mdat_size >> 16), static_cast<uint8_t>(mdat_size >> 8),
                                     static_cast<uint8_t>(mdat_size)};
    // The wide header replaces the free and mdat headers in place. Every byte of sample data keeps
    // its offset, so the chunk offsets inside the moov stay correct without rewriting it.
    std::copy(wide_header, wide_header + 16, head.begin() + free_at);
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    // Writing the moov at the far offset leaves the gap unwritten, so the file is sparse where the
    // file system supports it.
    ASSERT_EQ(::pwrite(fd, src.data() + moov_at, moov_size, static_cast<off_t>(new_moov)), static_cast<ssize_t>(moov_size));
    ::close(fd);
    const uint64_t file_size = new_moov + moov_size;

    FileInfo fi = kvxtest::Analyze(path);
    EXPECT_EQ(fi.filetype, FILETYPE_MPEG4);
    const std::string pinned = std::find_if(std::begin(kReports), std::end(kReports), [&](const Pinned& p) {
                                   return p.sample == sample;
                               })->report;
    // Keeps the pinned report up to "moov chunk". The track lines, writer, extras, brand and
    // MetaData lines must come out unchanged, and only the moov position and the container line
    // differ.
    const std::string kept = pinned.substr(0, pinned.find("moov chunk"));
    // The moov position and the file size are printed with thousands separators. The container
    // line gains the "(64BitAtom)" tag, while the play time stays at 3 s.
    EXPECT_EQ(kvxtest::Report(fi), kept + "moov chunk " + kvx::FormatThousands(static_cast<int64_t>(new_moov)) +
                                       "\r\n[Quick Time(64BitAtom)] " +
                                       kvx::FormatThousands(static_cast<int64_t>(file_size)) +
                                       "Byte 0:00:03.000(3.0000sec)\r\n");
    ExpectAgreement(fi, kvxtest::ProbeTable().at(sample), "sparse copy");

    // A second record of the same file is parsed directly with ParseQuickTime, so that the
    // per-thread byte counter measures that parse alone.
    FileInfo again = kvxtest::Record(path);
    const uint64_t before = kvx::ThreadBytesRead();
    EXPECT_EQ(kvx::ParseQuickTime(&again), 0);
    // The counter difference is the number of bytes this thread read during the parse.
    const uint64_t bytes_read = kvx::ThreadBytesRead() - before;
    EXPECT_EQ(Line(again.video_line[0]), Line(fi.video_line[0]));
    // The lower bound shows the whole moov was read.
    EXPECT_GE(bytes_read, moov_size);
    // The upper bound allows one reader window plus 64 bytes beyond the moov. Reading any real
    // share of the 4 GiB hole would exceed this by far.
    EXPECT_LE(bytes_read, moov_size + kvx::Mp4Reader::kWindow + 64);
}
