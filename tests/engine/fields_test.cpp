// SPDX-License-Identifier: MIT
// The structured view: every sample's fields against what ffprobe recorded
// of it, the ten exports' record untouched by it, and the HDR, language,
// subtitle and chapter fields of the samples that carry them.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kvx.h"
#include "test_support.h"

namespace {

struct Analysis {
    FileInfo info;
    std::unique_ptr<KvxFields> fields = std::make_unique<KvxFields>();
};

Analysis AnalyzeFields(const std::string& path) {
    Analysis a;
    a.info = kvxtest::Record(path);
    GetFileFormat(&a.info);
    GetInfoFields(&a.info, a.fields.get());
    return a;
}

const KvxStream* First(const KvxFields& f, int kind) {
    for (int i = 0; i < f.stream_count; ++i)
        if (f.streams[i].kind == kind) return &f.streams[i];
    return nullptr;
}

// ffprobe's names of the H.273 code points the samples carry.
std::string PrimariesName(int code) {
    static const std::map<int, std::string> names = {{1, "bt709"}, {5, "bt470bg"}, {6, "smpte170m"}, {9, "bt2020"}};
    return names.count(code) ? names.at(code) : std::to_string(code);
}
std::string TransferName(int code) {
    static const std::map<int, std::string> names = {{1, "bt709"},        {6, "smpte170m"}, {14, "bt2020-10"},
                                                     {16, "smpte2084"},   {18, "arib-std-b67"}};
    return names.count(code) ? names.at(code) : std::to_string(code);
}
std::string MatrixName(int code) {
    // 5 and 6 name the same coefficients; ffprobe writes what the stream says.
    static const std::map<int, std::string> names = {{1, "bt709"}, {5, "bt470bg"}, {6, "bt470bg"}, {9, "bt2020nc"}};
    return names.count(code) ? names.at(code) : std::to_string(code);
}

// Where the fields and ffprobe differ on purpose, by sample and field.  Each
// reason is told once, in the closing comment of its group.
const std::set<std::string> kKnownDifferences = {
    // The report's play time, which the fields give as it is: transport
    // streams count from the first to the last video time stamp (no last
    // frame's length), AVI by frames, program streams by the GOP time codes,
    // MP4 by the movie header; ffprobe takes the longest stream's end.
    "avi_h264_mp3vbr.avi playtime", "avi_mencoder_lavc_mp3vbr.avi playtime", "dvd_ntsc_169_ac3.vob playtime",
    "m2ts_gst_h264_ac3.m2ts playtime", "m2ts_h264_aac.m2ts playtime", "m2ts_h264_dts.m2ts playtime",
    "m2ts_h264_lpcm.m2ts playtime", "mp4_frag_duration.mp4 playtime", "mp4_fragmented.mp4 playtime",
    "mpeg2_ps_pal_mp2.mpg playtime", "ts_gst_h264_aac.ts playtime", "ts_gst_h264_tick.ts playtime",
    "ts_gst_hevc_notiming.ts playtime", "ts_h264_aac.ts playtime", "ts_hevc_aac.ts playtime",
    "ts_hls_h264_tick.ts playtime", "ts_hls_hevc10_notiming.ts playtime", "tsb_gst_h264_opus.ts playtime",
    "tsb_gst_hevc_ac3.ts playtime", "tsb_h264_latm.ts playtime", "tsb_hevc10_422_aac.ts playtime",
    "ts_hevc_hdr10.ts playtime", "ts_gst_hevc_hdr10.ts playtime",
    // ffprobe's MusePack SV8 length and its ASF duration (the preroll left in) are its own.
    "musepack.mpc playtime", "wmv_gst_wmv2_wmav2.wmv playtime",
    // ASF's language list holds RFC 1766 tags ("en", "ja"), given as the file
    // states them; ffprobe turns them into ISO 639-2 codes.
    "wmv_wmv2_wmav2_languages.wmv video_language", "wmv_wmv2_wmav2_languages.wmv audio_language",
    // Cover art (an attached picture) is no stream of the recording here.
    "dsf_cover_art.dsf video", "flac_tags_cue_picture.flac video",
    // DSD: ffprobe counts the rate in bytes of eight samples; DSD streams get
    // no codec fields yet.  Ogg FLAC is reported unsupported.
    "dsf_cover_art.dsf audio_codec", "dsf_cover_art.dsf sample_rate", "dsf_cover_art.dsf channels",
    "wavpack_dsd.wv sample_rate", "wavpack_dsd.wv channels", "ogg_flac.oga audio_codec",
    "ogg_flac.oga sample_rate", "ogg_flac.oga channels", "ogg_flac.oga playtime",
    // A track entry past the first mebibyte: its stream is not read.
    "mkv_tracks_after_cluster.mkv audio_codec", "mkv_tracks_after_cluster.mkv sample_rate",
    "mkv_tracks_after_cluster.mkv channels",
    // MP3 in MP4: the sound entry's count (ISO files fix it at 2); MusePack
    // states no channel count in the fields.
    "mp4_mpeg4_mp3.mp4 channels", "musepack.mpc channels",
    // The FLV metadata's frame rate, and field pictures (ffprobe counts
    // fields); streams whose headers state no rate and whose stamps give none.
    "flv_flvmeta_flv1_mp3.flv frame_rate", "flv_yamdi_h264_aac.flv frame_rate", "mp4_hevc_fields.mp4 frame_rate",
    "tsb_mpeg4_mp2.ts frame_rate",
    // Profiles, depths and colour that only a decoder of the frames would
    // give: MJPEG, VP8, and AVI and Matroska streams read by their codec tag
    // alone.
    "avi_gst_h264_pcm.avi video_profile", "avi_gst_h264_pcm.avi video_bits", "avi_gst_h264_pcm.avi primaries",
    "avi_gst_h264_pcm.avi transfer", "avi_gst_h264_pcm.avi matrix", "avi_h264_mp3vbr.avi video_profile",
    "avi_h264_mp3vbr.avi video_bits", "avi_mjpeg_pcm.avi video_profile", "avi_mjpeg_pcm.avi video_bits",
    "avi_gst_mpeg4_mp3.avi video_profile", "avi_libxvid_pcm.avi video_profile",
    "avi_mencoder_lavc_mp3vbr.avi video_profile", "avi_mencoder_xvid_packed_mp3.avi video_profile",
    "avi_mpeg4_500k_mp3vbr.avi video_profile", "avi_mpeg4_ac3_51_extensible.avi video_profile",
    "avi_mpeg4_dx50_ac3.avi video_profile", "avi_mpeg4_mp3_ac3_two_audio.avi video_profile",
    "avi_mpeg4_xvid_mp3.avi video_profile", "mkv_mpeg2_mp2.mkv video_profile",
    "mkv_xvid_mp3_mkvmerge.mkv video_profile", "mov_gst_mjpeg_pcm.mov video_profile",
    "mov_gst_mjpeg_pcm.mov video_bits", "mov_mjpeg_pcm.mov video_profile", "mov_mjpeg_pcm.mov video_bits",
    "ogm_xvid_mp3_ac3_vorbis_srt.ogm video_profile", "webm_gst_live_vp8_opus.webm video_profile",
    "webm_live_vp8_opus.webm video_profile", "webm_vp8_vorbis.webm video_profile",
    // HEVC range extensions: the field names the profile ("Main 4:2:2 10"),
    // ffprobe the family ("Rext").
    "mkv_mkvmerge_hevc_422_10bit.mkv video_profile", "mov_hevc_422_10bit.mov video_profile",
    "tsb_hevc10_422_aac.ts video_profile",
    // JPEG colour (the JFIF convention) is ffprobe's assumption, not a
    // stated figure; MPEG-2's sequence display extension is not read; the
    // AV1 file's colr box states 6/6/6 where ffprobe reports the sequence
    // header (unspecified).
    "avi_mjpeg_pcm.avi matrix", "mov_mjpeg_pcm.mov matrix", "mov_gst_mjpeg_pcm.mov matrix",
    "mov_gst_mjpeg_pcm.mov primaries", "mov_gst_mjpeg_pcm.mov transfer", "ts_gst_mpeg2_mp2.ts primaries",
    "ts_gst_mpeg2_mp2.ts transfer", "ts_gst_mpeg2_mp2.ts matrix", "mp4_gst_av1.mp4 primaries",
    "mp4_gst_av1.mp4 transfer", "mp4_gst_av1.mp4 matrix",
};

// The differences between one sample's fields and ffprobe's row, as
// "sample field" keys with the two values for messages.
void Compare(const std::string& name, const kvxtest::ProbeRow& row, std::map<std::string, std::string>& out) {
    const Analysis a = AnalyzeFields(kvxtest::SamplePath(name));
    const KvxFields& f = *a.fields;
    auto differ = [&](const char* field, const std::string& ours, const std::string& theirs) {
        if (ours != theirs) out[name + " " + field] = "fields '" + ours + "', ffprobe '" + theirs + "'";
    };
    auto text = [](const char* field) { return std::string(field); };
    if (row.width != 0) {
        const KvxStream* v = First(f, KVX_KIND_VIDEO);
        if (v == nullptr) {
            out[name + " video"] = "no video stream";
        } else {
            const uint64_t p = v->present;
            differ("size", (p & KVX_HAS_SIZE) ? std::to_string(v->width) + "x" + std::to_string(v->height) : "",
                   std::to_string(row.width) + "x" + std::to_string(row.height));
            if (!row.frame_rate.empty() && row.frame_rate != "0/0") {
                const double theirs = kvxtest::FrameRate(row.frame_rate);
                const double ours = (p & KVX_HAS_FRAME_RATE) ? static_cast<double>(v->fps_num) / v->fps_den : 0;
                if (std::fabs(ours - theirs) > 0.01) differ("frame_rate", std::to_string(ours), row.frame_rate);
            }
            differ("video_codec", text(v->codec), row.video_codec);
            if (!row.video_profile.empty()) differ("video_profile", text(v->profile), row.video_profile);
            if (!row.video_bits.empty())
                differ("video_bits", (p & KVX_HAS_BIT_DEPTH) ? std::to_string(v->bit_depth) : "", row.video_bits);
            differ("video_language", v->language[0] ? text(v->language) : "und",
                   row.video_language.empty() ? "und" : row.video_language);
            differ("primaries", (p & KVX_HAS_PRIMARIES) ? PrimariesName(v->primaries) : "", row.color_primaries);
            differ("transfer", (p & KVX_HAS_TRANSFER) ? TransferName(v->transfer) : "", row.color_transfer);
            differ("matrix", (p & KVX_HAS_MATRIX) ? MatrixName(v->matrix) : "",
                   row.color_space == "smpte170m" ? "bt470bg" : row.color_space);
        }
    }
    if (row.sample_rate != 0) {
        const KvxStream* s = First(f, KVX_KIND_AUDIO);
        const KvxStream none{};
        const KvxStream& au = s != nullptr ? *s : none;
        differ("sample_rate", (au.present & KVX_HAS_SAMPLE_RATE) ? std::to_string(au.sample_rate) : "",
               std::to_string(row.sample_rate));
        differ("channels", (au.present & KVX_HAS_CHANNELS) ? std::to_string(au.channels) : "",
               std::to_string(row.channels));
        differ("audio_codec", text(au.codec), row.audio_codec);
        if (!row.audio_profile.empty()) differ("audio_profile", text(au.profile), row.audio_profile);
        differ("audio_language", au.language[0] ? text(au.language) : "und",
               row.audio_language.empty() ? "und" : row.audio_language);
    }
    if (row.duration > 0) {
        const double ours = (f.present & KVX_HAS_PLAYTIME) ? f.playtime : 0;
        if (std::fabs(ours - row.duration) > std::max(0.05, 0.02 * row.duration))
            differ("playtime", std::to_string(ours), std::to_string(row.duration));
    }
}

TEST(Fields, AgreeWithFfprobeOnEverySample) {
    std::map<std::string, std::string> found;
    for (const auto& [name, row] : kvxtest::ProbeTable()) Compare(name, row, found);
    std::string unexpected, gone;
    for (const auto& [key, what] : found)
        if (!kKnownDifferences.count(key)) unexpected += "  " + key + ": " + what + "\n";
    for (const std::string& key : kKnownDifferences)
        if (!found.count(key)) gone += "  " + key + "\n";
    EXPECT_EQ(unexpected, "") << "differences from ffprobe with no reason listed";
    EXPECT_EQ(gone, "") << "listed differences that no longer occur";
}

// The ten exports' record is the same whether the structured view is filled.
TEST(Fields, LeaveTheRecordAsGetInfoWritesIt) {
    for (const char* name : {"mkv_h264_ac3_aac2_subs.mkv", "mp4_h264_eac3_51.mp4", "ts_h264_ac3_mp2.ts",
                             "dvd_ntsc_169_ac3.vob", "avi_mpeg4_mp3_ac3_two_audio.avi", "flac_stereo.flac"}) {
        const FileInfo plain = kvxtest::Analyze(kvxtest::SamplePath(name));
        const Analysis structured = AnalyzeFields(kvxtest::SamplePath(name));
        EXPECT_EQ(std::memcmp(&plain, &structured.info, sizeof plain), 0) << name;
        EXPECT_GT(structured.fields->stream_count, 0) << name;
    }
}

TEST(Fields, AbsentFiguresStayAbsent) {
    // A file that cannot be opened: no container, no streams, nothing present.
    const Analysis missing = AnalyzeFields("/nonexistent/kelvara-fields.mkv");
    EXPECT_EQ(missing.fields->stream_count, 0);
    EXPECT_EQ(missing.fields->present, 0u);
    EXPECT_STREQ(missing.fields->container, "");
    // An audio file states no picture: no video bits, no frame rate.
    const Analysis flac = AnalyzeFields(kvxtest::SamplePath("flac_stereo.flac"));
    ASSERT_EQ(flac.fields->stream_count, 1);
    const KvxStream& s = flac.fields->streams[0];
    EXPECT_EQ(s.present & (KVX_HAS_SIZE | KVX_HAS_FRAME_RATE | KVX_HAS_PRIMARIES | KVX_HAS_ID), 0u);
    EXPECT_EQ(s.present & (KVX_HAS_SAMPLE_RATE | KVX_HAS_CHANNELS | KVX_HAS_BIT_DEPTH | KVX_HAS_FRAMES),
              static_cast<uint64_t>(KVX_HAS_SAMPLE_RATE | KVX_HAS_CHANNELS | KVX_HAS_BIT_DEPTH | KVX_HAS_FRAMES));
    EXPECT_EQ(s.frames, 132300);
}

// Languages, titles, flags and subtitle streams of a Matroska file written
// by ffmpeg, in track order.
TEST(Fields, MatroskaTracksKeepTheirNamingAndKinds) {
    const Analysis a = AnalyzeFields(kvxtest::SamplePath("mkv_h264_ac3_aac2_subs.mkv"));
    const KvxFields& f = *a.fields;
    EXPECT_STREQ(f.container, "matroska");
    ASSERT_EQ(f.stream_count, 6);
    const struct {
        int kind;
        const char* codec;
        const char* language;
        int is_default;
    } expected[] = {{KVX_KIND_VIDEO, "h264", "und", 0},    {KVX_KIND_AUDIO, "ac3", "jpn", 1},
                    {KVX_KIND_AUDIO, "aac", "eng", 0},     {KVX_KIND_AUDIO, "aac", "fre", 0},
                    {KVX_KIND_SUBTITLE, "subrip", "jpn", 1}, {KVX_KIND_SUBTITLE, "ass", "eng", 0}};
    for (int i = 0; i < 6; ++i) {
        const KvxStream& s = f.streams[i];
        EXPECT_EQ(s.kind, expected[i].kind) << i;
        EXPECT_STREQ(s.codec, expected[i].codec) << i;
        EXPECT_STREQ(s.language, expected[i].language) << i;
        EXPECT_EQ(s.is_default, expected[i].is_default) << i;
        EXPECT_EQ(s.id, i + 1) << i;
    }
}

// HDR as each writer stores it: x265's SEI in the configuration record (MP4,
// Matroska) or in the stream (TS), Matroska's Colour and mastering metadata
// (mkvmerge; GStreamer's muxer writes its own luminance there, which the
// field gives as the file states it), AV1 metadata OBUs, and the transfer
// alone (GStreamer's MP4, whose SEI lies in the first sample, not read).
TEST(Fields, HdrOfTheSamples) {
    const struct {
        const char* name;
        const char* codec;
        const char* hdr;
        int transfer;
        double max_luminance;  // 0: no mastering display stated
        double min_luminance;
    } cases[] = {
        {"mp4_hevc_hdr10.mp4", "hevc", "HDR10", 16, 1000, 0.005},
        {"mkv_hevc_hdr10.mkv", "hevc", "HDR10", 16, 1000, 0.005},
        {"ts_hevc_hdr10.ts", "hevc", "HDR10", 16, 1000, 0.005},
        {"mkv_mkvmerge_hevc_hdr10.mkv", "hevc", "HDR10", 16, 1000, 0.005},
        // The first frame's SEI speaks before the track's mastering elements,
        // where GStreamer's muxer wrote 200 and 0.001 cd/m2 for the same display.
        {"mkv_gst_hevc_hdr10.mkv", "hevc", "HDR10", 16, 1000, 0.005},
        {"ts_gst_hevc_hdr10.ts", "hevc", "HDR10", 16, 1000, 0.005},
        {"mp4_gst_hevc_hdr10.mp4", "hevc", "HDR10", 16, 1000, 0.005},  // SEI of the first sample
        {"mkv_av1_hdr10.mkv", "av1", "HDR10", 16, 1000, 0.005},
        {"mkv_mkvmerge_av1_hdr10.mkv", "av1", "HDR10", 16, 1000, 0.005},
        {"mp4_av1_hdr10.mp4", "av1", "HDR10", 16, 1000, 0.005},  // metadata OBUs of the first sample
        {"mp4_gst_av1_hdr10.mp4", "av1", "HDR10", 16, 1000, 0.005},
        {"mkv_hevc_hlg.mkv", "hevc", "HLG", 18, 0, 0},
        {"mp4_gst_hevc_hlg.mp4", "hevc", "HLG", 18, 0, 0},
    };
    for (const auto& c : cases) {
        const Analysis a = AnalyzeFields(kvxtest::SamplePath(c.name));
        const KvxStream* v = First(*a.fields, KVX_KIND_VIDEO);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_STREQ(v->codec, c.codec) << c.name;
        EXPECT_STREQ(v->hdr_format, c.hdr) << c.name;
        EXPECT_EQ(v->primaries, 9) << c.name;
        EXPECT_EQ(v->transfer, c.transfer) << c.name;
        EXPECT_EQ(v->bit_depth, 10) << c.name;
        EXPECT_EQ((v->present & KVX_HAS_MASTERING) != 0, c.max_luminance > 0) << c.name;
        if (c.max_luminance == 0) continue;
        // --master-display G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450) --max-cll 1000,400
        // (AV1 codes the chromaticities in 1/65536: 1e-4 covers its rounding).
        const double expected[8] = {0.265, 0.69, 0.15, 0.06, 0.68, 0.32, 0.3127, 0.329};
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(v->mastering[i], expected[i], 1e-4) << c.name << " " << i;
        EXPECT_NEAR(v->mastering[8], c.max_luminance, 1e-3) << c.name;
        EXPECT_NEAR(v->mastering[9], c.min_luminance, 1e-3) << c.name;
        EXPECT_EQ(v->max_cll, 1000) << c.name;
        EXPECT_EQ(v->max_fall, 400) << c.name;
    }
}

// Languages, titles and subtitle streams as further writers store them:
// Ogg comments (ffmpeg, GStreamer, ogmmerge with a text stream), GStreamer's
// Matroska track names, DVB subtitling descriptors (GStreamer, ffmpeg), and
// ASF's language list.
TEST(Fields, LanguagesTitlesAndSubtitlesOfTheSamples) {
    const struct {
        const char* name;
        int index;  // of the stream in the record
        int kind;
        const char* codec;
        const char* language;
        const char* title;
    } cases[] = {
        {"ogg_two_vorbis_languages.ogg", 0, KVX_KIND_AUDIO, "vorbis", "jpn", ""},
        {"ogg_two_vorbis_languages.ogg", 1, KVX_KIND_AUDIO, "vorbis", "eng", ""},
        {"ogg_gst_vorbis_language.ogg", 0, KVX_KIND_AUDIO, "vorbis", "ja", "Commentary"},
        {"ogm_vorbis_text_languages.ogm", 0, KVX_KIND_AUDIO, "vorbis", "Japanese", "Commentary"},
        {"ogm_vorbis_text_languages.ogm", 1, KVX_KIND_SUBTITLE, "text", "English", ""},
        {"mkv_gst_two_languages.mkv", 1, KVX_KIND_AUDIO, "vorbis", "jpn", "Japanese"},
        {"mkv_gst_two_languages.mkv", 2, KVX_KIND_AUDIO, "vorbis", "eng", "English"},
        {"mkv_gst_h264_vorbis_subtitles.mkv", 2, KVX_KIND_SUBTITLE, "subrip", "fre", "French"},
        {"ts_gst_h264_dvbsub.ts", 1, KVX_KIND_SUBTITLE, "dvb_subtitle", "ger", ""},
        {"ts_h264_dvbsub_ffmpeg.ts", 1, KVX_KIND_SUBTITLE, "dvb_subtitle", "fra", ""},
        {"wmv_wmv2_wmav2_languages.wmv", 0, KVX_KIND_VIDEO, "wmv2", "en", ""},
        {"wmv_wmv2_wmav2_languages.wmv", 1, KVX_KIND_AUDIO, "wmav2", "ja", ""},
        {"ogg_vorbis.ogg", 0, KVX_KIND_AUDIO, "vorbis", "", ""},  // no LANGUAGE comment: absent
    };
    for (const auto& c : cases) {
        const Analysis a = AnalyzeFields(kvxtest::SamplePath(c.name));
        ASSERT_LT(c.index, a.fields->stream_count) << c.name;
        const KvxStream& s = a.fields->streams[c.index];
        EXPECT_EQ(s.kind, c.kind) << c.name << " " << c.index;
        EXPECT_STREQ(s.codec, c.codec) << c.name << " " << c.index;
        EXPECT_STREQ(s.language, c.language) << c.name << " " << c.index;
        EXPECT_STREQ(s.title, c.title) << c.name << " " << c.index;
    }
}

// MP4 naming from ffmpeg: mdhd languages, a timed-text track (and not the
// chapter track beside it), and the chpl chapters.
TEST(Fields, Mp4LanguagesSubtitlesAndChapters) {
    const Analysis a = AnalyzeFields(kvxtest::SamplePath("mp4_h264_aac2_movtext_chapters.mp4"));
    const KvxFields& f = *a.fields;
    ASSERT_EQ(f.stream_count, 4);
    EXPECT_STREQ(f.streams[1].language, "jpn");
    EXPECT_STREQ(f.streams[2].language, "eng");
    EXPECT_EQ(f.streams[3].kind, KVX_KIND_SUBTITLE);
    EXPECT_STREQ(f.streams[3].codec, "mov_text");
    ASSERT_EQ(f.chapter_count, 2);
    EXPECT_DOUBLE_EQ(f.chapters[1].start, 1.0);
    EXPECT_STREQ(f.chapters[0].name, "Opening");
    EXPECT_STREQ(f.chapters[1].name, "Middle");
    // Matroska chapters from mkvmerge: the hidden atom left out.
    const Analysis m = AnalyzeFields(kvxtest::SamplePath("mkv_h264_ac3_mkvmerge.mkv"));
    ASSERT_EQ(m.fields->chapter_count, 2);
    EXPECT_STREQ(m.fields->chapters[0].name, "One");
    EXPECT_STREQ(m.fields->chapters[1].name, "Three");
    EXPECT_DOUBLE_EQ(m.fields->chapters[1].start, 2.0);
    // And from ffmpeg's muxer.
    const Analysis c = AnalyzeFields(kvxtest::SamplePath("mkv_h264_aac_chapters.mkv"));
    ASSERT_EQ(c.fields->chapter_count, 2);
    EXPECT_STREQ(c.fields->chapters[0].name, "Opening");
    EXPECT_DOUBLE_EQ(c.fields->chapters[1].start, 0.5);
    EXPECT_STREQ(c.fields->chapters[1].name, "Ending");
}

// Without a chpl box (the Apple tools' files), the chapters come from the
// text track that the video track's 'chap' reference names: the same file
// with its chpl box turned into free space.
TEST(Fields, Mp4ChapterTrack) {
    std::vector<uint8_t> bytes = kvxtest::ReadFile(kvxtest::SamplePath("mp4_h264_aac2_movtext_chapters.mp4"));
    const uint8_t chpl[4] = {'c', 'h', 'p', 'l'};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(chpl), std::end(chpl));
    ASSERT_NE(at, bytes.end());
    std::copy_n("free", 4, at);
    const kvxtest::TempDir dir;
    kvxtest::WriteFile(dir.File("chapters.mp4"), bytes);
    const Analysis a = AnalyzeFields(dir.File("chapters.mp4"));
    ASSERT_EQ(a.fields->chapter_count, 2);
    EXPECT_DOUBLE_EQ(a.fields->chapters[0].start, 0.0);
    EXPECT_STREQ(a.fields->chapters[0].name, "Opening");
    EXPECT_DOUBLE_EQ(a.fields->chapters[1].start, 1.0);
    EXPECT_STREQ(a.fields->chapters[1].name, "Middle");
    EXPECT_EQ(a.fields->stream_count, 4);  // the chapter track is no subtitle stream
}

}  // namespace
