// SPDX-License-Identifier: MIT
// Ogg audio files built page by page: the Vorbis, Speex and Opus lines and
// play times, Ogg FLAC in both of its mappings, zero header fields, the last
// page search over damaged ends, and the parser's reads on a large file.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "mediafile.h"
#include "record.h"
#include "mkv_ts_ogg_rm/ogg.h"
#include "ogg_builder.h"

using namespace oggtest;

namespace {

// A one-stream file: the identification page, the comment page, a data page
// and a last page with the given granule position.
Data Stream(const Data& id, const Data& comment, uint64_t granule, size_t data_bytes = 1000) {
    return Cat({Page({.sequence = 0, .header_type = 2}, {id}), Page({.sequence = 1}, {comment}),
                Page({.sequence = 2, .granule = granule / 2}, {Data(data_bytes, 0x55)}),
                Page({.sequence = 3, .granule = granule, .header_type = 4}, {Data(100, 0x55)})});
}

// The bytes of the audio pages of a file that Stream built: from its third
// page (the first after the two header pages) to its end.
size_t AudioPageBytes(const Data& file) {
    size_t found = 0;
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if (file[i] == 'O' && file[i + 1] == 'g' && file[i + 2] == 'g' && file[i + 3] == 'S' && ++found == 3)
            return file.size() - i;
    return 0;
}

std::string AudioLine(const FileInfo& fi) { return fi.audio_count > 0 ? kvxtest::Utf8(fi.audio_line[0]) : ""; }

const Data kComment = Cat({Text("\x03vorbis"), Data(12, 0)});

}  // namespace

// The Vorbis, Speex and Opus headers and their lines; the play time comes
// from the last page's granule position.
TEST(OggAudio, LinesAndPlayTimes) {
    const Data speex_abr = Stream(SpeexHeader({.rate = 8000, .mode = 0}), kComment, 8000 * 4, 3000);
    const Data speex_short = Stream(SpeexHeader({.rate = 16000, .vbr = 1}), kComment, 8000);
    const Data speex_fraction = Stream(SpeexHeader({.rate = 8000, .mode = 0}), kComment, 20000, 2000);
    const Data opus = Stream(OpusHead(2, 312, 44100), OpusTags("v", {}), 2880312);
    struct Case {
        const char* what;
        Data file;
        int code;
        std::string line;
        double playtime;
    } cases[] = {
        {"Vorbis, 44.1 kHz for 300 s", Stream(VorbisId(2, 44100, 128000, 128000, 128000), kComment, 13230000), 109,
         "OggVorbis 44100Hz [CBR Stereo] 128.000kbps", 300},
        {"Vorbis, five channels", Stream(VorbisId(5, 48000, -1, 192000, -1), kComment, 48000), 109,
         "OggVorbis 48000Hz [VBR 5ch] 192.000kbps", 1},
        {"Speex wideband at a fixed rate", Stream(SpeexHeader({.rate = 16000, .mode = 1, .bitrate = 27800}), kComment, 160000),
         110, "Ogg Speex 16000Hz 1ch 27800bps Wide", 10},
        // Every audio page's bytes, the last page's included, over the play
        // time; the header pages do not count.
        {"Speex narrowband, average rate", speex_abr, 110,
         kvx::Sprintf("Ogg Speex 8000Hz 1ch %.3fkbps ABR Narrow", AudioPageBytes(speex_abr) * 8 / 4 / 1000.0), 4},
        {"Speex under one second", speex_short, 110,
         kvx::Sprintf("Ogg Speex 16000Hz 1ch %.3fkbps VBR Wide", AudioPageBytes(speex_short) * 8 / 0.5 / 1000), 0.5},
        {"Speex of 2.5 s", speex_fraction, 110,
         kvx::Sprintf("Ogg Speex 8000Hz 1ch %.3fkbps ABR Narrow", AudioPageBytes(speex_fraction) * 8 / 2.5 / 1000), 2.5},
        {"Speex of an unknown mode", Stream(SpeexHeader({.rate = 32000, .mode = 7, .channels = 2, .bitrate = 5000}), kComment, 32000),
         110, "Ogg Speex 32000Hz 2ch 5000bps Unknown(7)", 1},
        // Opus counts 48 kHz samples after the pre-skip, whatever the input rate.
        {"Opus, 60 s from a 44.1 kHz input", opus, 112, kvx::Sprintf("Ogg Opus 44100Hz 2ch %.3fkbps", opus.size() * 8 / 60.0 / 1000),
         60},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(c.file);
        EXPECT_EQ(fi.filetype, c.code) << c.what;
        EXPECT_EQ(AudioLine(fi), c.line) << c.what;
        EXPECT_EQ(fi.audio_count, 1) << c.what;
        EXPECT_DOUBLE_EQ(fi.playtime, c.playtime) << c.what;
        EXPECT_STREQ(fi.label, "[Ogg]") << c.what;
        if (c.code == 110) {
            EXPECT_STREQ(fi.writing_app, "1.2.1") << c.what;
        }
    }
}

