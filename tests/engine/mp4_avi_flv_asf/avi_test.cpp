// SPDX-License-Identifier: MIT
// RIFF AVI files built byte by byte: the chunk walk and its bounds, the
// headers, the interleave notes, DivX/XviD builds, the audio stream checks
// and a sparse OpenDML file of more than a gibibyte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <regex>

#include "makeformat.h"
#include "mediafile.h"
#include "media_builders.h"
#include "mp4_avi_flv_asf/avi.h"
#include "mp4_avi_flv_asf/divx.h"
#include "record.h"
#include "test_support.h"

using kvxtest::BitWriter;
using kvxtest::Bytes;
using kvxtest::TempDir;
using Data = std::vector<uint8_t>;

namespace {

// A chunk with its pad byte after an odd size.
Data Chunk(const std::string& id, const Data& body) {
    // The size field counts the body alone. The pad byte after an odd body keeps the next chunk on
    // an even offset, so a 101-byte frame takes 8 + 101 + 1 = 110 bytes.
    Bytes b;
    b.Text(id).U32LE(static_cast<uint32_t>(body.size())).Append(body);
    if (body.size() & 1) b.Zeros(1);
    return b.data;
}

// Concatenates the parts as they are, with no header or padding added.
Data Join(std::initializer_list<Data> parts) {
    Bytes b;
    for (const Data& p : parts) b.Append(p);
    return b.data;
}

// The LIST size counts the four-byte type and the items, so a list holding n bytes of items takes
// n + 12 bytes in all.
Data List(const std::string& type, std::initializer_list<Data> items) {
    return Chunk("LIST", Bytes().Text(type).Append(Join(items)).data);
}

// Same layout as List, under the RIFF id, with a form such as "AVI " or "AVIX".
Data Riff(const std::string& form, std::initializer_list<Data> items) {
    return Chunk("RIFF", Bytes().Text(form).Append(Join(items)).data);
}

// A 56-byte main header: microseconds per frame, two zero fields, the flags, 16 zero bytes, width,
// height and 16 more zero bytes. The tests show flags 0x100 and 0x110 adding "(Flag)" to the
// interleave line.
Data Avih(uint32_t usec, uint32_t flags, uint32_t width, uint32_t height) {
    return Chunk("avih", Bytes().U32LE(usec).U32LE(0).U32LE(0).U32LE(flags).Zeros(16).U32LE(width).U32LE(height).Zeros(16).data);
}

// A 56-byte stream header: type, handler, 12 zero bytes, scale, rate, a zero start, length and 20
// zero bytes. Rate over scale is the frame rate and length counts frames, so 250 frames at 25/1
// give 10 seconds.
Data Strh(const std::string& type, const std::string& handler, uint32_t scale, uint32_t rate, uint32_t length) {
    return Chunk("strh", Bytes().Text(type).Text(handler).Zeros(12).U32LE(scale).U32LE(rate).U32LE(0).U32LE(length).Zeros(20).data);
}

Data VideoStream(const std::string& fourcc, uint32_t scale = 1, uint32_t rate = 25, uint32_t length = 250) {
    // A 40-byte bitmap header for 176x144 at 24 bits; its compression field holds the same fourcc
    // as the handler, hence reports like "[MJPG/MJPG]".
    Data bih = Bytes().U32LE(40).U32LE(176).U32LE(144).U16LE(1).U16LE(24).Text(fourcc).Zeros(20).data;
    return List("strl", {Strh("vids", fourcc, scale, rate, length), Chunk("strf", bih)});
}

Data AudioStream(int tag, int channels, uint32_t rate, uint32_t avg_bytes, int bits) {
    // An 18-byte wave format with a block align of two bytes per channel and no extra bytes; its
    // stream header uses the sample rate over a scale of 1 and a zero length.
    Data wfx = Bytes().U16LE(tag).U16LE(channels).U32LE(rate).U32LE(avg_bytes).U16LE(channels * 2).U16LE(bits).U16LE(0).data;
    return List("strl", {Strh("auds", std::string(4, '\0'), 1, rate, 0), Chunk("strf", wfx)});
}

// The default fill is non-zero because all-zero audio chunks are left out of the interleave pass
// (see ChunkOrderNotes).
Data Frame(size_t n, uint8_t fill = 0x55) { return Bytes().Fill(n, fill).data; }

// A 192 kbit/s stereo AC-3 frame.
const kvxtest::Ac3Fields kStereoAc3{.frmsizecod = 20, .acmod = 2, .lfe = 0};

Data Text0(const std::string& text) { return Bytes().Text(text).Zeros(1).data; }

// A plain file: the header list with its streams, then the movi list.
Data Avi(std::initializer_list<Data> streams, const Data& movi, uint32_t flags = 0x110, const Data& avih = {}) {
    Bytes hdrl;
    // The default header has 40000 µs per frame at 176x144. Streams follow it in the order given,
    // and the caller passes movi already wrapped, so a test can put any list or chunk there.
    hdrl.Text("hdrl").Append(avih.empty() ? Avih(40000, flags, 176, 144) : avih).Append(Join(streams));
    return Riff("AVI ", {Chunk("LIST", hdrl.data), movi});
}

std::string Write(const TempDir& dir, const Data& data, const std::string& name = "f.avi") {
    kvxtest::WriteFile(dir.File(name), data);
    return dir.File(name);
}

FileInfo AnalyzeBytes(const Data& data) { return kvxtest::AnalyzeBytes(data, "f.avi"); }

// The parser alone, with the bytes it read.
FileInfo ParseCounting(const std::string& path, uint64_t& bytes_read) {
    kvxtest::Analyze(path);  // sets the codec table's folder
    FileInfo fi = kvxtest::Record(path);
    // The counter is read around ParseAvi only, so the reads done by Analyze and Record before it
    // are not counted.
    const uint64_t before = kvx::ThreadBytesRead();
    EXPECT_EQ(kvx::ParseAvi(&fi), 0);
    bytes_read = kvx::ThreadBytesRead() - before;
    return fi;
}

std::string Line(const char* field) { return kvxtest::Utf8(field); }

double KbpsOf(const std::string& video_line) {
    std::smatch m;
    // The rate follows the frame count, as in "250f 0.000kbps". The optional minus lets a negative
    // rate show up as a wrong number rather than a miss; a miss returns -1 after the failed
    // expectation.
    EXPECT_TRUE(std::regex_search(video_line, m, std::regex(R"(f (-?[0-9.]+)kbps)"))) << video_line;
    return m.empty() ? -1 : std::stod(m[1]);
}

// A video object layer with an aspect, and MPEG-4 user data.
Data Vol(int aspect, int par_w = 0, int par_h = 0) {
    BitWriter w;
    // A 32-bit start code, then one bit, an 8-bit value of 1, one bit and the 4-bit aspect code.
    // The builds test shows code 1 as "1:1", 2 as "4:3 PAL", and 15 as a custom ratio built from
    // the two 8-bit values, e.g. "custom 12:11".
    w.Put(0x00000120, 32).Put(0, 1).Put(1, 8).Put(0, 1).Put(aspect, 4);
    if (aspect == 15) w.Put(par_w, 8).Put(par_h, 8);
    return w.Bytes(16);
}
// The 0x000001B2 start code, then the text with no terminator; the build search reads names such
// as "DivX503b1393p" from these.
Data UserData(const std::string& text) { return Bytes().Raw({0, 0, 1, 0xB2}).Text(text).data; }

// An MPEG-1 Layer III frame with a LAME "Info" header (a CBR stream).
Data LameInfoFrame() {
    Bytes b;
    // The frame header and 32 zero bytes, then "Info", a flags word, and big-endian frame and byte
    // counts; the report shows the 116 as "[417bpf/116f]".
    b.Raw({0xFF, 0xFB, 0x90, 0x64}).Zeros(32).Text("Info").U32LE(0x0F000000).U32BE(116).U32BE(48372).Zeros(100);
    b.Zeros(4).Text("LAME3.100").Raw({0x01});
    // Pads the frame to 417 bytes, the length of each Mp3Frames frame, so it sits in the stream
    // like a normal frame; the fields above take 166 bytes.
    b.Zeros(417 - b.size());
    return b.data;
}

}  // namespace

