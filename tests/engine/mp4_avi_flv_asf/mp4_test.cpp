// SPDX-License-Identifier: MIT
// QuickTime and ISO media files built box by box: the report of a whole
// movie, broken movies, 64-bit times, constant sample sizes, fragments, the
// sample descriptions and codec checks (HEVC, AV1 and VP9 configurations,
// TrueHD channels), the box sizes that end a walk, and boxes that claim more
// than their parent holds.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include <string>
#include <vector>

#include "buffer.h"
#include "makeformat.h"
#include "media_builders.h"
#include "mediafile.h"
#include "mp4_avi_flv_asf/mp4.h"
#include "record.h"
#include "test_support.h"

using kvxtest::BitWriter;
using kvxtest::Bytes;
using kvxtest::Ue;
using Data = std::vector<uint8_t>;

namespace {

Data Join(std::initializer_list<Data> parts) {
    Bytes b;
    for (const Data& p : parts) b.Append(p);
    return b.data;
}

Data Box(const std::string& type, const Data& body) {
    return Bytes().U32BE(static_cast<uint32_t>(body.size() + 8)).Text(type).Append(body).data;
}

Data FullBox(const std::string& type, int version, uint32_t flags, const Data& body) {
    return Box(type, Bytes().U32BE(uint32_t(version) << 24 | flags).Append(body).data);
}

Bytes& Time(Bytes& b, int version, uint64_t value) {
    if (version == 1) return b.U32BE(static_cast<uint32_t>(value >> 32)).U32BE(static_cast<uint32_t>(value));
    return b.U32BE(static_cast<uint32_t>(value));
}

Data Mvhd(uint32_t scale, uint64_t duration, int version = 0) {
    Bytes b;
    Time(Time(b, version, 0), version, 0).U32BE(scale);
    Time(b, version, duration).Zeros(80);
    return FullBox("mvhd", version, 0, b.data);
}

Data Tkhd(uint32_t id, int version = 0) {
    Bytes b;
    Time(Time(b, version, 0), version, 0).U32BE(id).U32BE(0);
    Time(b, version, 0).Zeros(60);
    return FullBox("tkhd", version, 3, b.data);
}

Data Mdhd(uint32_t scale, int version = 0, uint64_t duration = 0) {
    Bytes b;
    Time(Time(b, version, 0), version, 0).U32BE(scale);
    Time(b, version, duration).U32BE(0);
    return FullBox("mdhd", version, 0, b.data);
}

Data Hdlr(const std::string& handler) {
    return FullBox("hdlr", 0, 0, Bytes().U32BE(0).Text(handler).Zeros(12).Text("Handler").Zeros(1).data);
}

Data VideoEntry(const std::string& fourcc, int width, int height, const Data& children = {}) {
    return Box(fourcc, Bytes().Zeros(6).U16BE(1).Zeros(16).U16BE(width).U16BE(height).U32BE(0x480000).U32BE(0x480000)
                           .U32BE(0).U16BE(1).Zeros(32).U16BE(24).U16BE(0xFFFF).Append(children).data);
}

// A sound entry; QuickTime's sound versions 1 and 2 add 16 and 36 bytes of
// fields before the child boxes.
Data AudioEntry(const std::string& fourcc, int channels, int bits, uint32_t rate, const Data& children = {},
                int version = 0) {
    return Box(fourcc, Bytes().Zeros(6).U16BE(1).U16BE(version).Zeros(6).U16BE(channels).U16BE(bits).U32BE(0)
                           .U32BE(rate << 16).Zeros(version == 1 ? 16 : version == 2 ? 36 : 0).Append(children).data);
}

// A sample size table listing every size, or one size for all samples.
Data Stsz(uint32_t count, uint32_t each, bool listed = true) {
    Bytes b;
    b.U32BE(listed ? 0 : each).U32BE(count);
    if (listed)
        for (uint32_t i = 0; i < count; ++i) b.U32BE(each);
    return FullBox("stsz", 0, 0, b.data);
}

struct Track {
    std::string handler = "vide";
    uint32_t id = 1;
    Data entries;  // the sample entries
    uint32_t entry_count = 1;
    Data stsz;
    Data chunk;    // the first chunk's bytes, in the mdat
    uint32_t media_scale = 1000;
    uint64_t media_duration = 0;
    int version = 0;  // of tkhd and mdhd
    Data stbl_head;   // boxes before the sample descriptions
    Data stbl_tail;   // boxes after the chunk offsets
    Data mdia_tail;   // boxes after the media information
};

Data Trak(const Track& t, uint64_t chunk_at) {
    Data stco = FullBox("stco", 0, 0, chunk_at != 0 ? Bytes().U32BE(1).U32BE(static_cast<uint32_t>(chunk_at)).data
                                                     : Bytes().U32BE(0).data);
    Data stsd = FullBox("stsd", 0, 0, Bytes().U32BE(t.entry_count).Append(t.entries).data);
    Data stbl = Box("stbl", Join({t.stbl_head, stsd, t.stsz, stco, t.stbl_tail}));
    Data mdia = Box("mdia", Join({Mdhd(t.media_scale, t.version, t.media_duration), Hdlr(t.handler), Box("minf", stbl), t.mdia_tail}));
    return Box("trak", Join({Tkhd(t.id, t.version), mdia}));
}

struct Movie {
    std::string brand = "isom";  // empty: no ftyp
    uint32_t scale = 1000;
    uint64_t duration = 10000;
    int version = 0;  // of mvhd
    std::vector<Track> tracks;
    Data moov_head;  // boxes before the tracks
    Data moov_tail;  // boxes after them
    Data after;      // boxes after the moov
};

// ftyp, the mdat with each track's first chunk, the moov.
Data Build(const Movie& m) {
    Data ftyp = m.brand.empty() ? Data{} : Box("ftyp", Bytes().Text(m.brand).U32BE(0).Text(m.brand).data);
    Bytes payload, traks;
    const uint64_t base = ftyp.size() + 8;
    for (const Track& t : m.tracks) {
        traks.Append(Trak(t, t.chunk.empty() ? 0 : base + payload.size()));
        payload.Append(t.chunk);
    }
    Data moov = Box("moov", Join({Mvhd(m.scale, m.duration, m.version), m.moov_head, traks.data, m.moov_tail}));
    return Join({ftyp, Box("mdat", payload.data), moov, m.after});
}

FileInfo AnalyzeBytes(const Data& data) { return kvxtest::AnalyzeBytes(data, "f.mp4"); }

std::string Line(const char* field) { return kvxtest::Utf8(field); }

// A fragment: its header with the track's default sample duration, and a
// run of `count` samples of `size` bytes.
Data Fragment(uint32_t track, uint32_t count, uint32_t duration, uint32_t size) {
    Bytes run;
    run.U32BE(count);
    for (uint32_t i = 0; i < count; ++i) run.U32BE(size);
    return Box("moof", Box("traf", Join({FullBox("tfhd", 0, 0x08, Bytes().U32BE(track).U32BE(duration).data),
                                         FullBox("trun", 0, 0x200, run.data)})));
}

Data Stts(uint32_t count, uint32_t delta) {
    return FullBox("stts", 0, 0, Bytes().U32BE(count != 0 ? 1 : 0).Append(count != 0 ? Bytes().U32BE(count).U32BE(delta).data : Data{}).data);
}

// A High@4.1 SPS with a VUI that gives the sample aspect.
Data Sps(int aspect_idc, bool progressive = true) {
    BitWriter w;
    w.Put(0x67, 8).Put(100, 8).Put(0, 8).Put(41, 8);
    Ue(w, 0);
    Ue(w, 1);  // 4:2:0
    Ue(w, 0);
    Ue(w, 0);
    w.Put(0, 2);  // no bypass, no scaling matrices
    Ue(w, 0);
    Ue(w, 2);  // picture order count type 2
    Ue(w, 1);
    w.Put(0, 1);
    Ue(w, 10);
    Ue(w, progressive ? 8 : 4);
    w.Put(progressive ? 1 : 0, 1);
    if (!progressive) w.Put(0, 1);
    w.Put(1, 1).Put(0, 1);                  // direct 8x8, no cropping
    w.Put(1, 1).Put(1, 1).Put(aspect_idc, 8);  // VUI with the aspect
    w.Put(0, 8).Put(1, 1);                  // nothing else; stop bit
    return w.Bytes();
}

Data AvcC(const Data& sps) {
    return Box("avcC", Bytes().Raw({1, sps[1], sps[2], sps[3], 0xFF, 0xE1}).U16BE(static_cast<uint32_t>(sps.size()))
                           .Append(sps).Raw({1, 0, 4, 0x68, 0xEE, 0x3C, 0x80}).data);
}

// A descriptor with the four-byte size form that ffmpeg writes.
Data Descriptor(int tag, const Data& body) {
    return Bytes().Raw({tag, 0x80, 0x80, 0x80, static_cast<int>(body.size())}).Append(body).data;
}

Data Esds(int object_type, const Data& config, uint32_t max_bitrate = 128000, uint32_t avg_bitrate = 128000) {
    Bytes decoder;
    decoder.Raw({object_type, 0x15, 0, 0, 0}).U32BE(max_bitrate).U32BE(avg_bitrate);
    if (!config.empty()) decoder.Append(Descriptor(5, config));
    Data es = Join({Bytes().U16BE(1).Raw({0}).data, Descriptor(4, decoder.data), Descriptor(6, {2})});
    return FullBox("esds", 0, 0, Descriptor(3, es));
}

// An MPEG-4 Visual configuration: the visual object sequence with its
// profile, and a layer whose header carries its version and priority
// before the aspect.
Data VisualConfig(int profile, int aspect) {
    BitWriter vol;
    vol.Put(0x00000120, 32).Put(0, 1).Put(1, 8).Put(1, 1).Put(2, 4).Put(1, 3).Put(aspect, 4).Put(0x155, 10);
    return Join({Bytes().Raw({0, 0, 1, 0xB0, profile, 0, 0, 1, 0xB5, 0x09, 0, 0, 1, 0}).data, vol.Bytes(12)});
}

// A TrueHD access unit: its 4-byte header, then a major sync at 48 kHz with
// the 8-channel presentation's assignment (0x0F: L/R, C, LFE, Ls/Rs).
Data TrueHdUnit(uint8_t assignment) {
    Data b = {0x10, 0x00, 0x00, 0x00, 0xF8, 0x72, 0x6F, 0xBA, 0x00, 0x00, 0x00, assignment};
    b.resize(32, 0);
    b[4 + 14] = 0x9A;  // variable rate, peak data rate 0x1A00
    return b;
}

// An hvcC box around a configuration record holding `sps` (none when empty).
Data HvcC(const Data& sps) { return Box("hvcC", kvxtest::HevcConfigRecord(sps)); }

// A sequence header OBU for 176x144 Main@2.0, 8-bit 4:2:0, as ffmpeg's av1C
// carries it.
const Data kAv1SequenceHeaderObu = {0x0A, 0x0B, 0x00, 0x00, 0x00, 0x03, 0xBD, 0x7C, 0x79, 0xB5, 0xF2, 0x00, 0x80};

// The start of a VP9 key frame: profile 2, 10-bit, 4:2:0, 176x144.
Data Vp9KeyFrame() {
    return Join({BitWriter().Put(2, 2).Put(0, 1).Put(1, 1).Put(0, 4).Put(0x498342, 24).Put(0, 1).Put(1, 3).Put(0, 1)
                     .Put(175, 16).Put(143, 16).Bytes(),
                 Data(40, 0)});
}

// An E-AC-3 specific box of 768 kbit/s: one independent 5.1 substream at
// 48 kHz, and the extension byte with the joint object coding flag when asked.
Data Dec3(bool joc) {
    Data d = BitWriter().Put(768, 13).Put(0, 3).Put(0, 2).Put(16, 5).Put(0, 1).Put(0, 1).Put(0, 3).Put(7, 3).Put(1, 1)
                 .Put(0, 3).Put(0, 4).Put(0, 1).Bytes();
    if (joc) d.insert(d.end(), {0x01, 0x10});
    return d;
}

// A QuickTime sound entry of version 1 at 48 kHz whose sample size field
// says 16: one sample per packet, `frame` bytes per frame of all channels,
// `sample` bytes per sample (ffmpeg writes 2 whatever the samples hold).
Data SoundV1(const std::string& fourcc, int channels, uint32_t frame, uint32_t sample) {
    return Box(fourcc, Bytes().Zeros(6).U16BE(1).U16BE(1).Zeros(6).U16BE(channels).U16BE(16).U32BE(0).U32BE(48000u << 16)
                           .U32BE(1).U32BE(frame / channels).U32BE(frame).U32BE(sample).data);
}

Track AudioTrack(const Data& entry, uint32_t id = 2, const Data& chunk = {}) {
    Track t;
    t.handler = "soun";
    t.id = id;
    t.entries = entry;
    t.stsz = Stsz(441000, 4, false);
    t.chunk = chunk;
    return t;
}

Track VideoTrack(const Data& entry, uint32_t id = 1) {
    Track t;
    t.id = id;
    t.entries = entry;
    t.stsz = Stsz(250, 400);
    return t;
}

}  // namespace