// The extra lines of Opus: vendor and first comment, then the note that the
// rate shown is the input's.
TEST(OggAudio, OpusCommentHeader) {
    const std::string note = "サンプリングレートは、エンコード元の値を表示しています";
    struct Case {
        const char* what;
        Data tags;
        std::string line;
    } cases[] = {
        {"vendor and comments", OpusTags("libopus 1.3.1", {"ENCODER=opusenc", "TITLE=x"}), "libopus 1.3.1/ENCODER=opusenc"},
        {"no comments", OpusTags("Lavf", {}), "Lavf/"},
        {"no comment header", Cat({Text("OpusTagz"), Data(20, 0)}), "/"},
        // The vendor runs on to the file's end (into the next page, up to its first zero).
        {"a vendor length past the file", Cat({Text("OpusTags"), {0xFF, 0xFF, 0xFF, 0x7F}, Text("abc")}), "abcOggS"},
    };
    for (const Case& c : cases) {
        const Data file = Cat({Page({.header_type = 2}, {OpusHead(1, 0, 48000)}), Page({.sequence = 1}, {c.tags}),
                               Page({.sequence = 2, .granule = 48000, .header_type = 4}, {Data(50, 1)})});
        FileInfo fi = AnalyzeBytes(file);
        const std::vector<std::string> extras = kvxtest::Lines(fi.extra_line, fi.extra_count);
        ASSERT_EQ(extras.size(), 2u) << c.what;
        EXPECT_EQ(extras[0], c.line) << c.what;
        EXPECT_EQ(extras[1], note);
        EXPECT_DOUBLE_EQ(fi.playtime, 1);
    }
}

// FLAC in Ogg: the mapping of FLAC 1.1 and later ("\x7F" "FLAC" and a
// STREAMINFO block) and the older one ("fLaC") are both named, and only named.
TEST(OggAudio, OggFlacIsNamedOnly) {
    const Data mapped = Cat({Text("\x7F" "FLAC"), {1, 0, 0, 1}, Text("fLaC"), Data(38, 0)});
    const Data old = Cat({Text("fLaC"), Data(38, 0)});
    for (const Data& id : {mapped, old}) {
        FileInfo fi = AnalyzeBytes(Stream(id, kComment, 44100));
        EXPECT_EQ(fi.filetype, FILETYPE_OGGFLAC);
        ASSERT_EQ(fi.format_count, 1);
        EXPECT_EQ(kvxtest::Utf8(fi.format_line[0]), "Ogg Flacには未対応です");
        EXPECT_EQ(fi.audio_count, 0);
        EXPECT_EQ(fi.playtime, 0);
        EXPECT_STREQ(fi.label, "");
    }
}

// The last page is the last one whose header and segment table lie whole in
// the file and that states a granule position.
TEST(OggAudio, LastPageOfADamagedEnd) {
    const Data head = Cat({Page({.header_type = 2}, {VorbisId(1, 1000, 0, 0, 0)}), Page({.sequence = 1}, {kComment}),
                           Page({.sequence = 2, .granule = 3000}, {Data(500, 7)})});
    const Data last = Page({.sequence = 3, .granule = 5000, .header_type = 4}, {Data(600, 7)});
    const Data whole = Cat({head, last});
    struct Case {
        const char* what;
        Data file;
        double playtime;
    } cases[] = {
        {"whole", whole, 5},
        {"granule 0 on the last page", Cat({head, Page({.sequence = 3, .header_type = 4}, {Data(9, 7)})}), 0},
        {"no packet ends on the last page", Cat({head, Page({.sequence = 3, .granule = ~uint64_t{0}}, {Data(9, 7)})}), 3},
        {"segment table cut by the end", Data(whole.begin(), whole.begin() + head.size() + 28), 3},
        {"header cut by the end", Data(whole.begin(), whole.begin() + head.size() + 20), 3},
        {"body cut by the end", Data(whole.begin(), whole.end() - 300), 5},
        {"a tag after the last page", Cat({head, last, Text("TAG"), Data(125, 0x4F)}), 5},
        {"another stream's page last", Cat({whole, Page({.serial = 0x99, .sequence = 1, .granule = 53}, {Data(40, 7)})}), 5},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(c.file);
        EXPECT_EQ(fi.audio_count, 1) << c.what;
        EXPECT_DOUBLE_EQ(fi.playtime, c.playtime) << c.what;
    }
    // Opus: a granule below the pre-skip gives no negative time.
    FileInfo opus = AnalyzeBytes(Stream(OpusHead(2, 3840, 48000), OpusTags("v", {}), 100));
    EXPECT_EQ(opus.playtime, 0);
    EXPECT_EQ(AudioLine(opus), "Ogg Opus 48000Hz 2ch 0.000kbps");
}