TEST(Avi, InterleavedFileReport) {
    // The six chunks take 110 + 3 × 308 + 2 × 3536 = 8106 bytes, and "movi" brings the list body
    // to 8110.
    Data movi = List("movi", {Chunk("00dc", Frame(101)), Chunk("00dc", Frame(300)), Chunk("01wb", Frame(3528)),
                              Chunk("00dc", Frame(300)), Chunk("01wb", Frame(3528)), Chunk("00dc", Frame(300))});
    Data info = List("INFO", {Chunk("ISFT", Text0("Writer 1.0")), Chunk("JUNK", Text0("build 7"))});
    Bytes hdrl;
    hdrl.Text("hdrl").Append(Avih(40000, 0x110, 176, 144)).Append(VideoStream("MJPG")).Append(AudioStream(1, 1, 44100, 88200, 16));
    Data file = Riff("AVI ", {Chunk("LIST", hdrl.data), info, Chunk("JUNK", Text0("not read")), movi});
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(fi.filetype, FILETYPE_AVI);
    // 8110 × 8 / 1000 is 64 kbit in integer arithmetic, or 6.4 kbit/s over the 10 s of 250 frames
    // at 25/1. Taking off 705.6 for the PCM leaves a negative number, so the expected rate is 0.
    const uint32_t movi_size = static_cast<uint32_t>(movi.size() - 8);
    // The audio stream's rate is above the whole file's: the video rate reads 0, not a negative rate.
    const double video_kbps = std::max(0.0, (movi_size * 8 / 1000) / 10.0 - 705.6);
    // The audio offset is the movi list's start, plus 12 for its header and type, 110 and 308 for
    // the first two video chunks, and 8 for the audio chunk's header. The ISFT and INFO JUNK texts
    // are joined by a space, while the top-level JUNK after INFO adds nothing.
    EXPECT_EQ(kvxtest::Report(fi),
              kvx::Sprintf("176x144 24Bit 25.000fps 250f %.3fkbps [Motion JPEG] [MJPG/MJPG]\r\n", video_kbps) +
                  kvx::Sprintf("PCM 44100Hz 1Ch 705.600kbps 16Bit [wb:0x%x]\r\n",
                               static_cast<unsigned>(file.size() - movi.size() + 12 + 110 + 308 + 8)) +
                  "Writer 1.0 build 7\r\n[2 extras]\r\n40000μs/f (25/1) INFOTAG\r\n(Flag) [I/L(2)] \r\n" +
                  kvx::Sprintf("[RIFF(AVI1.0)] %s 0:00:10.000(10.0000sec)\r\n",
                               (kvx::FormatThousands(static_cast<int64_t>(file.size())) + "Byte").c_str()));
}

