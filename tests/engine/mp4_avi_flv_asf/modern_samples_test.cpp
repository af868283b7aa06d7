// SPDX-License-Identifier: MIT
// Reports of today's ISO media and Flash video files, pinned line by line
// and checked against ffprobe: fragmented movies from ffmpeg and GStreamer
// (with and without mehd), a movie whose audio outlasts its video, mono AAC,
// FLAC, Opus, ALAC and TrueHD (5.1 and 5.0) in ISO files, HEVC, AV1 and VP9
// (8-bit 4:2:0 and beyond, HEVC coded as fields), and FLVs
// without a duration in their metadata or with a variable-rate AVC stream.
// (The family's HEVC Matroska files are pinned with the other Matroska
// samples.)
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

namespace {

// One sample file name paired with the exact report text expected for it; each report line ends in
// CRLF, so the comparison fails on a bare LF or on trailing spaces that differ.
struct Pinned {
    const char* sample;
    const char* report;
};

// Every entry is used twice: PinnedReports compares its whole report, and AgreeWithFfprobe looks
// its name up in ProbeTable with at(), which throws std::out_of_range for a name with no probe
// row. A new sample therefore needs both a row here and a row in the probe table. The order of
// entries carries no meaning. Entries with no video line (audio-only ISO files) or no audio line
// skip the matching ffprobe checks only when the probe row's width or sample rate is zero.
const Pinned kReports[] = {
    {"mov_gst_fragmented.mov",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 110.224kbps 50f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 63.918kbps\r\n"
     "[4 extras]\r\n"
     "[QuickTime]\r\n"
     "MetaData\r\n"
     "MovieFragment(10)\r\n"
     "moov chunk 20\r\n"
     "[Quick Time] 48,379Byte 0:00:02.043(2.0432sec)\r\n"},
    {"mp4_frag_duration.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 81.556kbps 50f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 55.658kbps\r\n"
     "Lavf59.27.100\r\n"
     "[4 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "MovieFragment(4)\r\n"
     "moov chunk 36\r\n"
     "[Quick Time] 39,983Byte 0:00:02.000(2.0000sec)\r\n"},
    {"mp4_gst_finalised.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 110.292kbps 50f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 63.016kbps\r\n"
     "[3 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "moov chunk 51,844\r\n"
     "[Quick Time] 55,338Byte 0:00:02.345(2.3452sec)\r\n"},
    {"m4a_aac_mono.m4a",
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 48.560kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[Apple iTunes AAC (M4A)]\r\n"
     "MetaData\r\n"
     "moov chunk 12,325\r\n"
     "[Quick Time] 13,440Byte 0:00:02.000(2.0000sec)\r\n"},
    {"m4a_gst_aac_mono.m4a",
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 49.248kbps\r\n"
     "[3 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "moov chunk 12,627\r\n"
     "[Quick Time] 13,730Byte 0:00:02.043(2.0433sec)\r\n"},
    {"mp4_flac_96k.mp4",
     "[FLAC] 96000Hz 2ch 24Bit 846.048kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 105,800\r\n"
     "[Quick Time] 106,573Byte 0:00:01.000(1.0000sec)\r\n"},
    {"mp4_opus.mp4",
     "[Opus] 48000Hz 2ch 16Bit 82.312kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 20,622\r\n"
     "[Quick Time] 21,782Byte 0:00:02.000(2.0000sec)\r\n"},
    {"mp4_gst_opus_mono.mp4",
     "[Opus] 48000Hz 1ch 16Bit 33.424kbps\r\n"
     "[3 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "moov chunk 8,404\r\n"
     "[Quick Time] 9,552Byte 0:00:02.000(2.0000sec)\r\n"},
    {"m4a_alac_96k.m4a",
     "[Apple Lossless] 96000Hz 2ch 24Bit 1830.680kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[Apple iTunes AAC (M4A)]\r\n"
     "MetaData\r\n"
     "moov chunk 228,879\r\n"
     "[Quick Time] 229,666Byte 0:00:01.000(1.0000sec)\r\n"},
    {"m4a_gst_alac_96k.m4a",
     "[Apple Lossless] 96000Hz 2ch 16Bit 455.010kbps\r\n"
     "[3 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "moov chunk 58,283\r\n"
     "[Quick Time] 59,124Byte 0:00:01.023(1.0239sec)\r\n"},
    {"mp4_truehd.mp4",
     "[Dolby TrueHD] 48000Hz 6ch 16Bit 1146.640kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 143,378\r\n"
     "[Quick Time] 149,179Byte 0:00:01.000(1.0000sec)\r\n"},
    {"mp4_hevc.mp4",
     "176x144 [HEVC/H265 Main@2 1:1 4:2:0] 8Bit 25.000fps 45.456kbps 25f Progressive\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 5,726\r\n"
     "[Quick Time] 9,270Byte 0:00:01.000(1.0000sec)\r\n"},
    {"mp4_gst_hevc.mp4",
     "176x144 [HEVC/H265 Main@2 1:1 4:2:0] 8Bit 25.000fps 136.040kbps 25f Progressive\r\n"
     "[3 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "moov chunk 17,053\r\n"
     "[Quick Time] 18,322Byte 0:00:01.000(1.0000sec)\r\n"},
    {"mp4_av1.mp4",
     "176x144 [AV1 Main@2.0 4:2:0] 8Bit 25.000fps 50.128kbps 25f Progressive\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 6,314\r\n"
     "[Quick Time] 7,206Byte 0:00:01.000(1.0000sec)\r\n"},
    {"mp4_vp9.mp4",
     "176x144 [VP9 Profile 0@1 4:2:0] 8Bit 25.000fps 107.824kbps 25f Progressive\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 13,522\r\n"
     "[Quick Time] 14,409Byte 0:00:01.000(1.0000sec)\r\n"},
    // Beyond 8-bit 4:2:0: HEVC under ffmpeg's default hev1 code, in a
    // QuickTime movie, and coded as fields; AV1 10-bit; GStreamer's AV1,
    // whose av1C holds no fields (the first sample's sequence header tells);
    // VP9 profile 3.  TrueHD 5.0: five channels, no LFE.
    {"mp4_hevc10.mp4",
     "176x144 [HEVC/H265 Main 10@2 1:1 4:2:0] 10Bit 25.000fps 63.740kbps 10f Progressive\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 3,231\r\n"
     "[Quick Time] 6,570Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mov_hevc_422_10bit.mov",
     "176x144 [HEVC/H265 Main 4:2:2 10@2 1:1 4:2:2] 10Bit 25.000fps 67.140kbps 10f Progressive\r\n"
     "[2 extras]\r\n"
     "[QuickTime]\r\n"
     "moov chunk 3,393\r\n"
     "[Quick Time] 6,689Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mp4_hevc_fields.mp4",
     "176x72 [HEVC/H265 Main@2 1:1 4:2:0] 8Bit 50.000fps 50.940kbps 20f interlace\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 2,591\r\n"
     "[Quick Time] 6,076Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mp4_av1_svt_10bit.mp4",
     "176x144 [AV1 Main@2.0 4:2:0] 10Bit 25.000fps 122.120kbps 10f Progressive\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 6,154\r\n"
     "[Quick Time] 7,008Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mp4_gst_av1.mp4",
     "176x144 [AV1 Main@2.0 4:2:0] 8Bit 25.000fps 465.720kbps 10f Progressive\r\n"
     "[3 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "moov chunk 23,334\r\n"
     "[Quick Time] 24,187Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mp4_vp9_444_10bit.mp4",
     "176x144 [VP9 Profile 3@1 4:4:4] 10Bit 25.000fps 202.380kbps 10f Progressive\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 10,163\r\n"
     "[Quick Time] 10,990Byte 0:00:00.400(0.4000sec)\r\n"},
    {"mp4_truehd_50.mp4",
     "[Dolby TrueHD] 48000Hz 5ch 16Bit 980.608kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 30,692\r\n"
     "[Quick Time] 32,669Byte 0:00:00.250(0.2500sec)\r\n"},
    {"flv_flv1_mp3_nometa.flv",
     "176x144 [Sorenson H.263] 0.000kbps 25.000fps\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 64.00kbps [208bpf] \r\n"
     "[FlashVideo] 86,895Byte 0:00:02.011(2.0110sec)\r\n"},
    {"flv_gst_streamable.flv",
     "176x144 [AVC/H.264 High@1.1] 100.000kbps 25.000fps\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 112.00kbps [365bpf] \r\n"
     "GStreamer 1.22.0 FLV muxer\r\n"
     "[FlashVideo] 44,440Byte 0:00:02.037(2.0370sec)\r\n"},
    {"flv_h264_vfr.flv",
     "176x144 [AVC/H.264 High@1.1] 0.000kbps 30.000fps\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 49.698kbps\r\n"
     "[FlashVideo] 25,004Byte 0:00:01.967(1.9670sec)\r\n"},
    {"flv_gst_h264_vfr.flv",
     "176x144 [AVC/H.264 High@1.1] 2649.000kbps 30.000fps\r\n"
     "GStreamer 1.22.0 FLV muxer\r\n"
     "音声パケットが見つかりません\r\n"
     "[FlashVideo] 27,171Byte 0:00:01.967(1.9670sec)\r\n"},
    // Files whose earlier reports were wrong or empty (tools/samples/modern_d.sh):
    // a cut fragmented movie, E-AC-3 5.1 from its dec3, video tracks that
    // start late, QuickTime version-1 sound, extensible AC-3 in AVI, an FLV
    // frame rate counted from its tags, a WMV frame rate from its packets.
    {"mp4_gst_fragmented_cut.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 104.097kbps 125f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz stereo(L,R) 16Bit 64.881kbps\r\n"
     "[4 extras]\r\n"
     "[MP4 v2]\r\n"
     "MetaData\r\n"
     "MovieFragment(10)\r\n"
     "moov chunk 32\r\n"
     "[Quick Time] 105,976Byte 0:00:05.000(5.0000sec)\r\n"},
    {"mp4_h264_eac3_51.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 86.082kbps 75f Progressive\r\n"
     "DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 384kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 176,717\r\n"
     "[Quick Time] 179,920Byte 0:00:03.003(3.0030sec)\r\n"},
    {"mp4_h264_late_video.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 53.682kbps 100f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 64.573kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 59,363\r\n"
     "[Quick Time] 64,073Byte 0:00:04.000(4.0000sec)\r\n"},
    {"mp4_mkvmerge_late_video.mp4",
     "176x144 [AVC/H264 High@1.1 1:1] 24Bit 25.000fps 86.082kbps 75f Progressive\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 64.396kbps\r\n"
     "Lavf59.27.100\r\n"
     "[3 extras]\r\n"
     "[ISO Base Media]\r\n"
     "MetaData\r\n"
     "moov chunk 56,807\r\n"
     "[Quick Time] 60,813Byte 0:00:04.523(4.5230sec)\r\n"},
    {"mov_pcm_s24be.mov",
     "[PCM 24bit] 48000Hz 2ch 24Bit 2304.000kbps\r\n"
     "[2 extras]\r\n"
     "[QuickTime]\r\n"
     "moov chunk 144,036\r\n"
     "[Quick Time] 144,740Byte 0:00:00.500(0.5000sec)\r\n"},
    {"mov_pcm_f32be.mov",
     "[PCM Float 32bit] 48000Hz 1ch 32Bit 1536.000kbps\r\n"
     "[2 extras]\r\n"
     "[QuickTime]\r\n"
     "moov chunk 96,036\r\n"
     "[Quick Time] 96,740Byte 0:00:00.500(0.5000sec)\r\n"},
    {"mov_gst_pcm_s24be.mov",
     "[PCM (big-endian)] 48000Hz 2ch 24Bit 2304.000kbps\r\n"
     "[3 extras]\r\n"
     "[QuickTime]\r\n"
     "MetaData\r\n"
     "moov chunk 153,636\r\n"
     "[Quick Time] 154,394Byte 0:00:00.533(0.5333sec)\r\n"},
    {"avi_mpeg4_ac3_51_extensible.avi",
     "176x144 24Bit 25.000fps 75f 372.667kbps [FFmpeg MPEG-4] [FMP4/FMP4]\r\n"
     "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 384kbps\r\n"
     "Lavf59.27.100\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(1)] \r\n"
     "[RIFF(AVI1.0)] 296,544Byte 0:00:03.000(3.0000sec)\r\n"},
    {"flv_h264_2997_nometa.flv",
     "176x144 [AVC/H.264 High@1.1] 0.000kbps 29.970fps\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 64.872kbps\r\n"
     "[FlashVideo] 63,617Byte 0:00:02.970(2.9700sec)\r\n"},
    {"wmv_gst_wmv2_wmav2.wmv",
     "[Windows Media Video 8] 176x144 24bit WMV2 25.000fps 0.000kbps\r\n"
     "[Windows Media Audio Series] 44100Hz 2ch 128.000kbps 0bit\r\n"
     "[Windows Media] 103,877Byte 0:00:03.018(3.0186sec)\r\n"},
};

// rfind with position 0 can only match at the very start, so this is a prefix test:
// "flv_h264_vfr.flv" is true and "mp4_flv.mp4" is false. It only widens the frame-rate tolerance
// in AgreeWithFfprobe.
bool IsFlv(const std::string& sample) { return sample.rfind("flv_", 0) == 0; }

// GStreamer's asfmux writes a file whose play duration ffprobe takes whole,
// preroll included (3,600,003 s); the packets span 3 s.
bool ProbeTimesPreroll(const std::string& sample) { return sample == "wmv_gst_wmv2_wmav2.wmv"; }

}  // namespace