TEST(Mp4, MovieReport) {
    Movie m;
    m.tracks = {VideoTrack(VideoEntry("avc1", 176, 144, AvcC(Sps(1)))),
                AudioTrack(AudioEntry("mp4a", 2, 16, 44100, Esds(0x40, {0x12, 0x10})))};
    m.tracks[1].stsz = Stsz(430, 372);
    Data tool = Box("\xA9too", Box("data", Bytes().U32BE(1).U32BE(0).Text("Writer 2.0").data));
    Data meta = FullBox("meta", 0, 0, Join({Hdlr("mdir"), Box("ilst", tool)}));
    m.moov_tail = Box("udta", Join({meta, FullBox("chpl", 1, 0, Bytes().Zeros(4).Raw({3}).Zeros(30).data)}));
    const Data file = Build(m);
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(fi.filetype, FILETYPE_MPEG4);
    const size_t moov_at = 20 + 8;  // after the ftyp and an empty mdat
    EXPECT_EQ(kvxtest::Report(fi),
              "176x144 [AVC/H264 High@4.1 1:1] 24Bit 25.000fps 80.000kbps 250f Progressive\r\n"
              "[AAC LC] 44100Hz stereo(L,R) 16Bit 128.000kbps\r\n"
              "Writer 2.0\r\n"
              "[3 extras]\r\n"
              "[ISO Base Media]\r\n"
              "MetaData,チャプター(3)\r\n"
              "moov chunk " + std::to_string(moov_at) + "\r\n"
              "[Quick Time] " + kvx::FormatThousands(static_cast<int64_t>(file.size())) +
                  "Byte 0:00:10.000(10.0000sec)\r\n");
}