TEST(Avi, WritingApplicationTexts) {
    // Builds a file with the given chunks between the header list and a one-frame movi list, and
    // returns only its writing application text.
    auto app = [](std::initializer_list<Data> before_movi) {
        Bytes hdrl;
        hdrl.Text("hdrl").Append(Avih(40000, 0, 176, 144)).Append(VideoStream("MJPG"));
        Bytes b;
        b.Append(Chunk("LIST", hdrl.data)).Append(Join(before_movi)).Append(List("movi", {Chunk("00dc", Frame(20))}));
        return Line(AnalyzeBytes(Riff("AVI ", {b.data})).writing_app);
    };
    EXPECT_EQ(app({Chunk("JUNK", Text0("MyMuxer 2.1"))}), "MyMuxer 2.1");
    // This JUNK text is not taken as a name, and an empty JUNK gives nothing either.
    EXPECT_EQ(app({Chunk("JUNK", Text0("odml placeholder"))}), "");
    EXPECT_EQ(app({Chunk("JUNK", {})}), "");
    // Equal ISFT and JUNK texts appear once, unlike the differing texts joined in
    // InterleavedFileReport.
    EXPECT_EQ(app({List("INFO", {Chunk("ISFT", Text0("Same")), Chunk("JUNK", Text0("Same"))})}), "Same");
    // The ISFT text is cut at 127 bytes.
    EXPECT_EQ(app({List("INFO", {Chunk("ISFT", Bytes().Fill(300, 'a').data)})}), std::string(127, 'a'));
}

TEST(Avi, ChunkOrderNotes) {
    const Data v = Chunk("00dc", Frame(40));
    const Data a = Chunk("01wb", Frame(40));
    struct Case {
        const char* what;
        std::vector<Data> chunks;
        uint32_t flags;
        const char* note;
    };
    // With flags 0x100 the note starts with "(Flag)", and with 0 it starts with a space. In the
    // last case the switches reach five at the third audio chunk, so the later run of four video
    // chunks is never counted and the note stays I/L(1).
    const Case cases[] = {
        {"video only", {v, v, v}, 0, " [非I/L] 映像が先"},
        {"audio only", {a, a}, 0x100, "(Flag) [非I/L] 音声が先"},
        {"audio, then video", {a, a, v}, 0, " [非I/L] "},
        {"two video chunks before audio", {v, v, a, v, a}, 0, " [I/L(2)] "},
        {"small and silent audio chunks do not count",
         {v, Chunk("01wb", Frame(8)), Chunk("01wb", Frame(40, 0)), v},
         0,
         " [非I/L] 映像が先"},
        {"the fifth switch ends the pass", {v, a, v, a, v, a, v, a, v, a, v, v, v, v, a}, 0, " [I/L(1)] "},
    };
    for (const Case& c : cases) {
        Bytes movi;
        movi.Text("movi");
        for (const Data& chunk : c.chunks) movi.Append(chunk);
        FileInfo fi = AnalyzeBytes(Avi({VideoStream("MJPG"), AudioStream(1, 1, 8000, 16000, 16)}, Chunk("LIST", movi.data), c.flags));
        // The two extras are the timing line and then the interleave line.
        ASSERT_EQ(fi.extra_count, 2) << c.what;
        EXPECT_EQ(Line(fi.extra_line[1]), c.note) << c.what;
    }
}

TEST(Avi, AudioOnlyFile) {
    // An all-zero main header and a single PCM stream, in chunk stream 00.
    Data file = Avi({AudioStream(1, 2, 48000, 192000, 16)}, List("movi", {Chunk("00wb", Frame(19200))}), 0, Avih(0, 0, 0, 0));
    FileInfo fi = AnalyzeBytes(file);
    // 1536 kbit/s is 48000 × 2 × 16 / 1000. The one audio chunk is last and even-sized, so its
    // data starts 19200 bytes before the end of the file, which gives the wb offset; the zero
    // frame time shows as "(0/0)".
    EXPECT_EQ(kvxtest::Report(fi),
              "0x0 0Bit  0.000fps 0f 0.000kbps [該当無し] [/]\r\n"
              "PCM 48000Hz 2Ch 1536.000kbps 16Bit [wb:0x" +
                  kvx::Sprintf("%x", static_cast<unsigned>(file.size() - 19200)) +
                  "]\r\n[2 extras]\r\n0μs/f (0/0)\r\n [非I/L] 音声が先\r\n[RIFF(AVI1.0)] " +
                  kvx::FormatThousands(static_cast<int64_t>(file.size())) + "Byte 0:00:00.000(0.0000sec)\r\n");
    // A video line is still reported and counted even though the file has no video stream.
    EXPECT_EQ(fi.video_count, 1);
}

TEST(Avi, UnknownListTypeEndsTheWalk) {
    Data tail = List("INFO", {Chunk("ISFT", Text0("Hidden"))});
    // The unknown "abcd" list stops the walk before the INFO list and the movi list that follow
    // it.
    Data file = Avi({VideoStream("MJPG")}, Join({List("abcd", {Chunk("xyzw", Frame(16))}), tail,
                                                List("movi", {Chunk("00dc", Frame(20))})}));
    FileInfo fi = AnalyzeBytes(file);
    EXPECT_EQ(Line(fi.writing_app), "");
    EXPECT_EQ(Line(fi.extra_line[0]), "40000μs/f (25/1)");  // no INFOTAG
    EXPECT_EQ(Line(fi.extra_line[1]), "(Flag) [非I/L] ");  // the movi list was not reached
    // Known list types carry on.
    fi = AnalyzeBytes(Avi({VideoStream("MJPG")}, Join({List("rec ", {Chunk("xyzw", Frame(16))}), tail})));
    // The "rec " list is stepped over and the INFO list behind it is read, even though this file
    // has no movi list.
    EXPECT_EQ(Line(fi.writing_app), "Hidden");
}

