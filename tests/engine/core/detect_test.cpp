// SPDX-License-Identifier: MIT
// Detection: every refusal and check, on files built byte by byte and on the
// real samples.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "detect.h"
#include "media_builders.h"
#include "test_support.h"

using kvxtest::Bytes;
using kvxtest::TempDir;

namespace {

// The outcome of detection alone: the file type code, and the format lines converted to UTF-8 for
// comparison.
struct Detected {
    int code;
    std::vector<std::string> lines;
};

// This runs only GetFileFormat on a record made for the path, with no full analysis. It copies the
// first format_count lines, so an unused line is never compared.
Detected Detect(const std::string& path) {
    FileInfo fi = kvxtest::Record(path);
    GetFileFormat(&fi);
    Detected d{fi.filetype, {}};
    for (int i = 0; i < fi.format_count; ++i) d.lines.push_back(kvxtest::Utf8(fi.format_line[i]));
    return d;
}

// The bytes are written under the given name, "file.bin" by default, inside a fresh temporary
// folder and detected from there. Each call therefore reads a real file through the same path as
// the samples do.
Detected DetectBytes(const std::vector<uint8_t>& data, const std::string& name = "file.bin") {
    TempDir dir;
    kvxtest::WriteFile(dir.File(name), data);
    return Detect(dir.File(name));
}

// This builds a 24-byte box: 4 bytes of big-endian size (24), the 4-character type, the
// 4-character brand and 12 zero bytes (4+4+4+12 = 24). An "ftyp" type puts the brand where the
// major brand sits.
std::vector<uint8_t> Box(const std::string& type, const std::string& brand) {
    return Bytes().U32BE(24).Text(type).Text(brand).Zeros(12).data;
}

}  // namespace

// Each refused input must leave exactly one format line with its reason. Code 1 marks a refusal
// and code 0 an unsupported form. In the case with a zero only after the first MiB, the zero byte
// sits at offset (1 << 20) + 10 and the file is still called text.
TEST(Detection, Refusals) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int code;
        // The expected format line, in the library's own wording.
        const char* line;
    } cases[] = {
        {"empty", {}, 1, "解析不可(ファイルサイズ=0)"},
        {"text", Bytes().Text("plain text\r\n").data, 1, "解析不可(テキストファイル=0)"},
        {"zero only after the first MiB", Bytes().Fill((1 << 20) + 10, 'a').Zeros(1).data, 1,
         "解析不可(テキストファイル=0)"},
        {"executable", Bytes().Text("MZ").Zeros(100).data, 1, "解析不可(EXEファイル)"},
        {"zip", Bytes().Text("PK").Raw({3, 4}).Zeros(100).data, 1, "解析不可(ZIPファイル)"},
        {"zeros", Bytes().Zeros(3000).data, 1, "解析不可(ID3V2以降dummyデータover)"},
        {"zeros after ID3v2", Bytes().Append(kvxtest::Id3v2Tag(100)).Zeros(2049).Append(kvxtest::Mp3Frames(3)).data, 1,
         "解析不可(ID3V2以降dummyデータover)"},
        {"UTF-16 text", Bytes().Raw({0xFF, 0xFE, 'h', 0, 'i', 0}).data, 0, "未対応の形式"},
        {"only an ID3v2 tag", kvxtest::Id3v2Tag(64), 0, "バッファリードエラー"},
    };
    // ASSERT_EQ ends the whole test on the first case with a different line count, so later cases
    // go unchecked until that one passes.
    for (const Case& c : cases) {
        Detected d = DetectBytes(c.data);
        EXPECT_EQ(d.code, c.code) << c.what;
        ASSERT_EQ(d.lines.size(), 1u) << c.what;
        EXPECT_EQ(d.lines[0], c.line) << c.what;
    }
}

// A missing file, a folder, a FIFO and /dev/zero must each give code 2 with the single
// open-failure line.
TEST(Detection, WhatCannotBeOpened) {
    TempDir dir;
    std::string fifo = dir.File("pipe.mp3");
    // The FIFO has no writer, and opening a FIFO for reading blocks until one appears. That is one
    // reason each path goes through RunIsolated with its limit of 5.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // /dev/zero is a character device that never ends, so reading it can never reach a file size.
    for (const std::string& path : {dir.File("missing.mp3"), dir.path(), fifo, std::string("/dev/zero")}) {
        // RunIsolated returns an empty string when the body finishes normally. A non-empty result
        // is reported together with the path.
        std::string failure = kvxtest::RunIsolated(
            [&] {
                Detected d = Detect(path);
                // Exiting with status 3 is how the isolated body signals a wrong code or wrong
                // lines.
                if (d.code != 2 || d.lines != std::vector<std::string>{"ファイルをオープンできません"}) _exit(3);
            },
            5);
        EXPECT_EQ(failure, "") << path;
    }
}