TEST(Mp4, BrokenMovies) {
    struct Case {
        const char* what;
        Data file;
        std::vector<std::string> format, extra;
    };
    const Data ftyp = Box("ftyp", Bytes().Text("isom").U32BE(0).Text("isom").data);
    const Data mdat = Box("mdat", Bytes().Zeros(100).data);
    Movie no_ftyp;
    no_ftyp.brand = "";
    no_ftyp.tracks = {AudioTrack(AudioEntry("sowt", 2, 16, 44100))};
    const Case cases[] = {
        {"no moov", Join({ftyp, mdat}), {"moov,trakがありません"}, {"[ISO Base Media]"}},
        {"moov without trak", Join({ftyp, mdat, Box("moov", Mvhd(1000, 5000))}), {"trakがありません"},
         {"[ISO Base Media]", "moov chunk 128"}},
        {"compressed movie header",
         Join({ftyp, Box("moov", Box("cmov", Join({Box("dcom", Bytes().Text("zlib").data), Box("cmvd", Bytes().Zeros(40).data)})))}),
         {"ヘッダ圧縮がかかっているので解析できません"}, {"[ISO Base Media]", "moov chunk 20"}},
        {"QuickTime movie without ftyp", Build(no_ftyp), {}, {"moov chunk 8"}},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(c.file);
        EXPECT_EQ(kvxtest::Lines(fi.format_line, fi.format_count), c.format) << c.what;
        EXPECT_EQ(kvxtest::Lines(fi.extra_line, fi.extra_count), c.extra) << c.what;
        EXPECT_EQ(std::string(fi.label), "[Quick Time]") << c.what;
    }
}

// Movie, track and media headers with 64-bit times give what their 32-bit
// forms give.
TEST(Mp4, HeadersWithSixtyFourBitTimes) {
    for (int version : {0, 1}) {
        Movie m;
        m.version = version;
        m.scale = 90000;
        m.duration = 900000;
        m.tracks = {VideoTrack(VideoEntry("mjpa", 320, 240), 7)};
        m.tracks[0].version = version;
        FileInfo fi = AnalyzeBytes(Build(m));
        EXPECT_EQ(Line(fi.video_line[0]), "320x240 [Motion JPEG A] 24Bit 25.000fps 80.000kbps 250f interlace") << version;
        EXPECT_DOUBLE_EQ(fi.playtime, 10) << version;
    }
}

// A table with one size for all samples: size times count bytes.
TEST(Mp4, ConstantSampleSize) {
    Movie m;
    m.tracks = {AudioTrack(AudioEntry("twos", 2, 16, 44100))};
    m.tracks[0].stsz = Stsz(441000, 4, false);
    FileInfo fi = AnalyzeBytes(Build(m));
    EXPECT_EQ(Line(fi.audio_line[0]), "[PCM (big-endian)] 44100Hz 2ch 16Bit 1411.200kbps");
}

// Four fragments of 25 frames at 512 units of 12800 per second, and of 43
// sound samples: the play time is in the media time scale, the durations
// and sizes come from the runs or from their defaults.
TEST(Mp4, Fragments) {
    auto trun = [](uint32_t flags, uint32_t count, uint32_t duration, uint32_t size) {
        Bytes b;
        b.U32BE(count);
        if (flags & 0x001) b.U32BE(0);
        if (flags & 0x004) b.U32BE(0);
        for (uint32_t i = 0; i < count; ++i) {
            if (flags & 0x100) b.U32BE(duration);
            if (flags & 0x200) b.U32BE(size);
            if (flags & 0x400) b.U32BE(0);
        }
        return FullBox("trun", 0, flags, b.data);
    };
    auto tfhd = [](uint32_t flags, uint32_t track, uint32_t duration, uint32_t size) {
        Bytes b;
        b.U32BE(track);
        if (flags & 0x01) b.U32BE(0).U32BE(0);
        if (flags & 0x08) b.U32BE(duration);
        if (flags & 0x10) b.U32BE(size);
        return FullBox("tfhd", 0, flags, b.data);
    };
    auto trex = [](uint32_t track, uint32_t duration, uint32_t size) {
        return FullBox("trex", 0, 0, Bytes().U32BE(track).U32BE(1).U32BE(duration).U32BE(size).U32BE(0).data);
    };
    struct Case {
        const char* what;
        Data video_traf;
        Data mvex;
    };
    const Data audio_traf = Box("traf", Join({tfhd(0, 2, 0, 0), trun(0x301, 43, 1024, 300)}));
    const Case cases[] = {
        {"defaults in the fragment header", Box("traf", Join({tfhd(0x18, 1, 512, 1000), trun(0x005, 25, 0, 0)})), {}},
        {"defaults after a base offset", Box("traf", Join({tfhd(0x19, 1, 512, 1000), trun(0x400, 25, 0, 0)})), {}},
        {"defaults of the movie", Box("traf", Join({tfhd(0x20000, 1, 0, 0), trun(0x001, 25, 0, 0)})),
         Box("mvex", Join({trex(1, 512, 1000), trex(2, 1024, 300)}))},
        {"listed durations and sizes", Box("traf", Join({tfhd(0, 1, 0, 0), trun(0x701, 25, 512, 1000)})), {}},
    };
    for (const Case& c : cases) {
        Movie m;
        m.duration = 0;
        m.tracks = {VideoTrack(VideoEntry("mjpa", 176, 144)), AudioTrack(AudioEntry("sowt", 2, 16, 44100))};
        m.tracks[0].stsz = m.tracks[1].stsz = Stsz(0, 0);
        m.tracks[0].media_scale = 12800;
        m.tracks[1].media_scale = 44100;
        m.moov_tail = c.mvex;
        for (uint32_t i = 1; i <= 4; ++i)
            m.after = Join({m.after, Box("moof", Join({FullBox("mfhd", 0, 0, Bytes().U32BE(i).data), audio_traf, c.video_traf})),
                            Box("mdat", Bytes().Zeros(16).data)});
        FileInfo fi = AnalyzeBytes(Build(m));
        EXPECT_DOUBLE_EQ(fi.playtime, 4) << c.what;
        EXPECT_EQ(Line(fi.video_line[0]), "176x144 [Motion JPEG A] 24Bit 25.000fps 200.000kbps 100f interlace") << c.what;
        EXPECT_EQ(Line(fi.audio_line[0]), "[PCM (little-endian)] 44100Hz 2ch 16Bit 103.200kbps") << c.what;
        ASSERT_EQ(fi.extra_count, 3) << c.what;
        EXPECT_EQ(Line(fi.extra_line[1]), "MovieFragment(4)") << c.what;
    }

    // Without video, the sound samples' durations give the play time.
    Movie m;
    m.duration = 0;
    m.tracks = {AudioTrack(AudioEntry("sowt", 2, 16, 44100))};
    m.tracks[0].stsz = Stsz(0, 0);
    m.tracks[0].media_scale = 44100;
    for (uint32_t i = 1; i <= 2; ++i)
        m.after = Join({m.after, Box("moof", Join({FullBox("mfhd", 0, 0, Bytes().U32BE(i).data), audio_traf}))});
    FileInfo fi = AnalyzeBytes(Build(m));
    EXPECT_DOUBLE_EQ(fi.playtime, 2 * 43 * 1024 / 44100.0);
}

