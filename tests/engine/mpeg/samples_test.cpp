// SPDX-License-Identifier: MIT
// Reports of real MPEG audio, AC-3, E-AC-3, AAC, DTS and WAV files made by
// lame, ffmpeg, GStreamer and sox, pinned line by line, and their numbers
// checked against ffprobe.
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

namespace {

// One sample file name, resolved by SamplePath, paired with the exact report expected for it,
// including each CRLF line end and trailing space.
struct Pinned {
    const char* sample;
    const char* report;
};

// Both tests walk this table. AgreeWithFfprobe also looks up each name in ProbeTable with at(), so
// every sample listed here needs a row there.
const Pinned kReports[] = {
    {"mp3_cbr128_id3v2_id3v1.mp3",
     "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [LAME3.100 CBR] [417bpf/116f] \r\nID3v2(150Byte),ID3v1\r\n 49,178Byte 0:00:03.056(3.0562sec)\r\n"},
    {"mp3_vbr_id3v2.mp3",
     "MPEG1-LayerIII 44100Hz [VBR Xing Joint Stereo] 75.20kbps [LAME3.100 VBR-NEW/MTRH] [417bpf/116f] \r\nID3v2(117Byte)\r\n 28,357Byte 0:00:03.004(3.0041sec)\r\n"},
    {"mp3_cbr64_mono_id3v1.mp3",
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 64.00kbps [LAME3.100 CBR] [208bpf/116f] \r\nID3v1\r\n 24,577Byte 0:00:03.056(3.0561sec)\r\n"},
    {"mp3_cbr96_id3v2_apev2_id3v1.mp3",
     "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 96.00kbps [LAME3.100 CBR] [313bpf/116f] \r\nID3v2(1099Byte),ID3v1,apetag\r\n 37,991Byte 0:00:03.063(3.0637sec)\r\n"},
    {"mp3_mono_22050.mp3",
     "MPEG2-LayerIII 22050Hz [CBR Single Channel(mono)] 32.00kbps [Lavc59.37] [182bpf/117f] [Lavc59.37]\r\nID3v2(45Byte)\r\n 12,452Byte 0:00:03.101(3.1018sec)\r\n"},
    {"mp2_192k.mp2", "MPEG1-LayerII 44100Hz [CBR Stereo] 192.00kbps [626bpf] \r\n 72,097Byte 0:00:03.004(3.0040sec)\r\n"},
    {"ac3_51_448k.ac3", "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps\r\n 168,448Byte 0:00:03.008(3.0080sec)\r\n"},
    {"ac3_stereo_44100.ac3", "AC3 44100Hz [2Ch(2/0) L+R CM] 192kbps\r\n 72,724Byte 0:00:03.030(3.0302sec)\r\n"},
    // Bare E-AC-3, ADTS and LOAS/LATM streams (tools/samples/ts_streaming.sh).
    {"eac3_51_384k.eac3",
     "DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 384kbps\r\n"
     " 144,384Byte 0:00:03.008(3.0080sec)\r\n"},
    {"eac3_stereo_44100.ec3",
     "DD+ 44100Hz [2Ch(2/0) L+R CM] 96kbps\r\n"
     " 36,362Byte 0:00:03.030(3.0302sec)\r\n"},
    {"eac3_gst_stereo.ec3",
     "DD+ 48000Hz [2Ch(2/0) L+R CM] 128kbps\r\n"
     " 51,200Byte 0:00:03.200(3.2000sec)\r\n"},
    {"aac_adts_stereo.aac",
     "[MPEG4-AAC AAC_LC] 44100Hz stereo(L,R) 97.157kbps 282Byte\r\n"
     "[AAC(ADTS)] 36,954Byte 0:00:03.041(3.0418sec)\r\n"},
    {"aac_adts_id3v2.aac",
     "[MPEG4-AAC AAC_LC] 48000Hz mono(C) 67.125kbps 179Byte\r\n"
     "ID3v2(83Byte)\r\n"
     "[AAC(ADTS)] 25,484Byte 0:00:03.029(3.0293sec)\r\n"},
    {"aac_gst_adts.aac",
     "[MPEG4-AAC AAC_LC] 44100Hz stereo(L,R) 66.839kbps 194Byte\r\n"
     "[AAC(ADTS)] 25,385Byte 0:00:03.041(3.0418sec)\r\n"},
    {"aac_latm_stereo.loas",
     "[LATM AAC LC] 48000Hz stereo(L,R) 97.875kbps 261Byte\r\n"
     "[AAC(LOAS)] 37,034Byte 0:00:03.029(3.0293sec)\r\n"},
    {"aac_gst_latm_mono.loas",
     "[LATM AAC LC] 48000Hz mono(C) 67.125kbps 179Byte\r\n"
     "[AAC(LOAS)] 23,455Byte 0:00:02.794(2.7947sec)\r\n"},
    {"dts_51.dts", "DTS() 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 16Bit\r\n 192,512Byte 0:00:01.002(1.0027sec)\r\n"},
    {"wav_pcm16_stereo.wav",
     "[PCM] 44100Hz 2ch 1411.20kbps 16Bit [fmt:16Byte]\r\n[fmt ][LIST(INFOTAG)][data]\r\n[RIFF(WAVE)] 529,278Byte 0:00:03.000(3.0000sec)\r\n"},
    {"wav_pcm24_96k_51.wav",
     "[PCM] 96000Hz 6ch(L+R+C+LFE+BL+BR) 13824.00kbps 24Bit [fmt:40Byte]\r\n[fmt ][LIST(INFOTAG)][data]\r\n[RIFF(WAVE-EXT)] 432,102Byte 0:00:00.250(0.2500sec)\r\n"},
    {"wav_msadpcm.wav",
     "[Microsoft ADPCM] 44100Hz 2ch 354.88kbps 4Bit [fmt:50Byte]\r\n[fmt ][fact][data]\r\n[RIFF(WAVE)] 133,210Byte 0:00:03.000(3.0009sec)\r\n"},
    {"wav_mp3.wav",
     "MPEG1-LayerIII 44100Hz [CBR Joint Stereo] 128.00kbps [417bpf] \r\n[fmt ][fact][LIST(INFOTAG)][data]\r\n[RIFF(WAVE)] 48,588Byte 0:00:03.030(3.0302sec)\r\n"},
};

}  // namespace

// The whole report must match character for character. EXPECT_EQ lets the loop go on past a
// mismatch, and the sample name streamed after it shows which entry failed.
TEST(AudioSamples, PinnedReports) {
    for (const Pinned& p : kReports) {
        // The analysis reads the real file from disk, so the pinned byte counts and play times
        // belong to these exact sample files.
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        EXPECT_EQ(kvxtest::Report(fi), p.report) << p.sample;
    }
}

// Only the first audio line's sample rate and channel count are checked against ffprobe, plus the
// play time within a tolerance, never the full report text.
TEST(AudioSamples, AgreeWithFfprobe) {
    for (const Pinned& p : kReports) {
        const kvxtest::ProbeRow& probe = kvxtest::ProbeTable().at(p.sample);
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        // ASSERT ends the test at the first sample with no audio line, so audio_line[0] is never
        // read when it is empty.
        ASSERT_GE(fi.audio_count, 1) << p.sample;
        std::string line = kvxtest::Utf8(fi.audio_line[0]);
        std::smatch m;
        // The rate is the first run of digits that has a space before it and "Hz " after it. For
        // "[MPEG4-AAC AAC_LC] 44100Hz stereo(L,R) ..." this captures 44100. A line that began with
        // the rate would not match, because a leading space is required.
        ASSERT_TRUE(std::regex_search(line, m, std::regex(R"( (\d+)Hz )"))) << line;
        EXPECT_EQ(std::stoi(m[1]), probe.sample_rate) << p.sample;
        // The channel count comes from the same first audio line, parsed by ChannelsOf, and is
        // compared with ffprobe's channel count.
        EXPECT_EQ(kvxtest::ChannelsOf(line), probe.channels) << p.sample;
        // ffprobe times no LOAS stream.
        if (probe.duration != 0) {
            // The tolerance is the larger of 0.25 s and 5% of ffprobe's duration. For a 3.0 s
            // sample that is max(0.25, 0.15) = 0.25 s, so the percentage only takes over for
            // durations beyond 5 s.
            EXPECT_NEAR(fi.playtime, probe.duration, std::max(0.25, probe.duration * 0.05)) << p.sample;
        }
    }
}