// Analyzes each sample from the sample directory and compares the full rendered report byte for
// byte. EXPECT rather than ASSERT keeps the loop going after a mismatch, so one run lists every
// sample that drifted, each tagged by its file name.
TEST(ModernSamples, PinnedReports) {
    for (const Pinned& p : kReports) {
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        EXPECT_EQ(kvxtest::Report(fi), p.report) << p.sample;
    }
}

// Size, frame rate, sampling rate, channels and play time against ffprobe.
// An FLV's frame rate counted from its tags' millisecond time stamps is
// within 0.1 %; the others are exact.
TEST(ModernSamples, AgreeWithFfprobe) {
    // One pass per pinned sample. The ASSERTs below end the whole test at the first sample whose
    // line count or line layout is wrong, while the EXPECTs only record a mismatch and continue.
    for (const Pinned& p : kReports) {
        const std::string name = p.sample;
        // at() rather than operator[] so that a sample missing from the probe table throws instead
        // of comparing against a default row of zeros.
        const kvxtest::ProbeRow& probe = kvxtest::ProbeTable().at(name);
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(name));
        std::smatch m;
        // A zero width means ffprobe saw no video stream, and the video checks are skipped;
        // otherwise the record must hold exactly one video line, since only video_line[0] is read.
        if (probe.width != 0) {
            ASSERT_EQ(fi.video_count, 1) << name;
            const std::string video = kvxtest::Utf8(fi.video_line[0]);
            // The search is not anchored, so it finds the size wherever it sits: first in ISO and
            // FLV lines, after the codec name in the WMV line. The lazy gap then stops at the
            // first number directly followed by "fps". In "176x144 [Sorenson H.263] 0.000kbps
            // 25.000fps", "0.000" is rejected because "kbps" follows it, so group 3 is "25.000".
            ASSERT_TRUE(std::regex_search(video, m, std::regex(R"((\d+)x(\d+) .*?([0-9.]+)fps)"))) << video;
            EXPECT_EQ(std::stoi(m[1]), probe.width) << name;
            EXPECT_EQ(std::stoi(m[2]), probe.height) << name;
            const double expected = kvxtest::FrameRate(probe.frame_rate);
            // FLV rates are allowed 0.1 % of ffprobe's rate, for example about 0.03 at 29.97 fps.
            // Every other container must agree within 0.0005, so the three-decimal figure in the
            // report must round to ffprobe's rate.
            EXPECT_NEAR(std::stod(m[3]), expected, IsFlv(name) ? expected * 0.001 : 0.0005) << name;
        }
        // A zero sample rate means ffprobe found no audio, and the audio checks are skipped.
        // Otherwise exactly one audio line is required, because only audio_line[0] is parsed.
        if (probe.sample_rate != 0) {
            ASSERT_EQ(fi.audio_count, 1) << name;
            const std::string audio = kvxtest::Utf8(fi.audio_line[0]);
            // Requiring a space on both sides of the "Hz" number matches "44100Hz " in the ISO,
            // MP3, AC-3 and WMA line layouts alike, and avoids matching digits glued to other
            // text.
            ASSERT_TRUE(std::regex_search(audio, m, std::regex(R"( (\d+)Hz )"))) << audio;
            EXPECT_EQ(std::stoi(m[1]), probe.sample_rate) << name;
            EXPECT_EQ(kvxtest::ChannelsOf(audio), probe.channels) << name;
        }
        // The preroll sample is left out of the time check only. Its size, rate and channel checks
        // above still run.
        if (!ProbeTimesPreroll(name)) {
            // The tolerance is the larger of 0.1 s and 5 % of ffprobe's duration. For a 2.0 s
            // sample that is 0.1 s; for the 5.0 s cut fragmented movie it is 0.25 s.
            EXPECT_NEAR(fi.playtime, probe.duration, std::max(0.1, probe.duration * 0.05)) << name;
        }
    }
}