TEST(Mp4, SampleDescriptions) {
    const kvxtest::Ac3Fields ac3{.frmsizecod = 20, .acmod = 2, .lfe = 0};
    const kvxtest::DtsFields dts{.lff = 1, .pcmr = 6};
    const std::string mp3_line = "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ";
    const Data pasp = Box("pasp", Bytes().U32BE(4).U32BE(3).data);
    // ALAC configuration: frame length, version, depth, tuning, channels,
    // maximum run and frame bytes, average bit rate, sampling rate.
    const Data alac = FullBox("alac", 0, 0, Bytes().U32BE(4096).Raw({0, 24, 40, 10, 14, 2}).U16BE(255).U32BE(0)
                                                .U32BE(2000000).U32BE(96000).data);
    // FLAC STREAMINFO: block and frame sizes, 96 kHz, 2 channels, 24 bits,
    // the sample count and the MD5 sum.
    const Data flac_info = BitWriter().Put(4096, 16).Put(4096, 16).Put(0, 24).Put(0, 24).Put(96000, 20).Put(1, 3)
                               .Put(23, 5).Put(0, 4).Put(96000, 32).Bytes(34);
    struct Case {
        const char* what;
        Track track;
        const char* line;  // the video line's codec text, or the audio line
    };
    const Case cases[] = {
        {"AVC with square pixels", VideoTrack(VideoEntry("avc1", 176, 144, AvcC(Sps(1)))), "AVC/H264 High@4.1 1:1"},
        {"AVC with a pixel aspect box", VideoTrack(VideoEntry("avc1", 176, 144, Join({AvcC(Sps(1)), pasp}))),
         "AVC/H264 High@4.1 4:3"},
        {"MPEG-4 Visual", VideoTrack(VideoEntry("mp4v", 176, 144, Esds(0x20, VisualConfig(0xF5, 1)))),
         "MPEG4 Adv Simple@L5 1:1"},
        {"an unlisted video code", VideoTrack(VideoEntry("zork", 176, 144)), "該当無しZORK"},
        {"AAC configuration", AudioTrack(AudioEntry("mp4a", 2, 16, 48000, Esds(0x40, {0x11, 0x90}))),
         "[AAC LC] 48000Hz stereo(L,R) 16Bit 128.000kbps"},
        {"AAC without configuration", AudioTrack(AudioEntry("mp4a", 1, 16, 22050, Esds(0x40, {0x06}, 96000, 64000))),
         "AAC 22050Hz mono(C) 64kbps"},
        {"MPEG audio in esds", AudioTrack(AudioEntry("mp4a", 2, 16, 44100, Esds(0x6B, {})), 2, kvxtest::Mp3Frames(2)),
         mp3_line.c_str()},
        {"MPEG audio in esds, no frame", AudioTrack(AudioEntry("mp4a", 2, 16, 44100, Esds(0x6B, {})), 2, Data(500, 0x11)),
         "MP3"},
        {"'ms' entry of format 0x55", AudioTrack(AudioEntry(std::string("ms\0U", 4), 2, 16, 44100), 2, kvxtest::Mp3Frames(2)),
         mp3_line.c_str()},
        {"'ms' entry without a frame", AudioTrack(AudioEntry(std::string("ms\0U", 4), 2, 16, 44100), 2, Data(500, 0x11)),
         "[MPEG-1 Layer III (MP3)] 44100Hz 2ch 16Bit 1411.200kbps"},
        {"AC-3", AudioTrack(AudioEntry("ac-3", 2, 16, 48000), 2, Join({kvxtest::Ac3Frame(ac3), Data(100)})),
         "AC3 48000Hz [2Ch(2/0) L+R CM] 192kbps"},
        {"DTS in esds", AudioTrack(AudioEntry("mp4a", 6, 16, 48000, Esds(0xA9, {})), 2, kvxtest::DtsCore(dts)),
         "DTS(16BitBE) 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit"},
        {"ALAC at 96 kHz", AudioTrack(AudioEntry("alac", 2, 24, 0, alac)), "[Apple Lossless] 96000Hz 2ch 24Bit 1411.200kbps"},
        {"AAC in a QuickTime sound entry of version 1",
         AudioTrack(AudioEntry("mp4a", 2, 16, 44100, Box("wave", Join({Box("frma", Bytes().Text("mp4a").data),
                                                                       Esds(0x40, {0x12, 0x10}), Box(std::string(4, '\0'), {})})), 1)),
         "[AAC LC] 44100Hz stereo(L,R) 16Bit 128.000kbps"},
        {"AAC in a QuickTime sound entry of version 2",
         AudioTrack(AudioEntry("mp4a", 2, 16, 44100, Box("wave", Esds(0x40, {0x11, 0x90})), 2)),
         "[AAC LC] 48000Hz stereo(L,R) 16Bit 128.000kbps"},
        {"the bytes of an avcC inside another box", VideoTrack(VideoEntry("avc1", 176, 144, Box("uuid", AvcC(Sps(1))))),
         "H.264/AVC"},
        {"TrueHD, whose rate fills the 32-bit field",
         AudioTrack(Box("mlpa", Bytes().Zeros(6).U16BE(1).Zeros(8).U16BE(2).U16BE(16).U32BE(0).U32BE(96000).data)),
         "[Dolby TrueHD] 96000Hz 2ch 16Bit 1411.200kbps"},
        {"TrueHD channels, LFE included, from the major sync at the first chunk",
         AudioTrack(Box("mlpa", Bytes().Zeros(6).U16BE(1).Zeros(8).U16BE(2).U16BE(16).U32BE(0).U32BE(48000).data), 2,
                    TrueHdUnit(0x0F)),
         "[Dolby TrueHD] 48000Hz 6ch 16Bit 1411.200kbps"},
        {"TrueHD 5.0: no LFE",
         AudioTrack(Box("mlpa", Bytes().Zeros(6).U16BE(1).Zeros(8).U16BE(2).U16BE(16).U32BE(0).U32BE(48000).data), 2,
                    TrueHdUnit(0x0B)),
         "[Dolby TrueHD] 48000Hz 5ch 16Bit 1411.200kbps"},
        {"TrueHD whose first chunk holds no major sync",
         AudioTrack(Box("mlpa", Bytes().Zeros(6).U16BE(1).Zeros(8).U16BE(2).U16BE(16).U32BE(0).U32BE(48000).data), 2,
                    Data(64, 0x72)),
         "[Dolby TrueHD] 48000Hz 2ch 16Bit 1411.200kbps"},
        {"FLAC at 96 kHz, 24 bits, from its STREAMINFO",
         AudioTrack(AudioEntry("fLaC", 2, 16, 0, FullBox("dfLa", 0, 0, Join({Bytes().Raw({0x80, 0, 0, 34}).data, flac_info})))),
         "[FLAC] 96000Hz 2ch 24Bit 1411.200kbps"},
        {"Opus channels from its configuration",
         AudioTrack(AudioEntry("Opus", 2, 16, 48000, Box("dOps", Bytes().Raw({0, 6}).U16BE(312).U32BE(44100).U16BE(0)
                                                                   .Raw({1, 4, 2, 0, 4, 1, 2, 3, 5}).data))),
         "[Opus] 48000Hz 6ch 16Bit 1411.200kbps"},
        {"ALAC in a QuickTime sound entry of version 1",
         AudioTrack(AudioEntry("alac", 2, 16, 44100, Box("wave", Join({Box("frma", Bytes().Text("alac").data), alac})), 1)),
         "[Apple Lossless] 96000Hz 2ch 24Bit 1411.200kbps"},
        // E-AC-3 and AC-3 from their specific boxes: the entry states 2 channels.
        {"E-AC-3 5.1 from its dec3", AudioTrack(AudioEntry("ec-3", 2, 16, 48000, Box("dec3", Dec3(false)))),
         "DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 768kbps"},
        {"E-AC-3 with joint object coding", AudioTrack(AudioEntry("ec-3", 2, 16, 48000, Box("dec3", Dec3(true)))),
         "DD+ Atmos(JOC) 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 768kbps"},
        {"AC-3 whose first chunk holds no frame: its dac3",
         AudioTrack(AudioEntry("ac-3", 2, 16, 48000, Box("dac3", {0x10, 0x3D, 0xE0})), 2, Data(64, 0x72)),
         "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps"},
        {"AC-3 whose first chunk holds a frame: the frame's, before the dac3",
         AudioTrack(AudioEntry("ac-3", 2, 16, 48000, Box("dac3", {0x10, 0x3D, 0xE0})), 2,
                    Join({kvxtest::Ac3Frame(ac3), Data(100)})),
         "AC3 48000Hz [2Ch(2/0) L+R CM] 192kbps"},
        // QuickTime sound of version 1: the bits from the bytes of a frame.
        {"24-bit PCM in a sound entry of version 1", AudioTrack(SoundV1("in24", 2, 6, 2)),
         "[PCM 24bit] 48000Hz 2ch 24Bit 1411.200kbps"},
        {"32-bit float PCM in a sound entry of version 1", AudioTrack(SoundV1("fl32", 1, 4, 4)),
         "[PCM Float 32bit] 48000Hz 1ch 32Bit 1411.200kbps"},
        {"esds bytes inside another box: no rate stated, the samples' measured",
         AudioTrack(AudioEntry("mp4a", 1, 16, 22050, Box("skip", Esds(0x40, {0x12, 0x10})))),
         "AAC 22050Hz mono(C) 1411kbps"},
    };
    for (const Case& c : cases) {
        Movie m;
        m.tracks = {c.track};
        FileInfo fi = AnalyzeBytes(Build(m));
        if (c.track.handler == "vide") {
            ASSERT_EQ(fi.video_count, 1) << c.what;
            const std::string video = Line(fi.video_line[0]);
            EXPECT_EQ(video.substr(video.find('[') + 1, video.find(']') - video.find('[') - 1), c.line) << c.what;
        } else {
            ASSERT_EQ(fi.audio_count, 1) << c.what;
            EXPECT_EQ(Line(fi.audio_line[0]), c.line) << c.what;
        }
    }
}