// Each case is bytes built to meet one format check, and only the detected code is compared.
TEST(Detection, Checks) {
    // A single 188-byte transport packet: the 0x47 sync byte and 187 zeros.
    std::vector<uint8_t> ts188 = Bytes().Raw({0x47}).Zeros(187).data;
    // A 4-byte prefix before the same packet gives the 192-byte form (4 + 188).
    std::vector<uint8_t> ts192 = Bytes().Zeros(4).Raw({0x47}).Zeros(187).data;
    Bytes m2ts;
    // Twenty 192-byte packets are built, each with a 4-byte prefix that rises by one, then 0x47
    // 0x40 0x11 and 185 zeros (4 + 3 + 185 = 192).
    for (int i = 0; i < 20; ++i) m2ts.U32BE(0x0EBF4622u + i).Raw({0x47, 0x40, 0x11}).Zeros(185);
    // 44.1 kHz AC-3 frames of 280 bytes (frame size code 9), not at the start.
    Bytes ac3;
    ac3.Raw({0x01, 0x02, 0x03});
    // Each frame is the 5 header bytes plus 275 zeros, so 5 + 275 = 280. The three bytes written
    // first keep the sync word away from offset 0.
    for (int i = 0; i < 4; ++i) ac3.Raw({0x0B, 0x77, 0, 0, 0x49}).Zeros(275);
    // E-AC-3 frames of 200 bytes (frmsiz 99, bsid 16), not at the start.
    Bytes eac3;
    eac3.Raw({0x01, 0x02, 0x03});
    // Each frame is 6 + 194 = 200 bytes, matching frmsiz 99 read as (99 + 1) two-byte words. The
    // last header byte, 16 << 3, places bsid 16 in its top five bits.
    for (int i = 0; i < 3; ++i) eac3.Raw({0x0B, 0x77, 0x00, 99, 0x3F, 16 << 3}).Zeros(194);
    // ADTS frames of 100 bytes (LC, 48 kHz, stereo) and LOAS frames of 50.
    auto adts = [](int frames) {
        Bytes b;
        // The frame length 100 is split across the header. Byte 4 carries 100 >> 3 = 12 and byte 5
        // carries (100 & 7) << 5 = 0x80 in its top three bits, OR 0x1F. Read back, 12 << 3 | 4 =
        // 100, which equals the 7 header bytes plus 93 zeros.
        for (int i = 0; i < frames; ++i) b.Raw({0xFF, 0xF1, 0x4C, 0x80, 100 >> 3, (100 & 7) << 5 | 0x1F, 0xFC}).Zeros(93);
        return b.data;
    };
    auto loas = [](int frames) {
        Bytes b;
        // 0x56 0xE0 gives the 11-bit sync followed by the top five bits of the length, which are
        // zero. The next byte makes the length 47, so each frame is 3 + 47 = 50 bytes.
        for (int i = 0; i < frames; ++i) b.Raw({0x56, 0xE0, 47}).Zeros(47);
        return b.data;
    };
    // First pages of Ogg streams: one segment holding the packet.
    auto ogg_page = [](uint32_t serial, const std::vector<uint8_t>& packet) {
        // The page header is "OggS", version 0, type 2 (first page of a stream), 8 zero granule
        // bytes, the serial number in little-endian order and 8 zeros for sequence and CRC. That
        // makes 26 bytes, then one segment whose lacing value is the packet size.
        return Bytes().Text("OggS").Raw({0, 2}).Zeros(8).U32LE(serial).Zeros(8).Raw({1, static_cast<int>(packet.size())})
            .Append(packet).data;
    };
    // The identification packets are type byte, codec name and zeros: 1 + 6 + 23 = 30 bytes for
    // Vorbis and 1 + 6 + 35 = 42 bytes for Theora.
    const std::vector<uint8_t> vorbis = Bytes().Raw({1}).Text("vorbis").Zeros(23).data;
    const std::vector<uint8_t> theora = Bytes().Raw({0x80}).Text("theora").Zeros(35).data;
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        // The file type code that GetFileFormat must set.
        int code;
    } cases[] = {
        {"Ogg Vorbis, then Theora's first page", Bytes().Append(ogg_page(1, vorbis)).Append(ogg_page(2, theora)).data, 16},
        {"Ogg of two Vorbis streams", Bytes().Append(ogg_page(1, vorbis)).Append(ogg_page(2, vorbis)).data, 109},
        {"MP3 after two ID3v2 tags", Bytes().Append(kvxtest::Id3v2Tag(300)).Append(kvxtest::Id3v2Tag(1000)).Append(kvxtest::Mp3Frames(3)).data, 106},
        {"MP3 after 100 zero bytes", Bytes().Zeros(100).Append(kvxtest::Mp3Frames(3)).data, 106},
        {"MP3 after other data", Bytes().Raw({1, 2, 3, 0}).Append(kvxtest::Mp3Frames(3)).data, 106},
        {"length-prefixed MP3", Bytes().Raw({0, 0, 1, 0}).Zeros(256).Append(kvxtest::Mp3Frames(2)).data, 128},
        {"RIFF WAVE with a wrong size", Bytes().Text("RIFF").U32LE(1).Text("WAVEfmt ").Zeros(30).data, 101},
        {"RIFF RMP3", Bytes().Text("RIFF").U32LE(100).Text("RMP3data").Zeros(30).data, 108},
        {"RIFF CDXA", Bytes().Text("RIFF").U32LE(100).Text("CDXAfmt ").Zeros(30).data, 14},
        {"RIFF AVI", Bytes().Text("RIFF").U32LE(100).Text("AVI LIST").Zeros(30).data, 12},
        {"MPEG-2 pack", Bytes().Raw({0, 0, 1, 0xBA, 0x44}).Zeros(30).data, 17},
        {"MPEG-1 pack", Bytes().Raw({0, 0, 1, 0xBA, 0x21}).Zeros(30).data, 13},
        {"pack of no version", Bytes().Raw({0, 0, 1, 0xBA, 0xFF}).Zeros(30).data, 27},
        {"sequence header", Bytes().Raw({0, 0, 1, 0xB3, 0x16}).Zeros(30).data, 27},
        {"sequence header after junk", Bytes().Raw({1, 0, 0, 0, 1, 0xB3}).Zeros(72).Raw({0, 0, 1, 0xB5}).Zeros(8).data, 27},
        {"ISOM brand", Box("ftyp", "ISOM"), 24},
        {"mp42 brand", Box("ftyp", "mp42"), 24},
        {"M4A brand", Box("ftyp", "M4A "), 118},
        {"3g2a brand", Box("ftyp", "3g2a"), 23},
        {"mmp4 brand", Box("ftyp", "mmp4"), 23},
        {"qt brand", Box("ftyp", "qt  "), 15},
        {"moov first", Box("moov", "mvhd"), 15},
        {"unknown first box", Box("abcd", "isom"), 0},
        {"DTS 16-bit BE", Bytes().Raw({0x7F, 0xFE, 0x80, 0x01}).Zeros(30).data, 124},
        {"DTS 16-bit LE", Bytes().Raw({0xFE, 0x7F, 0x01, 0x80}).Zeros(30).data, 123},
        {"AC-3 at the start", Bytes().Raw({0x0B, 0x77}).Zeros(30).data, 114},
        {"44.1 kHz AC-3 after junk", ac3.data, 114},
        {"E-AC-3 after junk", eac3.data, 114},
        {"ADTS", adts(2), 118},
        {"ADTS after an ID3v2 tag", Bytes().Append(kvxtest::Id3v2Tag(300)).Append(adts(3)).data, 118},
        {"ADTS after other data", Bytes().Raw({1, 2, 3, 0}).Append(adts(3)).data, 118},
        {"one ADTS frame", Bytes().Append(adts(1)).Zeros(10).data, 0},
        {"LOAS", loas(3), 118},
        {"two LOAS frames", Bytes().Append(loas(2)).Zeros(10).data, 0},
        {"Ogg Vorbis", Bytes().Text("OggS").Zeros(24).Raw({1}).Text("vorbis").Zeros(20).data, 109},
        {"Ogg Opus", Bytes().Text("OggS").Zeros(24).Text("OpusHead").Zeros(20).data, 112},
        {"Ogg video stream", Bytes().Text("OggS").Zeros(25).Text("video").Zeros(20).data, 16},
        {"Ogg Theora first", Bytes().Text("OggS").Zeros(24).Raw({0x80}).Text("theora").Zeros(20).data, 16},
        {"Ogg Theora comment header first", Bytes().Text("OggS").Zeros(24).Raw({0x81}).Text("theora").Zeros(20).data, 0},
        {"Ogg FLAC", Bytes().Text("OggS").Zeros(24).Text("fLaC").Zeros(20).data, 111},
        {"Ogg FLAC, FLAC 1.1 mapping", Bytes().Text("OggS").Zeros(24).Raw({0x7F}).Text("FLAC").Zeros(20).data, 111},
        {"one TS packet", ts188, 18},
        {"one M2TS packet", ts192, 19},
        {"M2TS", m2ts.data, 19},
        {"EBML", Bytes().Raw({0x1A, 0x45, 0xDF, 0xA3}).Zeros(30).data, 26},
        {"MSF", Bytes().Text("MSFC").Zeros(30).data, 133},
    };
    // The case label appears on failure, since many cases share a code.
    for (const Case& c : cases) EXPECT_EQ(DetectBytes(c.data).code, c.code) << c.what;
}

