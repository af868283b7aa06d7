// SPDX-License-Identifier: MIT
// Ogg media files built page by page: stream headers and their lines, the
// frame count of the last video page, the first audio frames of each stream
// within their own pages, files without video, damaged pages, and the reads
// of a large file.
#include <gtest/gtest.h>

#include "media_builders.h"
#include "mediafile.h"
#include "mkv_ts_ogg_rm/ogg.h"
#include "ogg_builder.h"
#include "record.h"

using namespace oggtest;

namespace {

constexpr uint32_t kVideo = 0, kMp3 = 1, kAc3 = 2;

Data HeaderPage(uint32_t serial, const Data& header) { return Page({.serial = serial, .header_type = 2}, {header}); }
Data CommentPage(uint32_t serial) { return Page({.serial = serial, .sequence = 1}, {OgmComment()}); }
Data DataPage(uint32_t serial, uint32_t sequence, uint64_t granule, const Data& payload) {
    return Page({.serial = serial, .sequence = sequence, .granule = granule}, {OgmData(payload)});
}

std::vector<std::string> AudioLines(const FileInfo& fi) { return kvxtest::Lines(fi.audio_line, fi.audio_count); }

std::string VideoLine(const FileInfo& fi) { return fi.video_count > 0 ? kvxtest::Utf8(fi.video_line[0]) : ""; }

// MPEG-4 user data with a DivX build and a VOL of aspect 2 (4:3 PAL).
Data DivXVideoData() {
    kvxtest::BitWriter vol;
    vol.Put(0x00000120, 32).Put(0, 1).Put(1, 8).Put(0, 1).Put(2, 4);
    return Cat({{0, 0, 1, 0xB2}, Text("DivX503b1393p"), {0}, vol.Bytes(12)});
}

const Data kMp3Frames = kvxtest::Mp3Frames(2);
const std::string kMp3Line = "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ";

}  // namespace

// A DivX 5 video header with 23.976 frames a second and an MP3 stream of the
// two-character subtype "55": the MP3 line comes from the first frame of
// the stream's first data page, or from the header when no frame decodes.
TEST(Ogm, DivXVideoAndMp3Audio) {
    const Data head = Cat({HeaderPage(kVideo, OgmVideo("DX50", 417083, 24, 640, 352)),
                           HeaderPage(kMp3, OgmAudio("55", 48000, 16, 2, 16000)), CommentPage(kVideo), CommentPage(kMp3),
                           DataPage(kVideo, 2, 0, DivXVideoData())});
    const Data tail = Page({.serial = kVideo, .sequence = 3, .granule = 239, .header_type = 4}, {OgmData(Data(50, 0))});
    struct Case {
        const char* what;
        Data audio_page;
        std::string line;
    } cases[] = {
        {"a frame", DataPage(kMp3, 2, 1152, kMp3Frames), kMp3Line},
        {"no frame", DataPage(kMp3, 2, 1152, Data(900, 0xFF)), "[MPEG-1 Layer III (MP3)](0x55) 48000Hz 16Bit 2Ch 128kbps"},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(Cat({head, c.audio_page, tail}));
        EXPECT_EQ(fi.filetype, FILETYPE_OGGMEDIA) << c.what;
        EXPECT_EQ(VideoLine(fi), "640x352 24Bit 23.976fps 240f [DivX 5.0.3 4:3 PAL] DX50") << c.what;
        EXPECT_EQ(AudioLines(fi), std::vector<std::string>{c.line}) << c.what;
        EXPECT_NEAR(fi.playtime, 240 / (10000000.0 / 417083), 1e-9) << c.what;
        EXPECT_STREQ(fi.label, "[Ogg]") << c.what;
    }
}