// HEVC, AV1 and VP9 entries: profile, level and chroma in the codec text,
// the stream's bit depth in the depth field, and the scan from the
// configuration (HEVC may code fields; AV1 and VP9 never do).  Where the
// box lacks them, AV1 and VP9 take them from the first sample.
TEST(Mp4, HevcAv1Vp9Entries) {
    const Data pasp = Box("pasp", Bytes().U32BE(4).U32BE(3).data);
    // vpcC: profile, level, bit depth with chroma code and range, colour codes.
    const Data vpcc_v1 = FullBox("vpcC", 1, 0, Bytes().Raw({0, 21, 8 << 4 | 1 << 1, 2, 2, 2}).U16BE(0).data);
    const Data vpcc_v0 = FullBox("vpcC", 0, 0, Bytes().Raw({2, 10, 10 << 4, 2, 2, 2}).U16BE(0).data);
    struct Case {
        const char* what;
        Data entry, chunk;
        const char* line;
    };
    const Case cases[] = {
        {"HEVC", VideoEntry("hvc1", 176, 144, HvcC(kvxtest::HevcSps())), {},
         "176x144 [HEVC/H265 Main@2 1:1 4:2:0] 8Bit 25.000fps 80.000kbps 250f Progressive"},
        {"HEVC with a pixel aspect box", VideoEntry("hev1", 176, 144, Join({HvcC(kvxtest::HevcSps()), pasp})), {},
         "176x144 [HEVC/H265 Main@2 4:3 4:2:0] 8Bit 25.000fps 80.000kbps 250f Progressive"},
        {"HEVC coded as fields", VideoEntry("hvc1", 176, 72, HvcC(kvxtest::HevcFieldSps())), {},
         "176x72 [HEVC/H265 Main@2 1:1 4:2:0] 8Bit 25.000fps 80.000kbps 250f interlace"},
        {"HEVC without an SPS: the entry's fields", VideoEntry("hvc1", 176, 144, HvcC({})), {},
         "176x144 [H.265/HEVC] 24Bit 25.000fps 80.000kbps 250f interlace"},
        {"AV1", VideoEntry("av01", 176, 144, Box("av1C", Join({{0x81, 0x00, 0x0C, 0x00}, kAv1SequenceHeaderObu}))), {},
         "176x144 [AV1 Main@2.0 4:2:0] 8Bit 25.000fps 80.000kbps 250f Progressive"},
        {"AV1 10-bit without a sequence header", VideoEntry("av01", 176, 144, Box("av1C", {0x81, 0x00, 0x4C, 0x00})), {},
         "176x144 [AV1 Main@2.0 4:2:0] 10Bit 25.000fps 80.000kbps 250f Progressive"},
        {"AV1 whose av1C holds no fields: the first sample's sequence header",
         VideoEntry("av01", 176, 144, Box("av1C", Data(5, 0))), Join({{0x12, 0x00}, kAv1SequenceHeaderObu}),
         "176x144 [AV1 Main@2.0 4:2:0] 8Bit 25.000fps 80.000kbps 250f Progressive"},
        {"AV1 whose av1C holds no fields, nor its first sample", VideoEntry("av01", 176, 144, Box("av1C", Data(5, 0))),
         Data(64, 0), "176x144 [AV1] 24Bit 25.000fps 80.000kbps 250f Progressive"},
        {"VP9", VideoEntry("vp09", 176, 144, vpcc_v1), {},
         "176x144 [VP9 Profile 0@2.1 4:2:0] 8Bit 25.000fps 80.000kbps 250f Progressive"},
        {"VP9 configuration of version 0: chroma from the key frame", VideoEntry("vp09", 176, 144, vpcc_v0), Vp9KeyFrame(),
         "176x144 [VP9 Profile 2@1 4:2:0] 10Bit 25.000fps 80.000kbps 250f Progressive"},
        {"VP9 configuration of version 0, no key frame", VideoEntry("vp09", 176, 144, vpcc_v0), Data(64, 0),
         "176x144 [VP9 Profile 2@1] 10Bit 25.000fps 80.000kbps 250f Progressive"},
        {"VP9 without vpcC: the key frame", VideoEntry("vp09", 176, 144), Vp9KeyFrame(),
         "176x144 [VP9 Profile 2 4:2:0] 10Bit 25.000fps 80.000kbps 250f Progressive"},
    };
    for (const Case& c : cases) {
        Movie m;
        m.tracks = {VideoTrack(c.entry)};
        m.tracks[0].chunk = c.chunk;
        FileInfo fi = AnalyzeBytes(Build(m));
        ASSERT_EQ(fi.video_count, 1) << c.what;
        EXPECT_EQ(Line(fi.video_line[0]), c.line) << c.what;
    }

    // The configuration speaks for its own track: an AVC track before an
    // HEVC one lends it neither its codec text, its pixel aspect box nor its
    // scan, and the HEVC fields do not change the AVC track's scan.
    Movie m;
    m.tracks = {VideoTrack(VideoEntry("avc1", 176, 144, Join({AvcC(Sps(1, false)), pasp})), 1),
                VideoTrack(VideoEntry("hvc1", 176, 144, HvcC(kvxtest::HevcSps())), 2)};
    FileInfo fi = AnalyzeBytes(Build(m));
    ASSERT_EQ(fi.video_count, 2);
    EXPECT_EQ(Line(fi.video_line[0]), "176x144 [AVC/H264 High@4.1 4:3] 24Bit 25.000fps 80.000kbps 250f interlace");
    EXPECT_EQ(Line(fi.video_line[1]), "176x144 [HEVC/H265 Main@2 1:1 4:2:0] 8Bit 25.000fps 80.000kbps 250f Progressive");
}