// Zero rates, channels and sizes in every Ogg header: a report, and no
// infinity or NaN in it.
TEST(OggHeaders, ZeroFieldsGiveFiniteReports) {
    const Data zero_vorbis = Cat({Page({.header_type = 2}, {VorbisId(0, 0, 0, 0, 0)})});
    struct Case {
        const char* what;
        Data file;
    } cases[] = {
        {"Vorbis", Stream(VorbisId(0, 0, 0, 0, 0), kComment, 1000)},
        {"Speex ABR", Stream(SpeexHeader({.rate = 0, .channels = 0, .bitrate = -1}), kComment, 1000)},
        {"Speex ABR without samples", Stream(SpeexHeader({.rate = 8000, .bitrate = -1}), kComment, 0)},
        {"Speex fixed", Stream(SpeexHeader({.rate = 0, .channels = 0, .bitrate = 0}), kComment, 1000)},
        {"Opus", Stream(OpusHead(0, 0, 0), OpusTags("", {}), 0)},
        {"identification page only", zero_vorbis},
        {"identification header cut", Data(zero_vorbis.begin(), zero_vorbis.begin() + 36)},
        {"OGM video", Cat({Page({.serial = 0, .header_type = 2}, {OgmVideo("DX50", 0, 0, 0, 0)}),
                           Page({.serial = 0, .sequence = 1, .granule = 99}, {Data(40, 0)})})},
        {"OGM audio", Cat({Page({.serial = 1, .header_type = 2}, {OgmAudio("2000", 0, 0, 0, 0)}),
                           Page({.serial = 1, .sequence = 1, .granule = 99}, {Data(40, 0x0B)})})},
        {"OGM Vorbis", Cat({Page({.serial = 0, .header_type = 2}, {OgmVideo("XVID", 400000, 24, 16, 16)}),
                            Page({.serial = 1, .header_type = 2}, {Cat({{1}, Text("vorbis"), Data(23, 0)})}),
                            Page({.serial = 1, .sequence = 1, .granule = 99}, {Data(40, 0)})})},
        {"OGM audio only", Cat({Page({.serial = 1, .header_type = 2}, {OgmAudio("0055", 0, 0, 0, 0)}),
                                Page({.serial = 1, .sequence = 1, .granule = 99}, {Data(40, 0xFF)})})},
    };
    const std::regex infinite(R"((^|[^A-Za-z])-?(inf|nan)([^A-Za-z]|$))");
    for (const Case& c : cases) {
        const FileInfo fi = AnalyzeBytes(c.file);
        const std::string report = kvxtest::Report(fi);
        EXPECT_GE(fi.audio_count + fi.video_count, 1) << c.what;
        EXPECT_TRUE(std::isfinite(fi.playtime) && fi.playtime >= 0) << c.what << ": " << fi.playtime;
        EXPECT_FALSE(std::regex_search(report, infinite)) << c.what << ": " << report;
    }
}

// The first pages and the last page are all that is read of a large file.
TEST(OggAudio, ReadsTheFirstPagesAndTheLastPageOnly) {
    const Data head = Cat({Page({.header_type = 2}, {VorbisId(2, 48000, 0, 96000, 0)}), Page({.sequence = 1}, {kComment})});
    const Data last = Page({.sequence = 9, .granule = uint64_t{48000} * 3600 * 30, .header_type = 4}, {Data(4000, 1)});
    kvxtest::TempDir dir;
    const std::string path = dir.File("big.ogg");
    ASSERT_TRUE(WriteSparse(path, head, last, off_t{3} << 30, off_t{3} << 30));

    FileInfo fi = kvxtest::Record(path);
    fi.filetype = FILETYPE_OGGVORBIS;
    const uint64_t before = kvx::ThreadBytesRead();
    EXPECT_EQ(kvx::ParseOggAudio(&fi), 0);
    EXPECT_LE(kvx::ThreadBytesRead() - before, uint64_t{64} << 10);
    EXPECT_EQ(AudioLine(fi), "OggVorbis 48000Hz [QB Stereo] 96.000kbps");
    EXPECT_DOUBLE_EQ(fi.playtime, 3600 * 30);  // beyond 32 bits of granule position
}

TEST(OggAudio, FailuresLeaveOnlyTheSize) {
    FileInfo missing = kvxtest::Record("/nonexistent/f.ogg");
    missing.filetype = FILETYPE_OGGVORBIS;
    EXPECT_EQ(kvx::ParseOggAudio(&missing), 1);
    kvxtest::TempDir dir;
    kvxtest::WriteFile(dir.File("empty.ogg"), Data{});
    FileInfo empty = kvxtest::Record(dir.File("empty.ogg"));
    empty.filetype = FILETYPE_OGGOPUS;
    EXPECT_EQ(kvx::ParseOggAudio(&empty), 1);
    EXPECT_EQ(empty.audio_count + empty.extra_count, 0);
    EXPECT_STREQ(empty.label, "");
}