// The last page of the video stream gives the frame count, whatever pages of
// other streams follow it.
TEST(Ogm, FramesFromTheLastVideoPage) {
    Data file = Cat({HeaderPage(kVideo, OgmVideo("H264", 400000, 24, 320, 240)),
                     HeaderPage(kAc3, OgmAudio("2000", 48000, 16, 2, 24000)), CommentPage(kVideo), CommentPage(kAc3),
                     DataPage(kVideo, 2, 35999, Data(3000, 1))});
    for (uint32_t i = 0; i < 5; ++i) file = Cat({file, DataPage(kAc3, 2 + i, 1000000 + i, Data(2000, 2))});
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(VideoLine(fi), "320x240 24Bit 25.000fps 36000f [H.264/AVC] H264");
    EXPECT_DOUBLE_EQ(fi.playtime, 1440);
    EXPECT_EQ(AudioLines(fi), std::vector<std::string>{"[Dolby AC-3](0x2000) 48000Hz 16Bit 2Ch 192kbps"});
    EXPECT_EQ(fi.end_position, file.size());

    // Trailing zeros end the searched window.
    const Data zeros(5000, 0);
    FileInfo padded = AnalyzeBytes(Cat({file, zeros}));
    EXPECT_EQ(padded.end_position, file.size());
    EXPECT_DOUBLE_EQ(padded.playtime, 1440);
}

// Without video, the first audio stream's last granule position over its
// rate is the play time; a text stream among the headers is passed over.
TEST(Ogm, AudioWithoutVideoAndATextStream) {
    const Data vorbis_header = VorbisId(2, 44100, 0, 112000, 0);
    const Data file = Cat({HeaderPage(1, OgmAudio("0001", 22050, 16, 1, 44100)), HeaderPage(2, OgmText()),
                           HeaderPage(3, vorbis_header), CommentPage(1), CommentPage(2),
                           DataPage(1, 2, 22050 * 7, Data(500, 0)), DataPage(3, 2, 44100 * 9, Data(500, 0))});
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(fi.filetype, FILETYPE_OGGMEDIA);
    EXPECT_EQ(fi.video_count, 0);
    EXPECT_EQ(AudioLines(fi), (std::vector<std::string>{"[PCM](0x1) 22050Hz 16Bit 1Ch 352kbps",
                                                         "OggVorbis 44100Hz [QB Stereo] 112.000kbps"}));
    EXPECT_DOUBLE_EQ(fi.playtime, 7);

    // A first audio stream without a rate gives no play time.
    FileInfo no_rate = AnalyzeBytes(Cat({HeaderPage(1, OgmAudio("0001", 0, 16, 1, 0)), DataPage(1, 2, 5000, Data(50, 0))}));
    EXPECT_EQ(no_rate.audio_count, 1);
    EXPECT_EQ(no_rate.playtime, 0);
}

// A frame is taken only from a page of its own stream, and only when the
// bytes the decoder reads lie in that page.
TEST(Ogm, AudioFramesWithinTheirOwnPages) {
    const Data stereo = kvxtest::Ac3Frame({.acmod = 2, .lfe = 0});
    const Data surround = kvxtest::Ac3Frame({});
    const Data dts = kvxtest::DtsCore({});
    const Data head = Cat({HeaderPage(kVideo, OgmVideo("H264", 400000, 24, 32, 32)), HeaderPage(kMp3, OgmAudio("0055", 44100, 0, 2, 16000)),
                           HeaderPage(kAc3, OgmAudio("2000", 48000, 16, 2, 24000)), HeaderPage(3, OgmAudio("2001", 48000, 24, 6, 0))});
    const Data file = Cat({head,
                           // An MP3 frame in a video page, and half an AC-3 frame at a page's end.
                           DataPage(kVideo, 1, 0, Cat({Data(10, 0), kMp3Frames})),
                           DataPage(kAc3, 1, 0, Cat({Data(100, 0), Data(stereo.begin(), stereo.begin() + 8)})),
                           DataPage(kMp3, 1, 0, Cat({Data(33, 0), kMp3Frames})),
                           DataPage(kAc3, 2, 0, Cat({Data(stereo.begin() + 8, stereo.end()), surround})),
                           DataPage(3, 1, 0, Cat({Data(5, 0), dts}))});
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(AudioLines(fi), (std::vector<std::string>{kMp3Line, "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps",
                                                         "DTS(16BitBE)-ES 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit"}));
}