// Each sample description of a track is read at its own offset; the last
// one gives the track's fields.
TEST(Mp4, TwoSampleDescriptionsInOneTrack) {
    Movie m;
    Track t = VideoTrack(Join({VideoEntry("jpeg", 176, 144), VideoEntry("mjpa", 320, 240)}));
    t.entry_count = 2;
    m.tracks = {t};
    FileInfo fi = AnalyzeBytes(Build(m));
    EXPECT_EQ(Line(fi.video_line[0]), "320x240 [Motion JPEG A] 24Bit 25.000fps 80.000kbps 250f interlace");

    // Two sound descriptions, the second one AAC.
    t = AudioTrack(Join({AudioEntry("sowt", 1, 8, 8000), AudioEntry("mp4a", 2, 16, 44100, Esds(0x40, {0x12, 0x10}))}));
    t.entry_count = 2;
    m.tracks = {t};
    fi = AnalyzeBytes(Build(m));
    EXPECT_EQ(Line(fi.audio_line[0]), "[AAC LC] 44100Hz stereo(L,R) 16Bit 128.000kbps");
}

// A size that does not fit ends the walk of its range only: the first
// track's sample description after it is not read, the second track is.
TEST(Mp4, BoxSizesThatEndAWalk) {
    struct Case {
        const char* what;
        Data bad;
    };
    const Case cases[] = {
        {"size 0 in the middle", Bytes().U32BE(0).Text("free").Zeros(8).data},
        {"a size below the header's", Bytes().U32BE(4).Text("free").Zeros(8).data},
        {"a 64-bit size below the header's", Bytes().U32BE(1).Text("free").U32BE(0).U32BE(12).data},
        {"a size past the parent", Bytes().U32BE(0x7FFFFFF0).Text("free").Zeros(8).data},
    };
    for (const Case& c : cases) {
        Movie m;
        m.tracks = {AudioTrack(AudioEntry("sowt", 2, 16, 44100), 1), AudioTrack(AudioEntry("twos", 2, 16, 44100), 2)};
        m.tracks[0].stbl_head = c.bad;
        FileInfo fi = AnalyzeBytes(Build(m));
        EXPECT_EQ(kvxtest::Lines(fi.audio_line, fi.audio_count),
                  std::vector<std::string>{"[PCM (big-endian)] 44100Hz 2ch 16Bit 1411.200kbps"})
            << c.what;
        EXPECT_DOUBLE_EQ(fi.playtime, 10) << c.what;
    }
}

// 64 nested boxes: the walk stops descending at its depth bound and goes on
// with the boxes after the chain.
TEST(Mp4, DeepBoxChain) {
    Data chain = Box("free", Bytes().Zeros(8).data);
    for (int i = 0; i < 64; ++i) chain = Box(i % 2 ? "udta" : "trak", chain);
    Movie m;
    m.moov_head = chain;
    m.tracks = {AudioTrack(AudioEntry("twos", 2, 16, 44100))};
    const Data file = Build(m);
    EXPECT_EQ(kvxtest::RunIsolated([&] { AnalyzeBytes(file); }), "");
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(Line(fi.audio_line[0]), "[PCM (big-endian)] 44100Hz 2ch 16Bit 1411.200kbps");
}

// Ten tracks are reported; the eleventh sample description ends the pass.
TEST(Mp4, ElevenTracks) {
    Movie m;
    for (uint32_t id = 1; id <= 11; ++id) m.tracks.push_back(AudioTrack(AudioEntry("twos", 2, 16, 44100), id));
    m.moov_tail = Box("udta", FullBox("chpl", 1, 0, Bytes().Zeros(4).Raw({2}).data));
    FileInfo fi = AnalyzeBytes(Build(m));
    EXPECT_EQ(fi.audio_count, 10);
    EXPECT_EQ(Line(fi.audio_line[9]), "[PCM (big-endian)] 44100Hz 2ch 16Bit 1411.200kbps");
    EXPECT_EQ(fi.extra_count, 2);  // the chapters after the eleventh track are not reached
}

// A box whose size runs past its parent is read up to the parent's end only:
// what follows the parent is not its data.
TEST(Mp4, BoxesPastTheirParentEndThere) {
    // Bytes after the parent that would read as sample sizes, or as the
    // encoding tool's text.
    const Data ones = Box("free", Data(4000, 0x01));
    const Data tool = Box("free", Box("\xA9too", Box("data", Bytes().U32BE(1).U32BE(0).Text("Writer 2.0").data)));

    // 250 sizes of 400 bytes listed, 1,000 claimed by the count and the size.
    Movie sizes;
    sizes.tracks = {VideoTrack(VideoEntry("mjpa", 176, 144))};
    sizes.tracks[0].stsz = {};
    Bytes stsz;
    stsz.U32BE(20 + 4 * 1000).Text("stsz").U32BE(0).U32BE(0).U32BE(1000);
    for (int i = 0; i < 250; ++i) stsz.U32BE(400);
    sizes.tracks[0].stbl_tail = stsz.data;
    sizes.moov_tail = ones;
    FileInfo fi = AnalyzeBytes(Build(sizes));
    EXPECT_EQ(Line(fi.video_line[0]), "176x144 [Motion JPEG A] 24Bit 100.000fps 80.000kbps 1000f interlace");

    // A metadata box whose size runs into the box after its udta.
    Movie meta;
    meta.tracks = {AudioTrack(AudioEntry("twos", 2, 16, 44100))};
    meta.moov_tail = Join({Box("udta", Bytes().U32BE(200).Text("meta").Zeros(4).data), tool});
    fi = AnalyzeBytes(Build(meta));
    EXPECT_EQ(std::string(fi.writing_app), "");
    EXPECT_EQ(kvxtest::Lines(fi.extra_line, fi.extra_count),
              (std::vector<std::string>{"[ISO Base Media]", "MetaData", "moov chunk 28"}));

    // A fragment run listing 25 of its 50 sample sizes, followed by media data.
    Movie run;
    run.duration = 0;
    run.tracks = {VideoTrack(VideoEntry("mjpa", 176, 144))};
    run.tracks[0].stsz = Stsz(0, 0);
    Bytes trun;
    trun.U32BE(16 + 4 * 50).Text("trun").U32BE(0x000200).U32BE(50);
    for (int i = 0; i < 25; ++i) trun.U32BE(1000);
    const Data traf = Box("traf", Join({FullBox("tfhd", 0, 0x08, Bytes().U32BE(1).U32BE(40).data), trun.data}));
    run.after = Join({Box("moof", traf), Box("mdat", Data(4000, 0x01))});
    fi = AnalyzeBytes(Build(run));
    EXPECT_DOUBLE_EQ(fi.playtime, 1);  // the default durations of the 25 samples listed
    EXPECT_EQ(Line(fi.video_line[0]), "176x144 [Motion JPEG A] 24Bit 50.000fps 200.000kbps 50f interlace");
}

