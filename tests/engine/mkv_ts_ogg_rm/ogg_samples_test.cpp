// SPDX-License-Identifier: MIT
// Reports of real Ogg files made by oggenc, opusenc, speexenc, flac, ffmpeg,
// ogmmerge and GStreamer, pinned line by line, and their numbers checked
// against ffprobe.
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

namespace {

struct Pinned {
    const char* sample;
    const char* report;
};

const Pinned kReports[] = {
    {"ogg_vorbis.ogg", "OggVorbis 44100Hz [QB Stereo] 96.000kbps\r\n[Ogg] 13,557Byte 0:00:03.000(3.0000sec)\r\n"},
    {"ogg_vorbis_ffmpeg.ogg", "OggVorbis 44100Hz [QB Stereo] 80.000kbps\r\n[Ogg] 12,401Byte 0:00:03.000(3.0000sec)\r\n"},
    // Opus shows the rate of the encoder's input.
    {"ogg_opus.opus",
     "Ogg Opus 44100Hz 2ch 86.797kbps\r\n[2 extras]\r\nlibopus 1.3.1, libopusenc 0.2.1/ENCODER=opusenc from opus-tools 0.2\r\n"
     "サンプリングレートは、エンコード元の値を表示しています\r\n[Ogg] 32,549Byte 0:00:03.000(3.0000sec)\r\n"},
    {"ogg_opus_48k.opus",
     "Ogg Opus 48000Hz 1ch 45.435kbps\r\n[2 extras]\r\nlibopus 1.3.1, libopusenc 0.2.1/ENCODER=opusenc from opus-tools 0.2\r\n"
     "サンプリングレートは、エンコード元の値を表示しています\r\n[Ogg] 17,038Byte 0:00:03.000(3.0000sec)\r\n"},
    {"ogg_opus_ffmpeg.opus",
     "Ogg Opus 48000Hz 2ch 68.403kbps\r\n[2 extras]\r\nLavf59.27.100/encoder=Lavc59.37.100 libopus\r\n"
     "サンプリングレートは、エンコード元の値を表示しています\r\n[Ogg] 25,651Byte 0:00:03.000(3.0000sec)\r\n"},
    // speexenc states no fixed bit rate: the average counts every audio page.
    {"ogg_speex.spx", "Ogg Speex 44100Hz 1ch 50.835kbps ABR Ultra-wide\r\n1.2.1\r\n[Ogg] 19,231Byte 0:00:03.000(3.0000sec)\r\n"},
    {"ogg_speex_nb.spx", "Ogg Speex 8000Hz 1ch 8.528kbps ABR Narrow\r\n1.2.1\r\n[Ogg] 3,366Byte 0:00:03.000(3.0000sec)\r\n"},
    {"ogg_speex_wb_vbr.spx", "Ogg Speex 16000Hz 1ch 28.432kbps VBR Wide\r\n1.2.1\r\n[Ogg] 10,830Byte 0:00:03.000(3.0000sec)\r\n"},
    {"ogg_speex_wb_ffmpeg.spx", "Ogg Speex 16000Hz 1ch 27800bps Wide\r\n1.2.1\r\n[Ogg] 10,922Byte 0:00:02.991(2.9911sec)\r\n"},
    {"ogm_mp3_only.ogm",
     "MPEG1-LayerIII 44100Hz [CBR Stereo] 64.00kbps [Lavc59.37] [208bpf/116f] [Lavc59.37]\r\n"
     "[Ogg] 25,221Byte 0:00:03.030(3.0302sec)\r\n"},
    // The MP3 and AC-3 lines come from their first frames; the subtitle stream has no line.
    {"ogm_xvid_mp3_ac3_vorbis_srt.ogm",
     "176x144 24Bit 25.000fps 76f [XviD 1.3.7 custom 1:1] XVID\r\n[3 audios]\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 64.00kbps [208bpf] \r\nAC3 48000Hz [2Ch(2/0) L+R CM] 96kbps\r\n"
     "OggVorbis 44100Hz [QB Stereo] 64.000kbps\r\n[Ogg] 136,183Byte 0:00:03.040(3.0400sec)\r\n"},
    // GStreamer's speexenc states no fixed bit rate either.
    {"ogg_gst_speex_nb.spx",
     "Ogg Speex 8000Hz 1ch 8.832kbps ABR Narrow\r\n"
     "1.2.1\r\n"
     "[Ogg] 3,518Byte 0:00:03.000(3.0000sec)\r\n"},
    // Theora first (ffmpeg, GStreamer's oggmux): the video from its header,
    // Opus, Speex and FLAC at the rate of their pages in the head.
    {"ogg_theora_vorbis.ogv",
     "176x144 0Bit 25.000fps 50f [Theora] THEO\r\n"
     "OggVorbis 44100Hz [QB Mono] 60.000kbps\r\n"
     "[Ogg] 49,929Byte 0:00:02.000(2.0000sec)\r\n"},
    {"ogg_gst_theora_vorbis.ogv",
     "176x144 0Bit 25.000fps 50f [Theora] THEO\r\n"
     "OggVorbis 44100Hz [QB Stereo] 80.000kbps\r\n"
     "[Ogg] 47,775Byte 0:00:02.000(2.0000sec)\r\n"},
    {"ogg_theora_opus.ogv",
     "176x144 0Bit 25.000fps 50f [Theora] THEO\r\n"
     "Ogg Opus 48000Hz 1ch 43.016kbps\r\n"
     "[Ogg] 53,565Byte 0:00:02.000(2.0000sec)\r\n"},
    {"ogg_theora_flac.ogv",
     "176x144 0Bit 25.000fps 50f [Theora] THEO\r\n"
     "FLAC 44100Hz 1ch 98.168kbps 16bit\r\n"
     "[Ogg] 67,794Byte 0:00:02.000(2.0000sec)\r\n"},
    {"ogg_gst_theora_speex.ogv",
     "320x240 0Bit 29.970fps 60f [Theora] THEO\r\n"
     "Ogg Speex 16000Hz 1ch 29.120kbps ABR Wide\r\n"
     "[Ogg] 85,472Byte 0:00:02.002(2.0020sec)\r\n"},
    // Every logical stream, in whatever order the first pages hold them.
    {"ogg_vorbis_theora.ogv",
     "176x144 0Bit 25.000fps 50f [Theora] THEO\r\n"
     "OggVorbis 44100Hz [QB Mono] 70.000kbps\r\n"
     "[Ogg] 49,957Byte 0:00:02.000(2.0000sec)\r\n"},
    {"ogg_two_vorbis.ogg",
     "[2 audios]\r\n"
     "OggVorbis 44100Hz [QB Mono] 70.000kbps\r\n"
     "OggVorbis 48000Hz [QB Mono] 70.000kbps\r\n"
     "[Ogg] 13,896Byte 0:00:02.000(2.0000sec)\r\n"},
    {"ogg_gst_two_vorbis.ogg",
     "[2 audios]\r\n"
     "OggVorbis 44100Hz [QB Stereo] 112.000kbps\r\n"
     "OggVorbis 48000Hz [QB Mono] 80.000kbps\r\n"
     "[Ogg] 18,535Byte 0:00:02.321(2.3220sec)\r\n"},
};

// FLAC in Ogg (flac --ogg) is named, not read.
const Pinned kOggFlac = {"ogg_flac.oga", "Ogg Flacには未対応です\r\n 89,145Byte 0:00:00.000(0.0000sec)[111:0.0.0]\r\n"};

}  // namespace