// Comment packets begin with a stream type too; only a stream's first page
// holds its header.
TEST(Ogm, CommentPagesAreNotStreamHeaders) {
    const Data comment = Cat({{3}, Text("vorbis"), Data(8, 0), {1, 0, 0, 0}});  // an empty vendor: "vorbis" then zeros
    const Data file = Cat({HeaderPage(kVideo, OgmVideo("H264", 400000, 24, 32, 32)), HeaderPage(kMp3, OgmAudio("0055", 44100, 0, 2, 16000)),
                           Page({.serial = kVideo, .sequence = 1}, {comment}), Page({.serial = kMp3, .sequence = 1}, {comment}),
                           DataPage(kMp3, 2, 1152, kMp3Frames), DataPage(kVideo, 2, 24, Data(100, 0))});
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(AudioLines(fi), std::vector<std::string>{kMp3Line});
    EXPECT_EQ(VideoLine(fi), "32x32 24Bit 25.000fps 25f [H.264/AVC] H264");
}

// Damaged pages: a segment table cut by the end of the file ends the header
// walk; a broken page before the audio's first frame is passed over; a page
// that claims the bytes of the page after it ends where that page starts.
TEST(Ogm, DamagedPages) {
    const Data video = HeaderPage(kVideo, OgmVideo("H264", 400000, 24, 32, 32));
    const Data audio = HeaderPage(kMp3, OgmAudio("0055", 44100, 0, 2, 16000));
    const Data cut_table = Cat({video, audio, Data(audio.begin(), audio.begin() + 27)});
    FileInfo cut = AnalyzeBytes(cut_table);
    EXPECT_EQ(cut.video_count, 1);
    EXPECT_EQ(AudioLines(cut), std::vector<std::string>{"[MPEG-1 Layer III (MP3)](0x55) 44100Hz 0Bit 2Ch 128kbps"});
    EXPECT_EQ(VideoLine(cut), "32x32 24Bit 25.000fps 1f [H.264/AVC] H264");  // the header page's granule position 0

    Data broken = DataPage(kVideo, 1, 0, Data(700, 0));
    broken[26] = 200;  // its segment table now claims more than the page holds
    const Data file = Cat({video, audio, broken, DataPage(kMp3, 1, 1152, kMp3Frames)});
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(AudioLines(fi), std::vector<std::string>{kMp3Line});

    // An audio page whose lacing value claims the video page after it: the
    // MP3 frame in the video page is not the audio stream's.
    Data claims = DataPage(kMp3, 1, 0, Data(40, 0));
    claims[27] = 255;
    FileInfo overlap = AnalyzeBytes(Cat({video, audio, claims, DataPage(kVideo, 1, 0, Cat({Data(10, 0), kMp3Frames}))}));
    EXPECT_EQ(AudioLines(overlap), std::vector<std::string>{"[MPEG-1 Layer III (MP3)](0x55) 44100Hz 0Bit 2Ch 128kbps"});
}

// The head pages, the last video page and the zeros that end the file are
// read; the sparse middle and the zeros are not.
TEST(Ogm, ReadsTheHeadAndTheLastPagesOnly) {
    const Data head = Cat({HeaderPage(kVideo, OgmVideo("H264", 400000, 24, 32, 32)), HeaderPage(kMp3, OgmAudio("0055", 44100, 0, 2, 16000)),
                           DataPage(kMp3, 1, 1152, kMp3Frames)});
    const Data last = Cat({DataPage(kVideo, 9, 2499999, Data(3000, 1)), DataPage(kMp3, 9, 1, Data(3000, 1))});
    kvxtest::TempDir dir;
    const std::string path = dir.File("big.ogm");
    const off_t data_end = off_t{3} << 30;
    ASSERT_TRUE(WriteSparse(path, head, last, data_end, data_end + (off_t{1} << 30)));  // a gibibyte of zeros at the end

    kvxtest::Analyze(kvxtest::SamplePath("ogm_mp3_only.ogm"));  // sets the codec table's folder
    FileInfo fi = kvxtest::Record(path);
    fi.filetype = FILETYPE_OGGMEDIA;
    const uint64_t before = kvx::ThreadBytesRead();
    EXPECT_EQ(kvx::ParseOgm(&fi), 0);
    EXPECT_LE(kvx::ThreadBytesRead() - before, uint64_t{64} << 10);
    EXPECT_EQ(fi.end_position, static_cast<uint64_t>(data_end));
    EXPECT_EQ(VideoLine(fi), "32x32 24Bit 25.000fps 2500000f [H.264/AVC] H264");
    EXPECT_DOUBLE_EQ(fi.playtime, 100000);
    EXPECT_EQ(AudioLines(fi), std::vector<std::string>{kMp3Line});
}