// Each check is given a DetectBuffer holding only the built bytes, and must return -1 rather than
// look past its end.
TEST(Detection, SearchesStayWithinTheBytesRead) {
    // A sequence header whose following start code would lie past the end.
    std::vector<uint8_t> data = Bytes().Raw({1, 0, 0, 0, 1, 0xB3}).Zeros(20).data;
    kvx::DetectBuffer b(data.data(), data.size());
    EXPECT_EQ(kvx::MpegSequenceCheck(b, 0), -1);
    // An AC-3 frame longer than what remains ends the search.
    std::vector<uint8_t> ac3 = Bytes().Raw({0x0B, 0x77, 0, 0, 0x25}).Zeros(100).data;
    kvx::DetectBuffer a(ac3.data(), ac3.size());
    EXPECT_EQ(kvx::Ac3Check(a, 0), -1);
    // The two sync bytes lie 201 bytes apart, which fits neither the 188-byte nor the 192-byte
    // packet.
    std::vector<uint8_t> ts = Bytes().Raw({0x47}).Zeros(200).Raw({0x47}).Zeros(200).data;
    kvx::DetectBuffer t(ts.data(), ts.size());
    int size = 0;
    EXPECT_EQ(kvx::MpegTsCheck(t, &size), -1);
}

// The path is built so that its UTF-16 form fills the record's 256 path units exactly, leaving no
// room for a terminating zero. The folder takes f units, the 'a's take 256 - f - 4 and ".ac3"
// takes 4.
TEST(Detection, PathOfExactlyTheRecordsLength) {
    TempDir dir;
    std::string folder = dir.path() + "/";
    std::string path = folder + std::string(256 - folder.size() - 4, 'a') + ".ac3";
    // This holds only while the temporary folder's path is plain ASCII, so that one byte gives one
    // UTF-16 unit.
    ASSERT_EQ(kvxtest::Wide(path).size(), 256u);
    kvxtest::WriteFile(path, Bytes().Raw({0x0B, 0x77}).Zeros(30).data);
    EXPECT_EQ(Detect(path).code, 114);
}