TEST(OggSamples, PinnedReports) {
    for (const Pinned& p : kReports) {
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        EXPECT_EQ(kvxtest::Report(fi), p.report) << p.sample;
    }
    EXPECT_EQ(kvxtest::Report(kvxtest::Analyze(kvxtest::SamplePath(kOggFlac.sample))), kOggFlac.report);
}

TEST(OggSamples, AgreeWithFfprobe) {
    for (const Pinned& p : kReports) {
        const kvxtest::ProbeRow& probe = kvxtest::ProbeTable().at(p.sample);
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        ASSERT_GE(fi.audio_count, 1) << p.sample;
        const std::string line = kvxtest::Utf8(fi.audio_line[0]);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, std::regex(R"( (\d+)Hz )"))) << line;
        // Opus decodes at 48 kHz whatever its input was.
        const bool opus = line.compare(0, 8, "Ogg Opus") == 0;
        EXPECT_EQ(opus ? 48000 : std::stoi(m[1]), probe.sample_rate) << p.sample;
        EXPECT_EQ(kvxtest::ChannelsOf(line), probe.channels) << p.sample;
        EXPECT_NEAR(fi.playtime, probe.duration, std::max(0.25, probe.duration * 0.05)) << p.sample;
        if (probe.width != 0) {
            const std::string video = kvxtest::Utf8(fi.video_line[0]);
            EXPECT_EQ(video.substr(0, video.find(' ')), std::to_string(probe.width) + "x" + std::to_string(probe.height));
            std::smatch fps;
            ASSERT_TRUE(std::regex_search(video, fps, std::regex(R"( ([0-9.]+)fps )"))) << video;
            EXPECT_NEAR(std::stod(fps[1]), kvxtest::FrameRate(probe.frame_rate), 0.0005) << p.sample;
        }
    }
}