TEST(Avi, ZeroScaleOrRateGivesNoTime) {
    // A zero in the scale, the rate or both must give no play time and 0.000fps, while the 250
    // frames still show.
    for (auto [scale, rate] : {std::pair<uint32_t, uint32_t>{0, 25}, {1, 0}, {0, 0}}) {
        FileInfo fi = AnalyzeBytes(Avi({VideoStream("MJPG", scale, rate, 250)}, List("movi", {Chunk("00dc", Frame(2000))})));
        EXPECT_EQ(fi.playtime, 0.0) << scale << "/" << rate;
        EXPECT_EQ(Line(fi.video_line[0]), "176x144 24Bit  0.000fps 250f 0.000kbps [Motion JPEG] [MJPG/MJPG]")
            << scale << "/" << rate;
    }
}

// Interleaved DV has no format of its own: the handler names the codec.
TEST(Avi, InterleavedDvStream) {
    // The iavs stream has no format chunk and the main header says 0x0, yet the line reads 720x480
    // from the dvsd handler; 50 frames at 25/1 give the 2 seconds.
    FileInfo fi = AnalyzeBytes(Avi({List("strl", {Strh("iavs", "dvsd", 1, 25, 50)})}, List("movi", {Chunk("00db", Frame(100))}),
                                   0, Avih(40000, 0, 0, 0)));
    EXPECT_EQ(Line(fi.video_line[0]), "720x480 0Bit 25.000fps 50f 0.000kbps [DV Video] [dvsd/]");
    EXPECT_DOUBLE_EQ(fi.playtime, 2);
}

TEST(Avi, DivXMediaAndSubtitles) {
    // The subtitle format chunk carries "DXSB" 16 bytes in, where a bitmap header holds its
    // compression fourcc.
    Data subtitles = List("strl", {Strh("vids", "DXSB", 1, 25, 10), Chunk("strf", Bytes().Zeros(16).Text("DXSB").Zeros(20).data)});
    Data file = Avi({VideoStream("DX50"), subtitles, List("odml", {Chunk("dmlh", Bytes().U32LE(250).data)}),
                     List("DXDT", {Chunk("DXMT", Frame(10))})},
                    List("movi", {Chunk("00dc", Frame(20))}));
    FileInfo fi = AnalyzeBytes(file);
    // The DXDT list turns the label into DivXMedia, and the subtitle stream adds a third extra
    // line.
    EXPECT_EQ(std::string(fi.label), "[RIFF(DivXMedia)]");
    ASSERT_EQ(fi.extra_count, 3);
    EXPECT_EQ(Line(fi.extra_line[2]), "字幕 DXSB");
    // The subtitle stream leaves the video fields alone.
    EXPECT_EQ(Line(fi.video_line[0]).substr(0, 30), "176x144 24Bit 25.000fps 250f 0");
}

TEST(Avi, DivXAndXvidBuilds) {
    struct Case {
        const char* fourcc;
        Data frame;
        const char* codec;
    };
    // The build shows in the line for DX50, XVID and DIVX. FMP4 and lowercase xvid streams
    // carrying the same data get no build in the line.
    const Case cases[] = {
        {"DX50", Join({Vol(2), UserData("DivX503b1393p")}), "[DivX 5.0.3 4:3 PAL] [DX50/DX50]"},
        {"XVID", Join({UserData("DivX999b000p"), Frame(3, 0), UserData("XviD0067"), Vol(1)}),
         "[XviD 1.3.5(BVOP) 1:1] [XVID/XVID]"},
        {"DIVX", UserData("DivX7b1p"), "[該当無しDivX7b1 unknown(0)] [DIVX/DIVX]"},
        {"DX50", Vol(15, 12, 11), "[DivX 5 custom 12:11] [DX50/DX50]"},
        {"FMP4", Join({Vol(2), UserData("DivX503b1393p")}), "[FFmpeg MPEG-4] [FMP4/FMP4]"},
        {"xvid", Join({Vol(2), UserData("XviD0067")}), "[XviD] [xvid/xvid]"},
        // Re-tagged streams: the build found names them, whatever the fourcc.
        {"DX50", Join({Vol(1), UserData("XviD0067")}), "[XviD 1.3.5 1:1] [DX50/DX50]"},
        {"XVID", Join({Vol(2), UserData("DivX503b1393p")}), "[DivX 5.0.3 4:3 PAL] [XVID/XVID]"},
        // An unlisted DivX build gives way to the listed XviD build beside it.
        {"DIVX", Join({Vol(1), UserData("DivX7b1p"), Frame(3, 0), UserData("XviD0067")}), "[XviD 1.3.5 1:1] [DIVX/DIVX]"},
    };
    for (const Case& c : cases) {
        // The frame data sits between 3 and 8 zero bytes, so names and start codes are found away
        // from the chunk's edges.
        FileInfo fi = AnalyzeBytes(Avi({VideoStream(c.fourcc)}, List("movi", {Chunk("00dc", Join({Frame(3, 0), c.frame, Frame(8, 0)}))})));
        std::string line = Line(fi.video_line[0]);
        // Compares from the first '[' on, which is the codec and fourcc part of the line.
        EXPECT_EQ(line.substr(line.find('[')), c.codec) << c.fourcc;
    }
}