// A hundred fragment runs claiming 64 MiB each, past their parents, in a
// sparse file of 64 MiB: each is read up to its parent's end, not the hole.
TEST(Mp4, FragmentRunsPastTheirParentInALargeSparseFile) {
    Movie m;
    m.duration = 0;
    m.tracks = {VideoTrack(VideoEntry("mjpa", 176, 144))};
    m.tracks[0].stsz = Stsz(0, 0);
    for (int i = 0; i < 100; ++i) {
        const Data trun = Bytes().U32BE(64u << 20).Text("trun").U32BE(0x000200).U32BE(1).U32BE(1000).data;
        const Data tfhd = FullBox("tfhd", 0, 0x08, Bytes().U32BE(1).U32BE(40).data);
        m.after = Join({m.after, Box("moof", Box("traf", Join({tfhd, trun})))});
    }
    const Data head = Build(m);
    kvxtest::TempDir dir;
    const std::string path = dir.File("runs.mp4");
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
    ::close(fd);

    kvxtest::Analyze(path);  // sets the codec table's folder
    FileInfo fi = kvxtest::Record(path);
    const uint64_t before = kvx::ThreadBytesRead();
    EXPECT_EQ(kvx::ParseQuickTime(&fi), 0);
    const uint64_t bytes_read = kvx::ThreadBytesRead() - before;
    EXPECT_DOUBLE_EQ(fi.playtime, 4);
    EXPECT_EQ(Line(fi.video_line[0]), "176x144 [Motion JPEG A] 24Bit 25.000fps 200.000kbps 100f interlace");
    EXPECT_LE(bytes_read, head.size() + 2 * kvx::Mp4Reader::kWindow);
}

// Small top-level boxes are read through the walk's window: box headers
// across its edges, a 64-bit size among them, and the boxes after them all
// count.
TEST(Mp4, ManySmallTopLevelBoxes) {
    Movie m;
    m.tracks = {AudioTrack(AudioEntry("twos", 2, 16, 44100))};
    const Data plain = Build(m);
    Bytes frees;
    for (int i = 0; i < 1000; ++i) frees.U32BE(13).Text("free").Zeros(5);
    frees.U32BE(1).Text("free").U32BE(0).U32BE(21).Zeros(5);
    for (int i = 0; i < 1000; ++i) frees.U32BE(13).Text("skip").Zeros(5);
    const size_t ftyp_size = 20;
    const Data file = Join({Data(plain.begin(), plain.begin() + ftyp_size), frees.data,
                            Data(plain.begin() + ftyp_size, plain.end())});
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(Line(fi.audio_line[0]), "[PCM (big-endian)] 44100Hz 2ch 16Bit 1411.200kbps");
    EXPECT_EQ(std::string(fi.label), "[Quick Time(64BitAtom)]");
    EXPECT_EQ(Line(fi.extra_line[1]), "moov chunk " + kvx::FormatThousands(static_cast<int64_t>(ftyp_size + frees.data.size() + 8)));
}

// A fragmented movie's play time: the extends header's length when there is
// one, else the longer of the movie header's duration and the durations of
// the samples in the movie box and in the fragments, never the two added.
// The frame rate is the video track's frames over its own length.
TEST(Mp4, FragmentedPlayTime) {
    struct Case {
        const char* what;
        uint64_t movie_duration;
        uint32_t moov_samples;  // 40 ms video samples listed in the movie box
        Data mvex;
        double playtime;
    };
    const Case cases[] = {
        {"the movie header covers the fragments", 4000, 0, {}, 4},
        {"the movie header covers the samples in the movie box", 1000, 25, {}, 5},
        {"the movie header's duration unknown (all ones)", 0xFFFFFFFF, 0, {}, 4},
        {"the extends header gives the whole length", 0, 0, Box("mvex", FullBox("mehd", 0, 0, Bytes().U32BE(4500).data)), 4.5},
        {"a 64-bit extends header", 4000, 0,
         Box("mvex", FullBox("mehd", 1, 0, Bytes().U32BE(0).U32BE(4200).data)), 4.2},
        {"an extends header of unknown length", 0, 25, Box("mvex", FullBox("mehd", 0, 0, Bytes().U32BE(0xFFFFFFFF).data)), 5},
        // A file cut short keeps the extends header of the whole movie: the
        // fragments' span, once they are all walked and end well before it.
        {"fragments that end an hour early", 0, 0, Box("mvex", FullBox("mehd", 0, 0, Bytes().U32BE(3604000).data)), 4},
        {"fragments that end within half a second", 0, 0, Box("mvex", FullBox("mehd", 0, 0, Bytes().U32BE(4400).data)), 4.4},
    };
    for (const Case& c : cases) {
        Movie m;
        m.duration = c.movie_duration;
        m.tracks = {VideoTrack(VideoEntry("mjpa", 176, 144))};
        m.tracks[0].stsz = c.moov_samples != 0 ? Stsz(c.moov_samples, 1000) : Stsz(0, 0);
        m.tracks[0].stbl_tail = Stts(c.moov_samples, 40);
        m.moov_tail = c.mvex;
        for (int i = 0; i < 4; ++i) m.after = Join({m.after, Fragment(1, 25, 40, 1000), Box("mdat", Data(16))});
        FileInfo fi = AnalyzeBytes(Build(m));
        EXPECT_DOUBLE_EQ(fi.playtime, c.playtime) << c.what;
        const std::string video = Line(fi.video_line[0]);
        EXPECT_EQ(video.substr(0, video.find("fps")), "176x144 [Motion JPEG A] 24Bit 25.000") << c.what;
    }
}

// The frame rate and the bit rate are the video track's frames and bytes
// over its own length (a track that starts late, ends early): its media
// header's duration, or its samples' durations; over the movie's play time
// only when the track states neither.
TEST(Mp4, RatesOverTheVideoTracksOwnLength) {
    struct Case {
        const char* what;
        uint64_t media_duration;  // ms
        Data stts;
        const char* rates;
    };
    const Case cases[] = {
        {"the media header's duration", 5000, {}, "25.000fps 80.000kbps"},
        {"the sample durations", 0, Stts(125, 40), "25.000fps 80.000kbps"},
        {"the longer of the two", 4000, Stts(125, 40), "25.000fps 80.000kbps"},
        {"neither: the movie's play time", 0, {}, "12.500fps 40.000kbps"},
    };
    for (const Case& c : cases) {
        Movie m;  // 10 s, the length of its audio track
        m.tracks = {VideoTrack(VideoEntry("mjpa", 176, 144)), AudioTrack(AudioEntry("twos", 2, 16, 44100))};
        m.tracks[0].stsz = Stsz(125, 400);
        m.tracks[0].media_duration = c.media_duration;
        m.tracks[0].stbl_tail = c.stts;
        FileInfo fi = AnalyzeBytes(Build(m));
        EXPECT_EQ(Line(fi.video_line[0]), std::string("176x144 [Motion JPEG A] 24Bit ") + c.rates + " 125f interlace")
            << c.what;
        EXPECT_DOUBLE_EQ(fi.playtime, 10) << c.what;
    }
}

