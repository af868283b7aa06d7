// SPDX-License-Identifier: MIT
// Reports of real Matroska and WebM files made by ffmpeg and mkvmerge, pinned
// line by line, and their numbers and track counts checked against ffprobe.
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

namespace {

// One pinned sample: its file name, the counts ffprobe gives for it, whether the parser can see
// its Tracks, and the exact report text.
struct Pinned {
    // File name passed to SamplePath and key into ProbeTable; names beginning mkv_ or webm_ are
    // what EverySampleIsPinned counts.
    const char* sample;
    int video, audio, subtitles;  // the tracks ffprobe lists
    bool tracks_seen;             // false: the Tracks element lies after the first Cluster
    // The whole output of kvxtest::Report, each line ending in CRLF including the last, compared
    // byte for byte.
    const char* report;
};

// Each report lists the codec lines, then the writing application, then extra lines such as the
// subtitle and chapter summaries, and ends with the label, thousands-grouped size and play time; a
// count such as [3 audios] or [2 extras] comes before a group of more than one. The
// mkv_tracks_after_cluster.mkv row has no codec lines since its Tracks are never reached.
const Pinned kReports[] = {
    {"mkv_dts.mkv", 0, 1, 0, true,
     "DTS(16BitBE) 48000Hz 2Ch L+R(stereo) 384.000kbps 16Bit\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 98,119Byte 0:00:02.006(2.0060sec)\r\n"},
    {"mkv_dx50_ac3_compressed_mkvmerge.mkv", 1, 1, 0, true,
     "[Video for Windows] 176x144 24Bit 25.000fps [DivX 5] DX50 \r\n"
     "AC3 48000Hz [1Ch(1/0) C CM] 192kbps\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "[ContentEncodings(video:Header Stripper)(Audio:zlib)]\r\n"
     "[matroska] 218,229Byte 0:00:03.008(3.0080sec)\r\n"},
    {"mkv_eac3_mkvmerge.mkv", 0, 1, 0, true,
     "[Dolby Digital Plus] 2ch 48000Hz 0Bit\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "[matroska] 30,130Byte 0:00:02.015(2.0160sec)\r\n"},
    {"mkv_flac.mkv", 0, 1, 0, true,
     "[FLAC] 2ch 44100Hz 16Bit\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 49,457Byte 0:00:02.000(2.0000sec)\r\n"},
    {"mkv_h264_ac3_aac2_subs.mkv", 1, 3, 2, true,
     "[MPEG4_AVC High@1.1 1:1] 176x144 0Bit 25.000fps Progressive\r\n"
     "[3 audios]\r\n"
     "AC3 48000Hz [1Ch(1/0) C CM] 96kbps\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 32Bit 64.872kbps\r\n"
     "[AAC HE(LC)] 48000Hz mono(C) 32Bit 48.061kbps\r\n"
     "Lavf59.27.100\r\n"
     "字幕 SSA(0) ASS(1) VOBSUB(0) UTF8(1) jpn,eng\r\n"
     "[matroska] 116,097Byte 0:00:03.026(3.0260sec)\r\n"},
    {"mkv_h264_ac3_mkvmerge.mkv", 1, 3, 2, true,
     "[MPEG4_AVC High@1.1 1:1] 176x144 0Bit 25.000fps Progressive\r\n"
     "[3 audios]\r\n"
     "AC3 48000Hz [1Ch(1/0) C CM] 96kbps\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 32Bit 64.743kbps\r\n"
     "[AAC HE(LC)] 48000Hz mono(C) 32Bit 48.044kbps\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "[2 extras]\r\n"
     "字幕 SSA(0) ASS(1) VOBSUB(0) UTF8(1) jpn\r\n"
     "チャプター(2)\r\n"
     "[matroska] 121,378Byte 0:00:03.041(3.0410sec)\r\n"},
    {"mkv_mpeg2_mp2.mkv", 1, 1, 0, true,
     "MPEG2 176x144 1:1 104857kbps 25fps 10240Byte Progressive MP@ML\r\n"
     "MPEG1-LayerII 48000Hz [CBR Single Channel(mono)] 128.00kbps [384bpf] \r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 236,978Byte 0:00:03.010(3.0100sec)\r\n"},
    {"mkv_pcm.mkv", 0, 1, 0, true,
     "[PCM (little-endian)] 1ch 22050Hz 16Bit\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 89,069Byte 0:00:02.000(2.0000sec)\r\n"},
    {"mkv_tracks_after_cluster.mkv", 0, 1, 0, false,
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "[matroska] 22,230Byte 0:00:02.006(2.0065sec)[26:0.0.0]\r\n"},
    {"mkv_truehd.mkv", 0, 1, 0, true,
     "Dolby_TrueHD 48000Hz [2ch VBR] 9597.000kbps\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 87,787Byte 0:00:02.000(2.0000sec)\r\n"},
    {"mkv_xvid_mp3_mkvmerge.mkv", 1, 1, 0, true,
     "[Video for Windows] 176x144 12Bit 25.000fps [XviD 1.3.7 1:1] XVID\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 96.00kbps [313bpf] \r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "[matroska] 113,531Byte 0:00:03.030(3.0300sec)\r\n"},
    {"webm_av1_opus.webm", 1, 1, 0, true,
     "[AV1 Main@2.0 4:2:0] 176x144 8Bit 25.000fps Progressive\r\n"
     "[Opus] 1ch 48000Hz 16Bit\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 67,289Byte 0:00:03.008(3.0080sec)\r\n"},
    {"webm_vp8_vorbis.webm", 1, 1, 0, true,
     "[VP8] 176x144 0Bit 25.000fps\r\n"
     "OggVorbis 48000Hz [QB Mono] 70.000kbps\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 86,868Byte 0:00:03.003(3.0030sec)\r\n"},
    {"webm_vp9_opus_mkvmerge.webm", 1, 1, 0, true,
     "[VP9 Profile 0 4:2:0] 176x144 8Bit 25.000fps Progressive\r\n"
     "[Opus] 1ch 48000Hz 16Bit\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "[matroska] 74,543Byte 0:00:03.008(3.0080sec)\r\n"},
    // HEVC: profile, level, aspect and chroma from the SPS of the codec private
    // record, the bit depth in its field.
    {"mkv_hevc.mkv", 1, 0, 0, true,
     "[MPEGH_HEVC Main@2 1:1 4:2:0] 176x144 8Bit 25.000fps Progressive\r\n"
     "Lavf59.27.100\r\n"
     "Blockが使われています\r\n"
     "[matroska] 8,822Byte 0:00:01.000(1.0000sec)\r\n"},
    {"mkv_mkvmerge_hevc.mkv", 1, 0, 0, true,
     "[MPEGH_HEVC Main@2 1:1 4:2:0] 176x144 8Bit 25.000fps Progressive\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "Blockが使われています\r\n"
     "[matroska] 16,406Byte 0:00:01.000(1.0000sec)\r\n"},
    // HDR10 and HLG from x265 (ffmpeg, GStreamer, mkvmerge) and SVT-AV1: their
    // lines are those of any stream of the codec; the fields carry the HDR.
    {"mkv_av1_hdr10.mkv", 1, 0, 0, true,
     "[AV1 Main@2.0 4:2:0] 176x144 10Bit 25.000fps Progressive\r\n"
     "Lavf59.27.100\r\n"
     "Blockが使われています\r\n"
     "[matroska] 10,927Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mkv_gst_hevc_hdr10.mkv", 1, 0, 0, true,
     "[MPEGH_HEVC Main 10@2.1 1:1 4:2:0] 176x144 10Bit 25.000fps Progressive\r\n"
     "GStreamer Matroska muxer\r\n"
     "Blockが使われています\r\n"
     "[matroska] 26,950Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mkv_hevc_hdr10.mkv", 1, 0, 0, true,
     "[MPEGH_HEVC Main 10@2 1:1 4:2:0] 176x144 10Bit 25.000fps Progressive\r\n"
     "Lavf59.27.100\r\n"
     "Blockが使われています\r\n"
     "[matroska] 12,057Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mkv_hevc_hlg.mkv", 1, 0, 0, true,
     "[MPEGH_HEVC Main 10@2 1:1 4:2:0] 176x144 10Bit 25.000fps Progressive\r\n"
     "Lavf59.27.100\r\n"
     "Blockが使われています\r\n"
     "[matroska] 9,431Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mkv_mkvmerge_hevc_hdr10.mkv", 1, 0, 0, true,
     "[MPEGH_HEVC Main 10@2 1:1 4:2:0] 176x144 10Bit 25.000fps Progressive\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "Blockが使われています\r\n"
     "[matroska] 17,295Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mkv_mkvmerge_av1_hdr10.mkv", 1, 0, 0, true,
     "[AV1 Main@2.0 4:2:0] 176x144 10Bit 25.000fps Progressive\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "Blockが使われています\r\n"
     "[matroska] 16,161Byte 0:00:00.400(0.4000sec)\r\n"},
    // A subtitle track with its language and title from GStreamer's muxer,
    // and chapters from ffmpeg's.
    {"mkv_gst_h264_vorbis_subtitles.mkv", 1, 1, 1, true,
     "[MPEG4_AVC High@2 1:1] 176x144 0Bit 25.000fps Progressive\r\n"
     "OggVorbis 44100Hz [QB Mono] 80.000kbps\r\n"
     "GStreamer Matroska muxer\r\n"
     "[2 extras]\r\n"
     "字幕 SSA(0) ASS(0) VOBSUB(0) UTF8(1) fre\r\n"
     "Blockが使われています\r\n"
     "[matroska] 26,369Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mkv_h264_aac_chapters.mkv", 1, 1, 0, true,
     "[MPEG4_AVC High@1.1 1:1] 176x144 0Bit 25.000fps Progressive\r\n"
     "[AAC HE(LC)] 48000Hz mono(C) 32Bit 65.613kbps\r\n"
     "Lavf59.27.100\r\n"
     "チャプター(2)\r\n"
     "[matroska] 20,646Byte 0:00:01.021(1.0210sec)\r\n"},
    // Languages and titles as GStreamer's muxer writes them from stream tags.
    {"mkv_gst_two_languages.mkv", 1, 2, 0, true,
     "[MPEG4_AVC High@2 1:1] 176x144 0Bit 25.000fps Progressive\r\n"
     "[2 audios]\r\n"
     "OggVorbis 44100Hz [QB Mono] 80.000kbps\r\n"
     "OggVorbis 44100Hz [QB Mono] 80.000kbps\r\n"
     "GStreamer Matroska muxer\r\n"
     "Blockが使われています\r\n"
     "[matroska] 31,153Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mkv_mkvmerge_hevc_422_10bit.mkv", 1, 0, 0, true,
     "[MPEGH_HEVC Main 4:2:2 10@2 1:1 4:2:2] 176x144 10Bit 25.000fps Progressive\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "Blockが使われています\r\n"
     "[matroska] 13,966Byte 0:00:00.400(0.4000sec)\r\n"},
    // AV1 and VP9: profile, level and chroma from the codec private data or the
    // first frame (ffmpeg writes no VP9 codec features), the bit depth in its field.
    {"mkv_av1_svt_10bit_opus.mkv", 1, 1, 0, true,
     "[AV1 Main@2.0 4:2:0] 176x144 10Bit 25.000fps Progressive\r\n"
     "[Opus] 1ch 48000Hz 16Bit\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 55,044Byte 0:00:02.008(2.0080sec)\r\n"},
    {"mkv_gst_av1_444.mkv", 1, 0, 0, true,
     "[AV1 High@2.0 4:4:4] 176x144 8Bit 25.000fps Progressive\r\n"
     "GStreamer Matroska muxer\r\n"
     "Blockが使われています\r\n"
     "[matroska] 59,365Byte 0:00:01.000(1.0000sec)\r\n"},
    {"mkv_gst_h264_vfr_aac.mkv", 1, 1, 0, true,
     "[MPEG4_AVC High@1.1 1:1] 176x144 0Bit 30.000fps Progressive\r\n"
     "[AAC HE(LC)] 48000Hz mono(C) 0Bit 96.612kbps\r\n"
     "GStreamer Matroska muxer\r\n"
     "Blockが使われています\r\n"
     "[matroska] 100,585Byte 0:00:03.029(3.0293sec)\r\n"},
    {"mkv_gst_vp9_vorbis.mkv", 1, 1, 0, true,
     "[VP9 Profile 0 4:2:0] 176x144 8Bit 25.000fps Progressive\r\n"
     "OggVorbis 44100Hz [QB Mono] 60.000kbps\r\n"
     "GStreamer Matroska muxer\r\n"
     "Blockが使われています\r\n"
     "[matroska] 34,320Byte 0:00:02.000(2.0000sec)\r\n"},
    // Without a DefaultDuration the blocks' time stamps give the frame rate;
    // AAC rates are measured from the blocks read.
    {"mkv_h264_aac_no_default_duration.mkv", 1, 1, 0, true,
     "[MPEG4_AVC High@1.1 1:1] 176x144 0Bit 30.000fps Progressive\r\n"
     "[AAC HE(LC)] 48000Hz mono(C) 32Bit 64.516kbps\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 59,436Byte 0:00:03.021(3.0210sec)\r\n"},
    // TrueHD: the LFE bit of the channel assignment decides the ".1".
    {"mkv_truehd_50.mkv", 0, 1, 0, true,
     "Dolby_TrueHD 48000Hz [5ch VBR] 9597.000kbps\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 65,118Byte 0:00:00.500(0.5000sec)\r\n"},
    {"mkv_truehd_50_mkvmerge.mkv", 0, 1, 0, true,
     "Dolby_TrueHD 48000Hz [5ch VBR] 9597.000kbps\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "[matroska] 70,425Byte 0:00:00.499(0.4998sec)\r\n"},
    {"mkv_truehd_51.mkv", 0, 1, 0, true,
     "Dolby_TrueHD 48000Hz [5.1ch VBR] 9597.000kbps\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 75,879Byte 0:00:00.500(0.5000sec)\r\n"},
    {"mkv_vp9_444_mkvmerge.mkv", 1, 0, 0, true,
     "[VP9 Profile 1 4:4:4] 176x144 8Bit 25.000fps Progressive\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "Blockが使われています\r\n"
     "[matroska] 41,975Byte 0:00:02.000(2.0000sec)\r\n"},
    // A live WebM: Segment and Clusters of unknown size, no Duration element.
    {"webm_gst_live_vp8_opus.webm", 1, 1, 0, true,
     "[VP8] 176x144 0Bit 25.000fps\r\n"
     "[Opus] 1ch 48000Hz 0Bit\r\n"
     "GStreamer Matroska muxer\r\n"
     "Blockが使われています\r\n"
     "[matroska] 84,210Byte 0:00:03.000(3.0000sec)\r\n"},
    {"webm_vp9_10bit.webm", 1, 0, 0, true,
     "[VP9 Profile 2 4:2:0] 176x144 10Bit 25.000fps Progressive\r\n"
     "Lavf59.27.100\r\n"
     "Blockが使われています\r\n"
     "[matroska] 29,164Byte 0:00:02.000(2.0000sec)\r\n"},
    // AC-3 that starts past a mebibyte of video; a live WebM from ffmpeg (no Duration).
    {"mkv_mkvmerge_ac3_past_head.mkv", 1, 1, 0, true,
     "[MPEG4_AVC Baseline@3 1:1] 640x360 0Bit 25.000fps Progressive\r\n"
     "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 384kbps\r\n"
     "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\r\n"
     "[matroska] 1,296,442Byte 0:00:04.203(4.2030sec)\r\n"},
    {"webm_live_vp8_opus.webm", 1, 1, 0, true,
     "[VP8] 176x144 0Bit 25.000fps\r\n"
     "[Opus] 1ch 48000Hz 16Bit\r\n"
     "Lavf59.27.100\r\n"
     "[matroska] 100,496Byte 0:00:03.001(3.0010sec)\r\n"},
};

// Subtitle tracks counted in the extra line "字幕 SSA(a) ASS(b) VOBSUB(c) UTF8(d) …".
int SubtitlesOf(const FileInfo& fi) {
    // Goes through the extra lines in order and returns at the first that begins with the subtitle
    // summary; with no such line no subtitle track is counted.
    for (const std::string& line : kvxtest::Lines(fi.extra_line, fi.extra_count)) {
        std::smatch m;
        // Anchored with ^, so only a line that begins with the summary matches; the four counts
        // are added, e.g. SSA(0) ASS(1) VOBSUB(0) UTF8(1) gives 2, which must equal ffprobe's
        // subtitle count. Tracks the summary lists by language but counts under none of the four,
        // like PGS in TrackEntriesAndSubtitles, add nothing.
        if (std::regex_search(line, m, std::regex(R"(^字幕 SSA\((\d+)\) ASS\((\d+)\) VOBSUB\((\d+)\) UTF8\((\d+)\))")))
            return std::stoi(m[1]) + std::stoi(m[2]) + std::stoi(m[3]) + std::stoi(m[4]);
    }
    return 0;
}

}  // namespace

// Opens every pinned sample from disk and checks its container type and full report; each failure
// names the sample.
TEST(MatroskaSamples, PinnedReports) {
    for (const Pinned& p : kReports) {
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        EXPECT_EQ(fi.filetype, FILETYPE_MATROSKA) << p.sample;
        EXPECT_EQ(kvxtest::Report(fi), p.report) << p.sample;
    }
}

// Checks the same samples against ffprobe, so a report pinned with a wrong number still fails
// here.
TEST(MatroskaSamples, AgreeWithFfprobe) {
    for (const Pinned& p : kReports) {
        // The ffprobe row is found by sample name with at(), so every pinned sample needs a row in
        // ProbeTable.
        const kvxtest::ProbeRow& probe = kvxtest::ProbeTable().at(p.sample);
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        // Play time may differ by 0.25 s or 5 % of ffprobe's duration, whichever is larger: 3.0 s
        // allows 0.25 s, 10 s would allow 0.5 s.
        EXPECT_NEAR(fi.playtime, probe.duration, std::max(0.25, probe.duration * 0.05)) << p.sample;
        // With Tracks past the first Cluster the parser reports no tracks of any kind, so the
        // counts must sum to zero whatever ffprobe lists, and the per-track checks are skipped.
        if (!p.tracks_seen) {
            EXPECT_EQ(fi.video_count + fi.audio_count + SubtitlesOf(fi), 0) << p.sample;
            continue;
        }
        EXPECT_EQ(fi.video_count, p.video) << p.sample;
        EXPECT_EQ(fi.audio_count, p.audio) << p.sample;
        EXPECT_EQ(SubtitlesOf(fi), p.subtitles) << p.sample;
        std::smatch m;
        // Only the first video line is compared with ffprobe's size and rate.
        if (p.video > 0) {
            const std::string video = kvxtest::Utf8(fi.video_line[0]);
            // Captures the first " WxH" followed by a space or '(' and, through the greedy .*, the
            // last number before "fps", so "... 1920x1080(1440x1080) 0Bit 23.976fps" yields 1920,
            // 1080 and 23.976. A line with no match ends the whole test through ASSERT_TRUE,
            // skipping the later samples.
            ASSERT_TRUE(std::regex_search(video, m, std::regex(R"( (\d+)x(\d+)[ (].* ([0-9.]+)fps)"))) << video;
            EXPECT_EQ(std::stoi(m[1]), probe.width) << p.sample;
            EXPECT_EQ(std::stoi(m[2]), probe.height) << p.sample;
            // The printed rate has at most three decimals, so 0.0005 covers its rounding, such as
            // 23.976 for 23.976024.
            EXPECT_NEAR(std::stod(m[3]), kvxtest::FrameRate(probe.frame_rate), 0.0005) << p.sample;
        }
        // Samples without audio stop here; otherwise only the first audio line is compared.
        if (p.audio == 0) continue;
        const std::string audio = kvxtest::Utf8(fi.audio_line[0]);
        // A space is needed on both sides of the rate, as in "DTS(16BitBE) 48000Hz 2Ch", which
        // gives 48000; a line without one ends the test through ASSERT_TRUE.
        ASSERT_TRUE(std::regex_search(audio, m, std::regex(R"( (\d+)Hz )"))) << audio;
        EXPECT_EQ(std::stoi(m[1]), probe.sample_rate) << p.sample;
        // ChannelsOf reads the channel count from the line text, compared with ffprobe's channels.
        EXPECT_EQ(kvxtest::ChannelsOf(audio), probe.channels) << p.sample;
    }
}

// A sample added to the family is pinned here too.
TEST(MatroskaSamples, EverySampleIsPinned) {
    // Counts the Matroska-family rows of ProbeTable by name prefix, so a sample with another
    // prefix is not required to be pinned.
    size_t matroska = 0;
    for (const auto& [name, row] : kvxtest::ProbeTable()) {
        (void)row;
        // rfind from position 0 can only match at the start, so this is a prefix test:
        // "mkv_dts.mkv" counts, "a_mkv_dts.mkv" does not.
        if (name.rfind("mkv_", 0) == 0 || name.rfind("webm_", 0) == 0) ++matroska;
    }
    // Only the counts are compared; since the at() lookup in AgreeWithFfprobe needs a probe row
    // for every pinned name, equal counts mean each probed sample of the family is pinned,
    // provided no name is pinned twice.
    EXPECT_EQ(matroska, std::size(kReports));
}