// The build search finds the first two names in position order, as a
// byte-by-byte search does, however the names touch or overlap.
TEST(Avi, BuildSearchAgreesWithAPlainScan) {
    // A fixed seed repeats the same 2000 strings of up to 23 characters drawn from D, i, v, X and
    // x. That is enough to form both names and overlaps such as "DivXviD", with DivX at 0 and XviD
    // at 3.
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        std::string text(rng() % 24, ' ');
        for (char& c : text) c = "DivXx"[rng() % 5];
        kvx::DivXDetail found, plain;
        const int hits = kvx::SearchDivXBuilds(reinterpret_cast<const uint8_t*>(text.data()), text.size(), found);
        int plain_hits = 0;
        // The plain scan stops at two hits, and a second hit of the same name overwrites its
        // position. So "DivXDivX" gives divx_pos 4 with two hits, and SearchDivXBuilds has to
        // match that.
        for (size_t m = 0; m + 4 <= text.size() && plain_hits < 2; ++m) {
            if (text.compare(m, 4, "DivX") == 0) plain.divx_pos = static_cast<uint32_t>(m), plain.divxfound = 1, ++plain_hits;
            else if (text.compare(m, 4, "XviD") == 0) plain.xvid_pos = static_cast<uint32_t>(m), plain.xvidfound = 1, ++plain_hits;
        }
        ASSERT_EQ(hits, plain_hits) << text;
        EXPECT_EQ(found.divxfound, plain.divxfound) << text;
        EXPECT_EQ(found.xvidfound, plain.xvidfound) << text;
        // Positions are compared only for names that were found, since otherwise the plain detail
        // keeps its starting values.
        if (plain.divxfound) {
            EXPECT_EQ(found.divx_pos, plain.divx_pos) << text;
        }
        if (plain.xvidfound) {
            EXPECT_EQ(found.xvid_pos, plain.xvid_pos) << text;
        }
    }
}

TEST(Avi, MissingCodecTable) {
    TempDir empty;
    // Pointing the path at an empty folder leaves no codec table to load. The expected lines show
    // this as "C無" followed by the raw build text, or by the format tag in hex.
    SetPath(kvxtest::Wide(empty.path() + "/").c_str());
    TempDir dir;
    std::string path = Write(dir, Avi({VideoStream("DX50"), AudioStream(1, 1, 8000, 16000, 16)},
                                      List("movi", {Chunk("00dc", Join({Frame(3, 0), Vol(2), UserData("DivX503b1393p"), Frame(8, 0)}))})));
    FileInfo fi = kvxtest::Record(path);
    GetFileFormat(&fi);
    GetInfo(&fi);
    // The path is restored before any check, so a failing expectation does not leave later tests
    // without the table.
    SetPath(kvxtest::Wide(kvxtest::BinDir() + "/").c_str());
    std::string line = Line(fi.video_line[0]);
    EXPECT_EQ(line.substr(line.find('[')), "[C無DivX503b1393 4:3 PAL] [DX50/DX50]");
    EXPECT_EQ(Line(fi.audio_line[0]), "C無0001 8000Hz 1Ch 128.000kbps 16Bit");
}

TEST(Avi, MpegAudioChecks) {
    const Data frames = kvxtest::Mp3Frames(3);  // 128 kbit/s, 417 bytes each
    struct Case {
        const char* what;
        uint32_t avg_bytes;
        std::vector<Data> chunks;
        std::string line;
        double audio_kbps;  // taken off the video bit rate
    };
    // 16000 bytes/s is 128 kbit/s, the frames' rate, while 14000 (112) and 12000 (96) differ from
    // it. A differing header makes the stream VBR and its 112 is taken off. A LAME Info frame
    // keeps it CBR at 128 and adds "[RIFF: 96.000kbps]". With no frame found, the header's 128 is
    // used. In the position notes, 0x4e3 is 1251 (three frames) and 0x1a6 is 5 + 417.
    const Case cases[] = {
        {"one frame, rate as the header's", 16000, {Data(frames.begin(), frames.begin() + 417)},
         "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf]  [RIFFと一致]", 128},
        {"frames that follow each other", 16000, {frames, frames},
         "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf]  [音声位置:(0x4e3 0)]", 128},
        {"frames after other bytes, second chunk", 16000, {Join({Frame(5, 0x11), Data(frames.begin(), frames.begin() + 417)}), frames},
         "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf]  [音声位置:(0x1a6 0x5)]", 128},
        {"rate unlike the header's: variable", 14000, {frames},
         "MPEG1-LayerIII 44100Hz [VBR Joint Stereo /MS] 112.00kbps [417bpf]  [VBR判定:128.000kbps]", 112},
        {"LAME CBR frame unlike the header", 12000, {Join({LameInfoFrame(), frames})},
         "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [LAME3.100 CBR] [417bpf/116f]  [音声位置:(0x684 0)] "
         "[RIFF: 96.000kbps]",
         128},
        {"no frame at all", 16000, {Frame(2000, 0x22)}, "MPEG-1 Layer III (MP3) 44100Hz 2Ch 128.000kbps [wb:0x", 128},
    };
    for (const Case& c : cases) {
        Bytes movi;
        // The 250000-byte video chunk keeps the video rate above the audio's, so the expected
        // value does not clamp at zero.
        movi.Text("movi").Append(Chunk("00dc", Frame(250000)));  // a video rate above the audio's
        for (const Data& chunk : c.chunks) movi.Append(Chunk("01wb", chunk));
        const uint32_t movi_size = static_cast<uint32_t>(movi.size());
        FileInfo fi = AnalyzeBytes(Avi({VideoStream("MJPG"), AudioStream(0x55, 2, 44100, c.avg_bytes, 0)}, Chunk("LIST", movi.data)));
        EXPECT_EQ(Line(fi.audio_line[0]).substr(0, c.line.size()), c.line) << c.what;
        // movi_size is the list body. Its kilobits are cut to an integer before dividing by the 10
        // s of 250 frames at 25/1, as in InterleavedFileReport.
        EXPECT_NEAR(KbpsOf(Line(fi.video_line[0])), (movi_size * 8 / 1000) / 10.0 - c.audio_kbps, 0.0005) << c.what;
    }
}