// AAC channels come from the configuration: an ISO sound entry states two
// whatever the stream holds, a QuickTime movie's entry its own count.  The
// bit rate is the esds's unless it states none or more than AAC can carry;
// then it is the samples' bytes over the track's length.
TEST(Mp4, AacChannelsAndRates) {
    const Data mono = {0x12, 0x08};  // LC, 44100 Hz, one channel
    struct Case {
        const char* what;
        std::string brand;
        Data config;
        uint32_t avg_bitrate;
        uint64_t media_duration;  // ms, of the sound track
        const char* line;
    };
    const Case cases[] = {
        {"mono in an ISO file", "isom", mono, 128000, 0, "[AAC LC] 44100Hz mono(C) 16Bit 128.000kbps"},
        {"mono in a QuickTime movie stating two channels", "qt  ", mono, 128000, 0,
         "[AAC LC+(PS)] 44100Hz stereo(L,R) 16Bit 128.000kbps"},
        {"no rate stated: measured over the movie", "isom", mono, 0, 0, "[AAC LC] 44100Hz mono(C) 16Bit 127.968kbps"},
        {"no rate stated: measured over the track", "isom", mono, 0, 5000,
         "[AAC LC] 44100Hz mono(C) 16Bit 255.936kbps"},
        {"a rate no AAC stream has", "isom", mono, 4026668000u, 0, "[AAC LC] 44100Hz mono(C) 16Bit 127.968kbps"},
        {"the highest rate one channel can have", "isom", mono, 264600, 0, "[AAC LC] 44100Hz mono(C) 16Bit 264.600kbps"},
        {"just above it", "isom", mono, 264601, 0, "[AAC LC] 44100Hz mono(C) 16Bit 127.968kbps"},
        {"no configuration, no rate", "isom", {0x06}, 0, 0, "AAC 44100Hz stereo(L,R) 127kbps"},
    };
    for (const Case& c : cases) {
        Movie m;
        m.brand = c.brand;
        m.tracks = {AudioTrack(AudioEntry("mp4a", 2, 16, 44100, Esds(0x40, c.config, c.avg_bitrate, c.avg_bitrate)))};
        m.tracks[0].stsz = Stsz(430, 372);
        m.tracks[0].media_duration = c.media_duration;
        FileInfo fi = AnalyzeBytes(Build(m));
        EXPECT_EQ(Line(fi.audio_line[0]), c.line) << c.what;
    }
}

// A sample size table of 2 million entries (8 MiB) is summed in blocks: with
// no allocation above 2 MiB allowed, the track's bytes are all counted.
TEST(Mp4, LargeSampleTablesAreReadInBlocks) {
    Movie m;
    m.tracks = {VideoTrack(VideoEntry("mjpa", 176, 144))};
    m.tracks[0].stsz = Stsz(2000000, 5);
    m.tracks[0].media_duration = 80000;  // 80 s of 25 frames a second
    m.duration = 80000;
    const Data file = Build(m);
    kvxtest::TempDir dir;
    kvxtest::WriteFile(dir.File("f.mp4"), file);
    FileInfo fi = kvxtest::Record(dir.File("f.mp4"));
    GetFileFormat(&fi);
    kvx::SetAllocationLimitForTests(2u << 20);
    GetInfo(&fi);
    kvx::SetAllocationLimitForTests(0);
    const std::string video = Line(fi.video_line[0]);
    EXPECT_EQ(video.substr(video.find(']') + 1), " 24Bit 25000.000fps 1000.000kbps 2000000f interlace");
}

namespace {

// GetInfoFields on a built movie written as a file.
std::unique_ptr<KvxFields> FieldsOf(const Data& movie) {
    const kvxtest::TempDir dir;
    const std::string path = dir.path() + "/f.mp4";
    kvxtest::WriteFile(path, movie);
    FileInfo fi = kvxtest::Record(path);
    GetFileFormat(&fi);
    auto fields = std::make_unique<KvxFields>();
    GetInfoFields(&fi, fields.get());
    return fields;
}

}  // namespace

// The structured view of sample entries: colour and HDR boxes (colr nclx,
// mdcv, clli, dvcC) on an HEVC entry, the elng language, E-AC-3 JOC from its
// dec3, and a subtitle track named by its entry.
TEST(Mp4, FieldsOfTheEntries) {
    const Data colr = Box("colr", Bytes().Text("nclx").U16BE(9).U16BE(16).U16BE(9).Raw({0x80}).data);
    // Green, blue, red and white x,y in 0.00002 units, then luminance in 0.0001 cd/m2.
    const Data mdcv = Box("mdcv", Bytes().U16BE(13250).U16BE(34500).U16BE(7500).U16BE(3000).U16BE(34000).U16BE(16000)
                                      .U16BE(15635).U16BE(16450).U32BE(10000000).U32BE(50).data);
    const Data clli = Box("clli", Bytes().U16BE(1000).U16BE(400).data);
    const Data dvcc = Box("dvcC", {1, 0, 0x10, 0x30, 0x10, 0, 0, 0});
    Track video = VideoTrack(VideoEntry("hvc1", 176, 144, Join({HvcC(kvxtest::HevcSps()), colr, mdcv, clli})));
    Track audio = AudioTrack(AudioEntry("ec-3", 2, 16, 48000, Box("dec3", Dec3(true))));
    audio.mdia_tail = FullBox("elng", 0, 0, {'p', 't', '-', 'B', 'R', 0});  // no mdhd language: the tag
    Track text = AudioTrack(Box("tx3g", Data(40, 0)), 3);
    text.handler = "sbtl";
    Movie m;
    m.tracks = {video, audio, text};
    std::unique_ptr<KvxFields> f = FieldsOf(Build(m));
    ASSERT_EQ(f->stream_count, 3);
    const KvxStream& v = f->streams[0];
    EXPECT_STREQ(v.codec, "hevc");
    EXPECT_EQ(v.primaries, 9);
    EXPECT_EQ(v.transfer, 16);
    EXPECT_EQ(v.matrix, 9);
    EXPECT_EQ(v.full_range, 1);
    EXPECT_STREQ(v.hdr_format, "HDR10");
    ASSERT_TRUE(v.present & KVX_HAS_MASTERING);
    EXPECT_NEAR(v.mastering[0], 0.265, 1e-9);   // green x
    EXPECT_NEAR(v.mastering[4], 0.68, 1e-9);    // red x
    EXPECT_NEAR(v.mastering[8], 1000, 1e-9);    // max luminance
    EXPECT_NEAR(v.mastering[9], 0.005, 1e-9);   // min luminance
    EXPECT_EQ(v.max_cll, 1000);
    EXPECT_EQ(v.max_fall, 400);
    const KvxStream& a = f->streams[1];
    EXPECT_STREQ(a.codec, "eac3");
    EXPECT_TRUE(a.present & KVX_HAS_JOC);
    EXPECT_EQ(a.joc, 1);
    EXPECT_STREQ(a.language, "pt-BR");
    EXPECT_STREQ(v.language, "");
    EXPECT_EQ(f->streams[2].kind, KVX_KIND_SUBTITLE);
    EXPECT_STREQ(f->streams[2].codec, "mov_text");
    EXPECT_EQ(f->streams[2].id, 3);
    // WebVTT and TTML tracks (no Debian tool writes them into MP4).
    for (const auto& [entry, codec] : {std::pair{"wvtt", "webvtt"}, std::pair{"stpp", "ttml"}}) {
        Track cues = AudioTrack(Box(entry, Data(16, 0)), 2);
        cues.handler = std::string(entry) == "wvtt" ? "text" : "subt";
        m.tracks = {video, cues};
        f = FieldsOf(Build(m));
        ASSERT_EQ(f->stream_count, 2) << entry;
        EXPECT_EQ(f->streams[1].kind, KVX_KIND_SUBTITLE) << entry;
        EXPECT_STREQ(f->streams[1].codec, codec) << entry;
    }

    // The same entry with a Dolby Vision record: its profile, compatibility and level.
    m.tracks = {VideoTrack(VideoEntry("dvh1", 176, 144, Join({HvcC(kvxtest::HevcSps()), colr, dvcc})))};
    f = FieldsOf(Build(m));
    ASSERT_EQ(f->stream_count, 1);
    EXPECT_STREQ(f->streams[0].hdr_format, "Dolby Vision 8.1@6");
}