namespace {

// A Theora identification header: picture size, frame rate, key frame shift 6.
Data TheoraId(uint32_t width, uint32_t height, uint32_t rate_num, uint32_t rate_den, int revision = 1) {
    Data d = Cat({{0x80}, Text("theora"), {3, 2, static_cast<uint8_t>(revision)}});
    auto be = [&d](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    be((width + 15) / 16, 2);
    be((height + 15) / 16, 2);
    be(width, 3);
    be(height, 3);
    d.push_back(0);
    d.push_back(0);
    be(rate_num, 4);
    be(rate_den, 4);
    be(1, 3);  // pixel aspect
    be(1, 3);
    d.push_back(0);  // colour space
    be(200000, 3);
    d.push_back(10 << 2 | 0);  // quality, then the shift 6 across the two bytes
    d.push_back(6 << 5);
    return d;
}

// The FLAC mapping's first packet: "\x7FFLAC", version, header count, then
// "fLaC" and a STREAMINFO block (44.1 kHz, stereo, 24 bits).
Data OggFlacId() {
    Data d = Cat({{0x7F}, Text("FLAC"), {1, 0, 0, 1}, Text("fLaC"), {0x80, 0, 0, 34}, {0x10, 0, 0x10, 0, 0, 0, 0, 0, 0, 0}});
    const uint32_t rate = 44100;
    d.push_back(static_cast<uint8_t>(rate >> 12));
    d.push_back(static_cast<uint8_t>(rate >> 4));
    d.push_back(static_cast<uint8_t>((rate & 15) << 4 | 1 << 1 | 1));  // two channels, bits - 1 = 23
    d.push_back(0x70);
    return Cat({d, Data(20, 0)});
}

constexpr uint32_t kTheora = 0x100, kAudio = 0x200;

// Theora first, one audio stream beside it, the video's comment page, and
// two audio pages: the second holds `audio_bytes` and ends a second after
// the first (in `rate` granule units).
Data TheoraFile(const Data& audio_id, uint64_t first_granule, uint64_t rate, size_t audio_bytes, uint64_t last_video_granule,
                int revision = 1) {
    return Cat({HeaderPage(kTheora, TheoraId(176, 144, 30000, 1001, revision)), HeaderPage(kAudio, audio_id),
                Page({.serial = kTheora, .sequence = 1}, {Cat({{0x81}, Text("theora"), Data(20, 0)})}),
                Page({.serial = kAudio, .sequence = 1}, {Data(30, 0)}),
                Page({.serial = kAudio, .sequence = 2, .granule = first_granule}, {Data(500, 0x55)}),
                Page({.serial = kTheora, .sequence = 2, .granule = 1 << 6}, {Data(900, 0x66)}),
                Page({.serial = kAudio, .sequence = 3, .granule = first_granule + rate}, {Data(audio_bytes, 0x55)}),
                Page({.serial = kTheora, .sequence = 3, .granule = last_video_granule, .header_type = 4}, {Data(90, 0x66)})});
}

}  // namespace

// An Ogg file that starts with Theora: the picture size and frame rate from
// its header, the frame count from the last video granule position (key
// frame number and frames since), and the Vorbis, Opus, Speex or FLAC
// stream beside it with the bit rate of its pages.
TEST(Ogm, TheoraWithAudioBeside) {
    const double page_kbps = (27 + 24 + 6000) * 8 / 1000.0;  // the second audio page over its second
    struct Case {
        const char* what;
        Data file;
        std::string audio;
        int frames;
    } cases[] = {
        {"Vorbis", TheoraFile(VorbisId(2, 44100, -1, 112000, -1), 1024, 44100, 6000, 280 << 6 | 19),
         "OggVorbis 44100Hz [VBR Stereo] 112.000kbps", 299},
        {"Opus", TheoraFile(OpusHead(2, 312, 44100), 960, 48000, 6000, 299 << 6),
         kvx::Sprintf("Ogg Opus 44100Hz 2ch %.3fkbps", page_kbps), 299},
        {"Speex at no fixed rate", TheoraFile(SpeexHeader({.rate = 16000, .mode = 1}), 320, 16000, 6000, 299 << 6),
         kvx::Sprintf("Ogg Speex 16000Hz 1ch %.3fkbps ABR Wide", page_kbps), 299},
        {"Speex at a fixed rate", TheoraFile(SpeexHeader({.rate = 8000, .mode = 0, .bitrate = 8000}), 160, 8000, 6000, 299 << 6),
         "Ogg Speex 8000Hz 1ch 8000bps Narrow", 299},
        {"FLAC", TheoraFile(OggFlacId(), 4096, 44100, 6000, 299 << 6), kvx::Sprintf("FLAC 44100Hz 2ch %.3fkbps 24bit", page_kbps),
         299},
        {"a stream of Theora 3.2.0 counts from 0", TheoraFile(OpusHead(1, 312, 48000), 960, 48000, 6000, 299 << 6, 0),
         kvx::Sprintf("Ogg Opus 48000Hz 1ch %.3fkbps", page_kbps), 300},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(c.file);
        EXPECT_EQ(fi.filetype, FILETYPE_OGGMEDIA) << c.what;
        EXPECT_EQ(VideoLine(fi), kvx::Sprintf("176x144 0Bit 29.970fps %df [Theora] THEO", c.frames)) << c.what;
        EXPECT_EQ(AudioLines(fi), std::vector<std::string>{c.audio}) << c.what;
        EXPECT_NEAR(fi.playtime, c.frames / (30000 / 1001.0), 1e-9) << c.what;
    }
    // An audio stream whose pages in the head span no time states a rate of 0.
    FileInfo fi = AnalyzeBytes(Cat({HeaderPage(kTheora, TheoraId(320, 240, 25, 1)), HeaderPage(kAudio, OpusHead(2, 312, 48000)),
                                    Page({.serial = kTheora, .sequence = 1, .granule = 10 << 6, .header_type = 4}, {Data(50, 1)})}));
    EXPECT_EQ(VideoLine(fi), "320x240 0Bit 25.000fps 10f [Theora] THEO");
    EXPECT_EQ(AudioLines(fi), std::vector<std::string>{"Ogg Opus 48000Hz 2ch 0.000kbps"});
}

// Zeros written at the end of a file (a recorder's preallocation) are read
// back 16 MiB at most: within that the count is exact, beyond it the count
// ends there and the analysis does not read the rest.
TEST(Ogm, WrittenZerosAtTheEndAreReadBackSixteenMebibytesAtMost) {
    const Data file = Cat({HeaderPage(kVideo, OgmVideo("H264", 400000, 24, 320, 240)), CommentPage(kVideo),
                           DataPage(kVideo, 2, 35999, Data(3000, 1))});
    kvxtest::Analyze(kvxtest::SamplePath("ogm_mp3_only.ogm"));  // sets the codec table's folder
    kvxtest::TempDir dir;
    const std::string path = dir.File("zeros.ogm");
    struct Case {
        size_t zeros;
        bool counted;
    } cases[] = {{3 << 20, true}, {20 << 20, false}};
    for (const Case& c : cases) {
        kvxtest::WriteFile(path, Cat({file, Data(c.zeros, 0)}));
        FileInfo fi = kvxtest::Record(path);
        fi.filetype = FILETYPE_OGGMEDIA;
        const uint64_t before = kvx::ThreadBytesRead();
        EXPECT_EQ(kvx::ParseOgm(&fi), 0);
        EXPECT_LE(kvx::ThreadBytesRead() - before, uint64_t{18} << 20) << c.zeros;
        if (c.counted) {
            EXPECT_EQ(fi.end_position, file.size());
            EXPECT_DOUBLE_EQ(fi.playtime, 1440);
        } else {
            EXPECT_GE(fi.end_position, file.size());
            EXPECT_LE(fi.end_position, file.size() + c.zeros - (16 << 20));
        }
    }
}