// VBR MP3 as ffmpeg writes it states no average rate: the stream's chunks
// over the time of the video chunks beside them give it, for the line and
// for the video bit rate.  Every chunk the walk listed counts, also those
// after the interleave count stopped.
TEST(Avi, VbrMpegAudioWithoutAnAverageRate) {
    const Data frames = kvxtest::Mp3Frames(3);  // 1,251 bytes, 128 kbit/s frames
    Bytes movi;
    movi.Text("movi");
    for (int i = 0; i < 25; ++i) {  // one second of video, an audio chunk after every fifth frame
        movi.Append(Chunk("00dc", Frame(400)));
        // Five chunks of 1251 bytes in one second give 6255 × 8 / 1000 = 50.04 kbit/s for the
        // line, against the frames' own 128.
        if (i % 5 == 4) movi.Append(Chunk("01wb", frames));
    }
    const uint32_t movi_size = static_cast<uint32_t>(movi.size());
    // The audio header has a zero average rate, and the video's 25 frames at 25/1 make the chunks
    // span one second.
    FileInfo fi = AnalyzeBytes(Avi({VideoStream("MJPG", 1, 25, 25), AudioStream(0x55, 2, 44100, 0, 0)}, Chunk("LIST", movi.data)));
    EXPECT_EQ(Line(fi.audio_line[0]),
              "MPEG1-LayerIII 44100Hz [VBR Joint Stereo /MS] 50.04kbps [417bpf]  [VBR判定:128.000kbps]");
    // The interleave pass stops at its fifth switch, yet all five audio chunks count in the rate
    // taken off.
    EXPECT_NEAR(KbpsOf(Line(fi.video_line[0])), (movi_size * 8 / 1000) - 5 * 1251 * 8 / 1000.0, 0.0005);
}

TEST(Avi, SyncFramesAndVorbis) {
    Data dts = kvxtest::DtsCore({.lff = 1, .pcmr = 6});
    // Swapping each byte pair turns the DTS core into its 16-bit little-endian form, which the
    // line names "DTS(16BitLE)".
    for (size_t i = 0; i + 1 < dts.size(); i += 2) std::swap(dts[i], dts[i + 1]);  // 16-bit little-endian words
    // An Ogg page: "OggS" and 22 header bytes, a segment count of 1, a lacing value of 30, and 30
    // bytes of body, 58 bytes in all.
    Data page = Bytes().Text("OggS").Zeros(22).Raw({1, 30}).Fill(30, 0x41).data;
    struct Case {
        int tag;
        Data chunk;
        const char* line;
    };
    // An AC-3 tag with no frame in its chunk falls back to "Dolby AC-3" at the header's 128
    // kbit/s.
    const Case cases[] = {
        {0x2000, Join({Frame(3, 0x0B), kvxtest::Ac3Frame(kStereoAc3), Frame(100)}), "AC3 48000Hz [2Ch(2/0) L+R CM] 192kbps"},
        {0x2001, Join({Frame(6, 0x7F), dts, Frame(100)}), "DTS(16BitLE) 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit"},
        {0x2000, Frame(300), "Dolby AC-3 48000Hz 2Ch 128.000kbps [wb:0x"},
        {0x6750, Join({Frame(10, 0x31), Bytes().Text("xx20011231").data}), "Ogg Vorbis mode 1+ 48000Hz 2Ch 128.000kbps [wb:0x"},
        {0x674F, Bytes().Text("Vorbis 20010910").data, "該当無し674F 48000Hz 2Ch 128.000kbps [wb:0x"},
        {0x6771, Join({Frame(4, 0x20), page, page}), "Ogg Vorbis mode 3+ 48000Hz 2Ch 128.000kbps [wb:0x"},
        {0x6751, Join({page, Frame(20)}), "Ogg Vorbis mode 2+ 48000Hz 2Ch 128.000kbps [wb:0x"},
        {0x6751, Join({Bytes().Text("12345678").data, page, page}), "Ogg Vorbis mode 2+ 48000Hz 2Ch 128.000kbps [wb:0x"},
    };
    // Vorbis suffixes in the order of the cases; an empty one checks nothing, since the empty tail
    // of the line always equals it. A date after other bytes gives "new", "Vorbis" and a date give
    // "old", pages after four spaces give "[new:OggS]", a page at the chunk's start gives "[old]",
    // and pages after eight text bytes give no suffix.
    const char* const vorbis_tags[] = {"", "", "", "[new:20011231]", "[old:20010910]", "[new:OggS]", "[old]", ""};
    int i = 0;
    for (const Case& c : cases) {
        const char* tag = vorbis_tags[i++];
        FileInfo fi = AnalyzeBytes(Avi({VideoStream("MJPG"), AudioStream(c.tag, 2, 48000, 16000, 16)},
                                       List("movi", {Chunk("00dc", Frame(100)), Chunk("01wb", c.chunk)})));
        std::string line = Line(fi.audio_line[0]);
        // std::hex prints the format tag in hex in a failure message.
        EXPECT_EQ(line.substr(0, std::strlen(c.line)), c.line) << std::hex << c.tag;
        EXPECT_EQ(line.substr(line.size() - std::strlen(tag)), tag) << std::hex << c.tag;
    }
}