// Every sample gets the code its content calls for.
TEST(Detection, Samples) {
    // Every sample name mapped to the code its content calls for. The loop below fails on any
    // probed sample missing here.
    const std::map<std::string, int> expected = {
        {"3gp_gst_h263_amr.3gp", 23},
        {"3gp_h263_aac.3gp", 23},       {"ac3_51_448k.ac3", 114},       {"ac3_stereo_44100.ac3", 114},
        {"avi_gst_h264_pcm.avi", 12},   {"avi_gst_mpeg4_mp3.avi", 12},  {"avi_h264_mp3vbr.avi", 12},
        {"avi_libxvid_pcm.avi", 12},    {"avi_mencoder_lavc_mp3vbr.avi", 12}, {"avi_mencoder_xvid_packed_mp3.avi", 12},
        {"avi_mjpeg_pcm.avi", 12},      {"avi_mpeg4_dx50_ac3.avi", 12}, {"avi_mpeg4_mp3_ac3_two_audio.avi", 12},
        {"avi_mpeg4_xvid_mp3.avi", 12}, {"avi_msmpeg4_mp3.avi", 12},    {"dts_51.dts", 124},
        {"dvd_ntsc_169_ac3.vob", 17},   {"flac_stereo.flac", 117},      {"flv_flv1_mp3.flv", 28},
        {"m2ts_h264_ac3.m2ts", 19},     {"m4a_aac.m4a", 118},           {"mkv_h264_ac3_mkvmerge.mkv", 26},
        {"m2ts_gst_h264_ac3.m2ts", 19}, {"m2ts_h264_dts.m2ts", 19},     {"m2ts_h264_lpcm.m2ts", 19},
        {"m4a_alac.m4a", 118},          {"m4a_alac_tagged.m4a", 118},
        {"m4a_gst_aac_tagged.m4a", 24},  // GStreamer's brand is mp42
        {"mov_gst_h264_ac3.mov", 15},   {"mov_gst_mjpeg_pcm.mov", 15},  {"mov_h264_ac3.mov", 15},
        {"mov_mjpeg_pcm.mov", 15},
        {"mov_mpeg4_aac.mov", 15},      {"mp2_192k.mp2", 106},          {"mp3_cbr128_id3v2_id3v1.mp3", 106},
        {"mp3_cbr64_mono_id3v1.mp3", 106}, {"mp3_cbr96_id3v2_apev2_id3v1.mp3", 106}, {"mp3_mono_22050.mp3", 106}, {"mp3_vbr_id3v2.mp3", 106},
        {"mp4_fragmented.mp4", 24},     {"mp4_h264_aac.mp4", 24},       {"mpeg1_system.mpg", 13},
        {"mp4_gst_fragmented.mp4", 24}, {"mp4_gst_h264_aac.mp4", 24},   {"mp4_gst_mpeg4_mp3.mp4", 24},
        {"mp4_mpeg4_mp3.mp4", 24},      {"mp4_v1_timescale.mp4", 24},
        {"mpeg2_ps_pal_mp2.mpg", 17},   {"mpeg2_video_es.m2v", 27},
        {"musepack.mpc", 116},          // stream version 8 ("MPCK")
        {"ogg_flac.oga", 111},          // FLAC 1.1 mapping: "\x7FFLAC" where the old "fLaC" stood
        {"ogg_opus.opus", 112},         {"ogg_speex.spx", 110},         {"ogg_vorbis.ogg", 109},
        {"ogg_opus_48k.opus", 112},     {"ogg_opus_ffmpeg.opus", 112},  {"ogg_speex_nb.spx", 110},
        {"ogg_speex_wb_ffmpeg.spx", 110}, {"ogg_speex_wb_vbr.spx", 110}, {"ogg_vorbis_ffmpeg.ogg", 109},
        {"ogm_mp3_only.ogm", 16},       {"ogm_xvid_mp3_ac3_vorbis_srt.ogm", 16},
        {"rm_rv10_ac3.rm", 21},         {"ts_mpeg2_mp2.ts", 18},        {"tta_stereo.tta", 120},
        {"ts_gst_h264_aac.ts", 18},     {"ts_gst_mpeg2_mp2.ts", 18},    {"ts_h264_aac.ts", 18},
        {"ts_h264_ac3_mp2.ts", 18},     {"ts_hevc_aac.ts", 18},
        {"tsb_atsc_h264_eac3.ts", 18},  {"tsb_dvb_h264_ac3.ts", 18},    {"tsb_dvb_h264_eac3.ts", 18},
        {"tsb_gst_h264_opus.ts", 18},   {"tsb_gst_hevc_ac3.ts", 18},    {"tsb_gst_radio_aac.ts", 18},
        {"tsb_h264_latm.ts", 18},       {"tsb_h264_opus3.ts", 18},      {"tsb_hevc10_422_aac.ts", 18},
        {"tsb_mpeg4_mp2.ts", 18},       {"tsb_radio_mp2.ts", 18},
        {"wav_mp3.wav", 101},           {"wav_msadpcm.wav", 101},       {"wav_pcm16_stereo.wav", 101},
        {"wav_pcm24_96k_51.wav", 101},  {"wavpack_hybrid.wv", 125},     {"wavpack_hybrid.wvc", 125},
        {"flac_tags_cue_picture.flac", 117}, {"wavpack_dsd.wv", 125}, {"wavpack_float.wv", 125}, {"wavpack_lossless.wv", 125},
        {"webm_vp8_vorbis.webm", 26},   {"wma_wmav2.wma", 20},          {"wmv_wmv2_wmav2.wmv", 20},
        {"mkv_dts.mkv", 26},            {"mkv_dx50_ac3_compressed_mkvmerge.mkv", 26}, {"mkv_eac3_mkvmerge.mkv", 26},
        {"mkv_flac.mkv", 26},           {"mkv_h264_ac3_aac2_subs.mkv", 26}, {"mkv_mpeg2_mp2.mkv", 26},
        {"mkv_pcm.mkv", 26},            {"mkv_tracks_after_cluster.mkv", 26}, {"mkv_truehd.mkv", 26},
        {"mkv_xvid_mp3_mkvmerge.mkv", 26}, {"webm_av1_opus.webm", 26},  {"webm_vp9_opus_mkvmerge.webm", 26},
        {"flv_flv1_adpcm.flv", 28},     {"flv_flv1_nellymoser.flv", 28}, {"flv_flvmeta_flv1_mp3.flv", 28},
        {"flv_gst_h264_mp3.flv", 28},   {"flv_h264_aac.flv", 28},       {"flv_h264_aac_nometa.flv", 28},
        {"flv_yamdi_h264_aac.flv", 28}, {"rm_rv20_real144.rm", 21},     {"wma_gst_wmav2.wma", 20},
        {"wmv_wmv1_wmav1.wmv", 20},
        {"flv_gst_streamable.flv", 28}, {"flv_gst_h264_vfr.flv", 28},   {"flv_h264_vfr.flv", 28},
        {"flv_flv1_mp3_nometa.flv", 28}, {"m4a_aac_mono.m4a", 118},     {"m4a_gst_aac_mono.m4a", 24},
        {"m4a_alac_96k.m4a", 118},      {"m4a_gst_alac_96k.m4a", 24},   {"mov_gst_fragmented.mov", 15},
        {"mp4_av1.mp4", 24},            {"mp4_flac_96k.mp4", 24},       {"mp4_frag_duration.mp4", 24},
        {"mp4_gst_finalised.mp4", 24},  {"mp4_gst_hevc.mp4", 24},       {"mp4_gst_opus_mono.mp4", 24},
        {"mp4_hevc.mp4", 24},           {"mp4_opus.mp4", 24},           {"mp4_truehd.mp4", 24},
        {"mp4_vp9.mp4", 24},            {"mkv_hevc.mkv", 26},           {"mkv_mkvmerge_hevc.mkv", 26},
        {"avi_mpeg4_500k_mp3vbr.avi", 12}, {"dsf_cover_art.dsf", 131},
        {"mkv_av1_svt_10bit_opus.mkv", 26}, {"mkv_gst_av1_444.mkv", 26}, {"mkv_gst_h264_vfr_aac.mkv", 26},
        {"mkv_gst_vp9_vorbis.mkv", 26}, {"mkv_h264_aac_no_default_duration.mkv", 26}, {"mkv_truehd_50.mkv", 26},
        {"mkv_truehd_50_mkvmerge.mkv", 26}, {"mkv_truehd_51.mkv", 26}, {"mkv_vp9_444_mkvmerge.mkv", 26},
        {"webm_gst_live_vp8_opus.webm", 26}, {"webm_vp9_10bit.webm", 26},
        {"ogg_gst_speex_nb.spx", 110},
        {"ogg_theora_vorbis.ogv", 16}, {"ogg_theora_opus.ogv", 16}, {"ogg_theora_flac.ogv", 16},  // Theora first
        {"ogg_gst_theora_vorbis.ogv", 16}, {"ogg_gst_theora_speex.ogv", 16},
        {"wavpack_ffmpeg.wv", 125}, {"wavpack_ffmpeg_51.wv", 125},
        {"mp4_hevc10.mp4", 24}, {"mov_hevc_422_10bit.mov", 15}, {"mp4_hevc_fields.mp4", 24},
        {"mp4_av1_svt_10bit.mp4", 24}, {"mp4_gst_av1.mp4", 24}, {"mp4_vp9_444_10bit.mp4", 24},
        {"mp4_truehd_50.mp4", 24}, {"mkv_mkvmerge_hevc_422_10bit.mkv", 26},
        {"mkv_av1_hdr10.mkv", 26}, {"mkv_gst_hevc_hdr10.mkv", 26}, {"mkv_hevc_hdr10.mkv", 26}, {"mkv_hevc_hlg.mkv", 26},
        {"mkv_mkvmerge_hevc_hdr10.mkv", 26}, {"mp4_av1_hdr10.mp4", 24}, {"mp4_gst_hevc_hdr10.mp4", 24},
        {"mp4_gst_hevc_hlg.mp4", 24}, {"mp4_h264_aac2_movtext_chapters.mp4", 24}, {"mp4_hevc_hdr10.mp4", 24},
        {"ts_gst_hevc_hdr10.ts", 18}, {"ts_hevc_hdr10.ts", 18},
        {"mkv_gst_two_languages.mkv", 26}, {"mkv_mkvmerge_av1_hdr10.mkv", 26}, {"mp4_gst_av1_hdr10.mp4", 24},
        {"ogg_gst_vorbis_language.ogg", 109}, {"ogg_two_vorbis_languages.ogg", 109},
        {"ogm_vorbis_text_languages.ogm", 109}, {"wmv_wmv2_wmav2_languages.wmv", 20},
        {"mkv_gst_h264_vorbis_subtitles.mkv", 26}, {"mkv_h264_aac_chapters.mkv", 26}, {"ts_gst_h264_dvbsub.ts", 18}, {"ts_h264_dvbsub_ffmpeg.ts", 18},
        // Bare E-AC-3 files take the AC-3 code, bare ADTS and LOAS files the AAC one.
        {"eac3_51_384k.eac3", 114}, {"eac3_stereo_44100.ec3", 114}, {"eac3_gst_stereo.ec3", 114},
        {"aac_adts_stereo.aac", 118}, {"aac_adts_id3v2.aac", 118}, {"aac_gst_adts.aac", 118},
        {"aac_latm_stereo.loas", 118}, {"aac_gst_latm_mono.loas", 118},
        {"ts_hls_h264_tick.ts", 18}, {"ts_gst_h264_tick.ts", 18}, {"ts_hls_hevc10_notiming.ts", 18},
        {"ts_gst_hevc_notiming.ts", 18}, {"ts_mpeg4_mp2.ts", 18}, {"ts_gst_mpeg4.ts", 18}, {"m2ts_h264_aac.m2ts", 19},
        {"avi_mpeg4_ac3_51_extensible.avi", 12}, {"flv_h264_2997_nometa.flv", 28}, {"mkv_mkvmerge_ac3_past_head.mkv", 26},
        {"mov_gst_pcm_s24be.mov", 15}, {"mov_pcm_f32be.mov", 15}, {"mov_pcm_s24be.mov", 15},
        {"mp4_gst_fragmented_cut.mp4", 24}, {"mp4_h264_eac3_51.mp4", 24}, {"mp4_h264_late_video.mp4", 24},
        {"mp4_mkvmerge_late_video.mp4", 24}, {"webm_live_vp8_opus.webm", 26}, {"wmv_gst_wmv2_wmav2.wmv", 20},
        // Audio first, Theora after it: video; two Vorbis streams: Vorbis.
        {"ogg_vorbis_theora.ogv", 16}, {"ogg_two_vorbis.ogg", 109}, {"ogg_gst_two_vorbis.ogg", 109},
    };
    // Counts the probed samples that were checked, for the size comparison after the loop.
    size_t seen = 0;
    // Only the names from the probe table are used, and its rows are ignored.
    for (const auto& [name, row] : kvxtest::ProbeTable()) {
        (void)row;
        auto it = expected.find(name);
        // ASSERT_NE stops the test at the first unlisted sample instead of comparing against a
        // missing entry.
        ASSERT_NE(it, expected.end()) << "a sample without an expected code: " << name;
        EXPECT_EQ(Detect(kvxtest::SamplePath(name)).code, it->second) << name;
        ++seen;
    }
    // Equality also fails when the map lists a name that the probe table no longer has.
    EXPECT_EQ(seen + 1, expected.size());  // the correction file has no ffprobe row
    // The .wvc correction file is detected on its own, with the same code as the WavPack files.
    EXPECT_EQ(Detect(kvxtest::SamplePath("wavpack_hybrid.wvc")).code, 125);
}