// Audio streams take their chunk streams in order of number, whichever
// comes first in the file.
TEST(Avi, AudioStreamOrder) {
    const Data ac3_chunk = Join({kvxtest::Ac3Frame(kStereoAc3), Frame(100)});
    const Data mp3_chunk = kvxtest::Mp3Frames(2);
    const std::string mp3_line = "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf]  [音声位置:(0x342 0)]";
    const std::string ac3_line = "AC3 48000Hz [2Ch(2/0) L+R CM] 192kbps";

    // The 02wb chunk comes first in the file, yet stream 01's MP3 line is reported first; the
    // 0x342 in that line is 834, the length of its two frames.
    FileInfo fi = AnalyzeBytes(Avi({VideoStream("MJPG"), AudioStream(0x55, 2, 44100, 16000, 0), AudioStream(0x2000, 2, 48000, 20000, 0)},
                                   List("movi", {Chunk("00dc", Frame(100)), Chunk("02wb", ac3_chunk), Chunk("01wb", mp3_chunk),
                                                 Chunk("01wb", mp3_chunk)})));
    EXPECT_EQ(kvxtest::Lines(fi.audio_line, fi.audio_count), (std::vector<std::string>{mp3_line, ac3_line}));

    // Three streams met in the order 3, 1, 2.
    Data movi = List("movi", {Chunk("00dc", Frame(100)), Chunk("03wb", ac3_chunk), Chunk("01wb", Frame(400, 0x33)),
                              Chunk("02wb", mp3_chunk)});
    Data file = Avi({VideoStream("MJPG"), AudioStream(1, 2, 8000, 32000, 16), AudioStream(0x55, 2, 44100, 16000, 0),
                     AudioStream(0x2000, 2, 48000, 20000, 0)},
                    movi);
    fi = AnalyzeBytes(file);
    // The offset of the 01wb data: the movi list's start, plus 12 for its header and type, 108 for
    // the 100-byte video chunk, 132 for the 03wb chunk and 8 for the 01wb header. PCM at 8000 Hz,
    // 2 channels and 16 bits gives 256 kbit/s.
    const size_t pcm_at = file.size() - movi.size() + 12 + 108 + 132 + 8;
    EXPECT_EQ(kvxtest::Lines(fi.audio_line, fi.audio_count),
              (std::vector<std::string>{kvx::Sprintf("PCM 8000Hz 2Ch 256.000kbps 16Bit [wb:0x%x]", static_cast<unsigned>(pcm_at)),
                                        mp3_line, ac3_line}));

    // A header stream without chunks of its own gets no other stream's check.
    fi = AnalyzeBytes(Avi({VideoStream("MJPG"), AudioStream(0x55, 2, 44100, 16000, 0), AudioStream(0x55, 2, 44100, 16000, 0)},
                          List("movi", {Chunk("00dc", Frame(100)), Chunk("01wb", mp3_chunk)})));
    // The second MP3 stream has no 02wb chunks, so it keeps the plain line built from its header
    // rather than taking the first stream's frame check.
    ASSERT_EQ(fi.audio_count, 2);
    EXPECT_EQ(Line(fi.audio_line[0]), mp3_line);
    EXPECT_EQ(Line(fi.audio_line[1]), "MPEG-1 Layer III (MP3) 44100Hz 2Ch 128.000kbps");
}

// An OpenDML file of 1.75 GiB made of holes: the RIFF AVI and three AVIX
// RIFFs are counted without reading their data.
TEST(Avi, OpenDmlLargerThanOneGibibyte) {
    TempDir dir;
    const std::string path = dir.File("big.avi");
    // The RIFF size leaves out its own 8-byte header, so 0x40000000 - 8 ends the first RIFF at
    // exactly 1 GiB; three 256 MiB AVIX RIFFs bring the file to 1.75 GiB.
    const uint32_t first_size = 0x40000000 - 8;  // the first RIFF ends at 1 GiB
    const uint32_t avix_size = 0x10000000 - 8;   // three of 256 MiB follow
    Bytes head;
    head.Text("RIFF").U32LE(first_size).Text("AVI ");
    Bytes hdrl;
    hdrl.Text("hdrl").Append(Avih(40000, 0x110, 720, 576)).Append(VideoStream("MJPG", 1, 25, 75000));
    // The dmlh total of 75000 frames equals the stream length, and 75000 / 25 gives the 3000 s
    // checked below.
    hdrl.Append(List("odml", {Chunk("dmlh", Bytes().U32LE(75000).Zeros(244).data)}));
    head.Append(Chunk("LIST", hdrl.data));
    // head already holds the RIFF's 12-byte header and the header list, so this size makes the
    // movi list, with its 8-byte header, end at first_size + 8.
    const uint32_t movi_size = first_size - static_cast<uint32_t>(head.size());  // to the end of the RIFF
    head.Text("LIST").U32LE(movi_size).Text("movi");

    // Only the headers are written. ftruncate extends the file, and the gaps between headers read
    // back as zeros.
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    uint64_t at = uint64_t{first_size} + 8;
    for (int i = 0; i < 3; ++i) {
        // Each AVIX RIFF holds only its form and one movi list, whose size avix_size - 12 fills
        // the RIFF to its end.
        Data avix = Bytes().Text("RIFF").U32LE(avix_size).Text("AVIX").Text("LIST").U32LE(avix_size - 12).Text("movi").data;
        ASSERT_EQ(::pwrite(fd, avix.data(), avix.size(), static_cast<off_t>(at)), static_cast<ssize_t>(avix.size()));
        at += uint64_t{avix_size} + 8;
    }
    // at is now 0x40000000 + 3 × 0x10000000, the file size checked below.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(at)), 0);
    ::close(fd);

    uint64_t bytes_read = 0;
    FileInfo fi = ParseCounting(path, bytes_read);
    // The label counts the three AVIX RIFFs.
    EXPECT_EQ(std::string(fi.label), "[RIFF(AVI2.0(3))]");
    EXPECT_DOUBLE_EQ(fi.playtime, 3000);
    EXPECT_EQ(fi.filesize, at);
    const uint64_t total_movi = movi_size + 3 * uint64_t{avix_size - 12};
    // All four movi bodies count; their kilobits are cut to an integer, then divided by the 3000
    // s.
    EXPECT_NEAR(KbpsOf(Line(fi.video_line[0])), static_cast<double>(total_movi * 8 / 1000) / 3000, 0.0005);
    // Reading under 64 KiB shows the parser stepped over the movi data instead of reading it.
    EXPECT_LT(bytes_read, 64u * 1024);
}

// A small OpenDML file whose extension RIFF lies within the walk: its movi
// list is counted once.
TEST(Avi, ExtensionWithinTheWalkCountedOnce) {
    Data first = Avi({VideoStream("MJPG", 1, 25, 50), List("odml", {Chunk("dmlh", Bytes().U32LE(50).data)})},
                     List("movi", {Chunk("00dc", Frame(30000)), Chunk("00dc", Frame(30000))}));
    Data avix = Riff("AVIX", {List("movi", {Chunk("00dc", Frame(40000))})});
    FileInfo fi = AnalyzeBytes(Join({first, avix}));
    EXPECT_EQ(std::string(fi.label), "[RIFF(AVI2.0(1))]");
    // The first movi body is two 30008-byte chunks plus "movi" (60020 bytes), and the AVIX adds
    // one 40008-byte chunk plus "movi" (40012). Counting the AVIX twice would raise the rate above
    // this; the time is 2 s, from 50 frames at 25/1.
    const uint64_t total_movi = (60000 + 16 + 4) + (40000 + 8 + 4);
    EXPECT_NEAR(KbpsOf(Line(fi.video_line[0])), static_cast<double>(total_movi * 8 / 1000) / 2, 0.0005);

    // A recording stopped before its RIFF size was written keeps its movi list.
    Data unfinished = first;
    // Zeroes the first RIFF's size field.
    std::fill(unfinished.begin() + 4, unfinished.begin() + 8, 0);
    fi = AnalyzeBytes(unfinished);
    // With no RIFF size, no AVIX is counted, and the rate comes from the first movi body alone.
    EXPECT_EQ(std::string(fi.label), "[RIFF(AVI2.0)]");
    EXPECT_NEAR(KbpsOf(Line(fi.video_line[0])), (60020 * 8 / 1000) / 2.0, 0.0005);
}

// The walk reads headers within the first 2 MiB, the build search at most
// 1 MiB, and each audio chunk at most its first 256 KiB.
TEST(Avi, ReadsStayWithinTheirBounds) {
    TempDir dir;
    Bytes movi;
    movi.Text("movi").Append(Chunk("00dc", Join({Frame(3, 0), Vol(2), Frame(8, 0)})));
    // Fills movi past 4 MiB with 10000-byte chunks of spaces.
    while (movi.size() < 0x400000) {
        Data frame = Frame(10000, 0x20);
        // Puts the DivX build between 0x120000 and 0x130000 into movi, beyond the build search's 1
        // MiB; the 14 bytes copy the text and its NUL.
        if (movi.size() > 0x120000 && movi.size() < 0x130000) std::memcpy(frame.data() + 100, "DivX503b1393p", 14);
        movi.Append(Chunk("00dc", frame));
    }
    // The INFO list comes after the RIFF, past 4 MiB, which is beyond the 2 MiB the walk reads; so
    // there is no writing application and no INFOTAG.
    Data file = Join({Avi({VideoStream("DX50")}, Chunk("LIST", movi.data)), List("INFO", {Chunk("ISFT", Text0("Late"))})});
    uint64_t bytes_read = 0;
    FileInfo fi = ParseCounting(Write(dir, file), bytes_read);
    std::string line = Line(fi.video_line[0]);
    EXPECT_EQ(line.substr(line.find('[')), "[DivX 5 4:3 PAL] [DX50/DX50]");  // the build lies beyond 1 MiB
    EXPECT_EQ(Line(fi.writing_app), "");
    EXPECT_EQ(Line(fi.extra_line[0]), "40000μs/f (25/1)");
    // The bound allows the walk's 2 MiB, the search's 1 MiB and 8 KiB more. Reading over 1 MiB
    // shows the search scanned its whole span.
    EXPECT_LE(bytes_read, 0x200000u + 0x100000u + 8192u);
    EXPECT_GT(bytes_read, 0x100000u);

    // A 3 MiB audio chunk whose frames start beyond 256 KiB.
    Data audio = Join({Frame(0x50000, 0x11), kvxtest::Mp3Frames(4)});
    // The MP3 frames start 0x50000 (320 KiB) into a 3 MiB chunk, past the 256 KiB that is read, so
    // the line falls back to the header's format.
    audio.resize(0x300000, 0x11);
    file = Avi({VideoStream("MJPG"), AudioStream(0x55, 2, 44100, 16000, 0)},
               List("movi", {Chunk("00dc", Frame(100)), Chunk("01wb", audio)}));
    fi = ParseCounting(Write(dir, file, "audio.avi"), bytes_read);
    EXPECT_EQ(Line(fi.audio_line[0]).substr(0, 33), "MPEG-1 Layer III (MP3) 44100Hz 2C");
    // At most the first 256 KiB of the audio chunk, plus 8 KiB.
    EXPECT_LE(bytes_read, 0x40000u + 8192u);
}
