// SPDX-License-Identifier: MIT
// Transport streams built packet by packet: the packet layout and its errors,
// PAT and PMT (across packets, after an adaptation field), the stream lines
// of every kind (the descriptors walked by tag, streams read across packets,
// Blu-ray types against SCTE-35 cue data), the play time from video or audio
// and its tail search under a replaceable clock, the report lines, and a
// sparse file of 4 GiB read at its head and tail only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "buffer.h"
#include "media_builders.h"
#include "mediafile.h"
#include "mkv_ts_ogg_rm/mpegts.h"
#include "record.h"
#include "test_support.h"
#include "ts_builders.h"

using kvxtest::Bytes;
using kvxtest::TsPacketBytes;
using kvxtest::TsStream;
using Data = std::vector<uint8_t>;
using Packets = std::vector<TsPacketBytes>;

namespace {

Packets Join(std::initializer_list<Packets> parts) {
    Packets out;
    for (const Packets& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The PAT (program 1 on `pmt_pid`) and the PMT of the streams.
Packets Tables(const std::vector<TsStream>& streams, int pcr = 0x1011, int pmt_pid = 0x100) {
    return Join({kvxtest::SectionPackets(0, kvxtest::PatSection({{1, pmt_pid}})),
                 kvxtest::SectionPackets(pmt_pid, kvxtest::PmtSection(1, pcr, streams))});
}

Packets Pes(int pid, uint8_t stream_id, const Data& payload, int64_t pts = -1, int adaptation = -1, uint8_t flags = 0) {
    return kvxtest::PesPackets(pid, kvxtest::Pes(stream_id, payload, pts), adaptation, flags);
}

// A video PES of PID 0x1011 with a time stamp.
Packets Video(int64_t pts) { return Pes(0x1011, 0xE0, Data(300, 0x11), pts); }

std::string Write(const kvxtest::TempDir& dir, const Data& data) {
    kvxtest::WriteFile(dir.File("f.ts"), data);
    return dir.File("f.ts");
}

FileInfo AnalyzeBytes(const Data& data) { return kvxtest::AnalyzeBytes(data, "f.ts"); }

FileInfo AnalyzeTs(const Packets& packets, int packet_size = 188) {
    return AnalyzeBytes(kvxtest::TsFile(packets, packet_size));
}

// The parser alone (for files detection would not hand to it), with the
// bytes it read.
FileInfo ParseOnly(const std::string& path, int* result = nullptr, uint64_t* bytes_read = nullptr) {
    FileInfo fi = kvxtest::Record(path);
    const uint64_t before = kvx::ThreadBytesRead();
    const int r = kvx::ParseMpegTs(&fi);
    if (result != nullptr) *result = r;
    if (bytes_read != nullptr) *bytes_read = kvx::ThreadBytesRead() - before;
    return fi;
}

std::vector<std::string> Audio(const FileInfo& fi) { return kvxtest::Lines(fi.audio_line, fi.audio_count); }
std::vector<std::string> Extras(const FileInfo& fi) { return kvxtest::Lines(fi.extra_line, fi.extra_count); }
std::string Format(const FileInfo& fi) { return fi.format_count > 0 ? kvxtest::Utf8(fi.format_line[0]) : ""; }

// The line that describes the recording: "PCRec/...".
std::string RecordingLine(const FileInfo& fi) {
    for (const std::string& e : Extras(fi))
        if (e.rfind("PCRec/", 0) == 0 || e.rfind("BDRip/", 0) == 0) return e;
    return "";
}

bool HasExtra(const FileInfo& fi, const std::string& line) {
    const std::vector<std::string> e = Extras(fi);
    return std::find(e.begin(), e.end(), line) != e.end();
}

const TsStream kAc3{0x81, 0x1100, {}};
Packets Ac3Pes(int pid = 0x1100) { return Pes(pid, 0xBD, kvxtest::Ac3Frame({})); }
const char* const kAc3Text = "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps";

// A clock that moves on a second each time it is read.
uint64_t t_fake_ms = 0;
uint64_t SecondPerRead() { return t_fake_ms += 1000; }
struct FakeClock {
    FakeClock() { kvx::SetTsClockForTests(SecondPerRead); }
    ~FakeClock() { kvx::SetTsClockForTests(nullptr); }
};

}  // namespace

TEST(MpegTs, PacketLayout) {
    const Packets body = Join({Tables({kAc3}), Ac3Pes(), Video(900000), Video(900000 + 3600)});

    // 192-byte packets after 3 stray bytes: the pattern found at 7, less the prefix.
    Data stray = Bytes().Raw({0x12, 0x34, 0x56}).Append(kvxtest::TsFile(body, 192)).data;
    FileInfo fi = AnalyzeBytes(stray);
    EXPECT_EQ(Extras(fi)[0], "Header skip 3Byte/余剰size 0Byte/総パケット数 7");
    EXPECT_EQ(std::string(fi.label), "[MPEG2-TS(192)]");
    EXPECT_EQ(Audio(fi), std::vector<std::string>{std::string("1100 ") + kAc3Text});
    EXPECT_DOUBLE_EQ(fi.playtime, 0.04);

    // 1,000 packets and 100 bytes after the last.
    Packets many = body;
    while (many.size() < 1000) many.push_back(kvxtest::TsPacket(0x1FFF, false, {}));
    Data tail_bytes = Bytes().Append(kvxtest::TsFile(many)).Fill(100, 0x47).data;
    fi = AnalyzeBytes(tail_bytes);
    EXPECT_EQ(Extras(fi)[0], "Header skip 0Byte/余剰size 100Byte/総パケット数 1000");
    EXPECT_EQ(std::string(fi.label), "[MPEG2-TS(188)]");

    // The layout refusals, from the parser itself.
    struct Refusal {
        Data bytes;
        const char* line;
    } refusals[] = {
        {Data(150, 0x47), "[MPEG2-TS]ファイルサイズが小さいので処理できません。"},
        {Data(), "[MPEG2-TS]ファイルリードエラー"},
        {Data(1000, 0x11), "[MPEG2-TS]Packetサイズリードエラー"},
    };
    for (const Refusal& r : refusals) {
        kvxtest::TempDir dir;
        int result = 0;
        fi = ParseOnly(Write(dir, r.bytes), &result);
        EXPECT_EQ(result, 1) << r.line;
        EXPECT_EQ(fi.format_count, 1) << r.line;
        EXPECT_EQ(Format(fi), r.line);
    }
    kvxtest::TempDir dir;
    fi = ParseOnly(dir.File("missing.ts"));
    EXPECT_EQ(Format(fi), "[MPEG2-TS]ファイルオープンエラー");
}

TEST(MpegTs, FindsThePacketPattern) {
    Data b(600, 0);
    b[10] = b[198] = 0x47;
    EXPECT_EQ(kvx::FindTsSync(b.data(), b.size()), 10);
    Data m(600, 0);
    m[9] = m[201] = 0x47;  // 192 bytes apart: the prefix starts 4 bytes earlier
    EXPECT_EQ(kvx::FindTsSync(m.data(), m.size()), 5);
    m[9] = 0;
    m[2] = m[194] = 0x47;  // too close to the start for a prefix
    EXPECT_EQ(kvx::FindTsSync(m.data(), m.size()), -1);
}

TEST(MpegTs, ProgramTables) {
    // No PAT, and a PMT that lists nothing handled.
    FileInfo fi = AnalyzeTs(Join({kvxtest::SectionPackets(0x100, kvxtest::PmtSection(1, 0x1011, {kAc3})), Ac3Pes()}));
    EXPECT_EQ(Format(fi), "[MPEG2-TS]PATが見つかりません。");
    fi = AnalyzeTs(Join({Tables({{0x0D, 0x0200, {}}, {0x01, 0x0201, {}}}), Ac3Pes()}));
    EXPECT_EQ(Format(fi), "[MPEG2-TS]PMT Stream Count が0です。");

    // A PAT whose section comes after an adaptation field and a pointer_field.
    Data pat = Bytes().Raw({3, 0xAA, 0xBB, 0xCC}).Append(kvxtest::PatSection({{1, 0x100}})).data;
    fi = AnalyzeTs(Join({{kvxtest::TsPacket(0, true, pat, 20)},
                         kvxtest::SectionPackets(0x100, kvxtest::PmtSection(1, 0x1011, {kAc3})), Ac3Pes()}));
    EXPECT_EQ(Audio(fi), std::vector<std::string>{std::string("1100 ") + kAc3Text});

    // Stream type 6 with the AC-3 descriptor alone is AC-3.
    fi = AnalyzeTs(Join({Tables({{0x06, 0x1100, {0x6A, 0x01, 0x00}}}), Ac3Pes()}));
    EXPECT_EQ(Audio(fi), std::vector<std::string>{std::string("1100 ") + kAc3Text});
}

// Twelve AC-3 streams with language descriptors: the PMT runs over two
// packets, nine lines are counted and the twelfth overwrites the last line.
TEST(MpegTs, LongPmtAndNineAudioLines) {
    std::vector<TsStream> streams;
    Packets audio;
    for (int i = 0; i < 12; ++i) {
        streams.push_back({0x81, 0x1100 + i, kvxtest::Descriptor(0x0A, {'j', 'p', 'n', 0, 'e', 'n', 'g', 0, 'x', 'y'})});
        Packets a = Pes(0x1100 + i, 0xBD, kvxtest::Ac3Frame({.frmsizecod = 2 * i}));
        audio.insert(audio.end(), a.begin(), a.end());
    }
    ASSERT_GT(kvxtest::PmtSection(1, 0x1011, streams).size(), 183u);
    FileInfo fi = AnalyzeTs(Join({Tables(streams), audio}));
    EXPECT_EQ(fi.audio_count, 9);
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "1100 AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 32kbps");
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[8]), "1108 AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 128kbps");
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[9]), "110B AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 224kbps");
    EXPECT_NE(kvxtest::Report(fi).find("[9 audios]"), std::string::npos);

    // Opus lines raise the count past nine, but never past the capacity.
    const Data opus = {0x06, 0x01, 0x01, 0x05, 0x04, 'O', 'p', 'u', 's', 0x7F, 0x02, 0x80, 0x02};
    streams.resize(9);
    audio.resize(9);  // one packet per AC-3 stream
    streams.push_back({0x06, 0x0120, opus});
    streams.push_back({0x06, 0x0121, opus});
    fi = AnalyzeTs(Join({Tables(streams), audio, Pes(0x0120, 0xBD, Data(20, 0)), Pes(0x0121, 0xBD, Data(20, 0))}));
    EXPECT_EQ(fi.audio_count, 10);
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[9]), "0120 Opus 48000Hz 2ch");
}

TEST(MpegTs, NoMemoryForTheHeadWindow) {
    Packets packets = Join({Tables({kAc3}), Ac3Pes()});
    while (packets.size() < 200) packets.push_back(kvxtest::TsPacket(0x1FFF, false, {}));
    kvxtest::TempDir dir;
    const std::string path = Write(dir, kvxtest::TsFile(packets));
    kvx::SetAllocationLimitForTests(16 * 1024);
    int result = 0;
    FileInfo fi = ParseOnly(path, &result);
    kvx::SetAllocationLimitForTests(0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Format(fi), "[MPEG2-TS]先頭バッファ確保エラー");
}

// A Blu-ray-like M2TS: AVC with an SPS, AC-3 and DTS-HD.
TEST(MpegTs, BluRayStreams) {
    Data avc = Bytes().Raw({0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1}).Append(kvxtest::AvcSps(41, 120, 68, 1, 4, 1001, 48000)).data;
    Packets packets = Join({Tables({{0x1B, 0x1011, {}}, kAc3, {0x85, 0x1101, {}}}),
                            Pes(0x1011, 0xE0, avc, 900000, 7, 0x50), Ac3Pes(), Pes(0x1101, 0xFD, Data(40, 0x22)),
                            Video(900000 + 3754)});
    FileInfo fi = AnalyzeTs(packets, 192);
    ASSERT_EQ(fi.video_count, 1);
    EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]), "1011 AVC_H.264 1920x1080 1:1 High@4.1 23.976fps 0.000kbps 8Bit Progressive");
    EXPECT_EQ(Audio(fi), (std::vector<std::string>{std::string("1100 ") + kAc3Text, "1101 DTS-HD"}));
    EXPECT_EQ(std::string(fi.label), "[MPEG2-TS(192)]");
    EXPECT_TRUE(HasExtra(fi, "先頭packet [0000/PAT] / PCR PID 0x1011")) << kvxtest::Report(fi);

    // Interlaced AVC, and an SPS the packet cuts off: the next unit's is taken.
    Data interlaced = Bytes().Raw({0, 0, 1}).Append(kvxtest::AvcSps(40, 120, 34, 0, 2, 1001, 60000)).data;
    Data cut = Bytes().Fill(163, 0x33).Append(interlaced).data;
    fi = AnalyzeTs(Join({Tables({{0x1B, 0x1011, {}}}), Pes(0x1011, 0xE0, cut, 0), Pes(0x1011, 0xE0, interlaced, 3003)}));
    ASSERT_EQ(fi.video_count, 1);
    EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]), "1011 AVC_H.264 1920x1080 1:1 High@4 29.970fps 0.000kbps 8Bit interlace");
}

// A frame rate the SPS does not state as fixed and plausible is measured
// from the PES time stamps of the head (reordered frames sorted back) and
// snapped to a common rate; without a measure a plausible stated one stays.
TEST(MpegTs, FrameRatesFromTimeStamps) {
    // Presentation order 0, 2, 1, 4, 3 ... as B-frames send them, `steps` repeating.
    auto stream = [](const Data& sps, std::vector<int64_t> steps, int frames) {
        std::vector<int64_t> pts{900000};
        for (int i = 1; i < frames; ++i) pts.push_back(pts.back() + steps[static_cast<size_t>(i) % steps.size()]);
        for (size_t i = 1; i + 1 < pts.size(); i += 2) std::swap(pts[i], pts[i + 1]);
        Packets out = Tables({{0x1B, 0x1011, {}}});
        const Data first = Bytes().Raw({0, 0, 0, 1}).Append(sps).Raw({0, 0, 0, 1, 0x68, 0xEB, 0xE3, 0xCB}).data;
        for (size_t i = 0; i < pts.size(); ++i) out = Join({out, Pes(0x1011, 0xE0, i == 0 ? first : Data(20, 0x11), pts[i])});
        return out;
    };
    struct Case {
        Data sps;
        std::vector<int64_t> steps;
        int frames;
        const char* rate;
    } cases[] = {
        // A live encoder's tick of 1/2,000,000 s, not fixed: 29.97 measured.
        {kvxtest::AvcSps(31, 80, 45, 1, 0, 1, 2000000, false), {3003}, 30, "29.970fps"},
        // No timing at all: 59.94 from steps of 1,501 and 1,502 ticks.
        {kvxtest::AvcSps(31, 80, 45, 1, 0, 0, 0), {1501, 1502}, 40, "59.940fps"},
        // x264's rate, not fixed, agrees with the stamps.
        {kvxtest::AvcSps(31, 80, 45, 1, 0, 1, 50, false), {3600}, 10, "25.000fps"},
        // A plausible rate that is not fixed gives way to the stamps when
        // they disagree (25 fps stamps under a stated 30).
        {kvxtest::AvcSps(31, 80, 45, 1, 0, 1, 60, false), {3600}, 20, "25.000fps"},
        // A fixed, plausible rate is the stream's whatever the stamps say.
        {kvxtest::AvcSps(31, 80, 45, 1, 0, 1, 50), {3003}, 10, "25.000fps"},
        // Too few frames to measure (a cut head may lack the reordered
        // ones): a plausible stated rate stays, an implausible one does not.
        {kvxtest::AvcSps(31, 80, 45, 1, 0, 1, 60, false), {3003}, 1, "30.000fps"},
        {kvxtest::AvcSps(31, 80, 45, 1, 0, 1, 60, false), {12012}, 5, "30.000fps"},
        {kvxtest::AvcSps(31, 80, 45, 1, 0, 1, 2000000, false), {3003}, 1, "0.000fps"},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeTs(stream(c.sps, c.steps, c.frames));
        ASSERT_EQ(fi.video_count, 1);
        EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]),
                  std::string("1011 AVC_H.264 1280x720 1:1 High@3.1 ") + c.rate + " 0.000kbps 8Bit Progressive")
            << c.frames << " " << c.steps[0];
    }
}

// US cable: DigiCipher II MPEG-2 video on stream type 0x80 (a video PES) is
// video outside Blu-ray streams; LPCM in a private PES stays LPCM.
TEST(MpegTs, CableVideoOnType80) {
    const Data sequence = Bytes().Raw({0, 0, 1, 0xB3})
                              .Append(kvxtest::BitWriter().Put(720, 12).Put(480, 12).Put(2, 4).Put(4, 4).Put(9375, 18)
                                          .Put(1, 1).Put(112, 10).Put(0, 3).Bytes())
                              .Raw({0, 0, 1, 0xB5, 0x14, 0x82, 0x00, 0x01, 0x00, 0x00})
                              .data;
    const Packets video = Join({Pes(0x0100, 0xE0, Data(40, 0x22), 900000), Pes(0x0100, 0xE0, sequence, 903003)});
    FileInfo fi = AnalyzeTs(Join({Tables({{0x80, 0x0100, {}}, kAc3}, 0x0100), video, Ac3Pes()}));
    ASSERT_EQ(fi.video_count, 1);
    EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]), "0100 MPEG2 720x480 4:3 29.97fps 3750.000kbps 229376Byte MP@ML interlace");
    EXPECT_EQ(Audio(fi), std::vector<std::string>{std::string("1100 ") + kAc3Text});
    // The same PES in a Blu-ray stream is read as LPCM, as that type says there.
    fi = AnalyzeTs(Join({Tables({{0x80, 0x0100, {}}}, 0x0100), video}), 192);
    EXPECT_EQ(fi.video_count, 0);
    EXPECT_EQ(fi.audio_count, 1);
}

// A broadcast recording: MPEG-2 video with its sequence extension, and MPEG
// audio PES packets of streams 0xC1 and 0xC0 (after an adaptation field).
TEST(MpegTs, BroadcastStreams) {
    Data sequence = Bytes().Raw({0, 0, 1, 0xB3})
                        .Append(kvxtest::BitWriter().Put(1440, 12).Put(1080, 12).Put(3, 4).Put(4, 4).Put(20000, 18)
                                    .Put(1, 1).Put(597, 10).Put(0, 3).Bytes())
                        .Raw({0, 0, 1, 0xB5, 0x14, 0x62, 0x00, 0x01, 0x00, 0x00})
                        .data;
    Packets packets = Join({Tables({{0x02, 0x0100, {}}, {0x02, 0x0102, {}}, {0x04, 0x0110, {}}, {0x04, 0x0111, {}},
                                    {0x03, 0x0112, {}}},
                                   0x0100),
                            Pes(0x0100, 0xE0, sequence, 900000), Pes(0x0102, 0xE0, sequence),
                            Pes(0x0110, 0xC1, kvxtest::Mp3Frames(1)), Pes(0x0111, 0xC0, kvxtest::Mp3Frames(1), -1, 1, 0x40),
                            Pes(0x0112, 0xC0, kvxtest::Mp3Frames(1), -1, 1, 0x40), Pes(0x0100, 0xE0, {}, 900000 + 3003)});
    FileInfo fi = AnalyzeTs(packets);
    ASSERT_EQ(fi.video_count, 1);  // the second MPEG-2 stream gets none
    EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]), "0100 MPEG2 1440x1080 16:9 29.97fps 8000.000kbps 1222656Byte MP@HL1440 interlace");
    EXPECT_EQ(Audio(fi), (std::vector<std::string>{"0110 MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ",
                                                   "0111 MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ",
                                                   "0112 MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] "}));
    EXPECT_TRUE(HasExtra(fi, "先頭packet [0000/PAT] / PCR PID 0x0100"));
}

// One audio stream of each kind: its PMT entry, its PES, its line.
TEST(MpegTs, AudioStreamKinds) {
    const Data adts = {0xFF, 0xF1, 0x4C, 0x80, 0x2E, 0x7F, 0xFC};  // LC, 48 kHz, stereo, 371 bytes
    const Data lpcm = {0x03, 0xC0, 0x31, 0x40};                     // stereo, 48 kHz, 16 bits
    const Data opus = {0x06, 0x01, 0x01, 0x05, 0x04, 'O', 'p', 'u', 's', 0x7F, 0x02, 0x80, 0x02};
    struct Case {
        TsStream stream;
        Packets pes;
        const char* line;  // nullptr: no line
    } cases[] = {
        {{0x0F, 0x0101, {}}, Pes(0x0101, 0xC0, Bytes().Append(adts).Zeros(364).data, -1, 1, 0x40),
         "0101 [MPEG4-AAC AAC_LC] 48000Hz stereo(L,R) 139.125kbps 371Byte"},
        {{0x83, 0x0101, {}}, Pes(0x0101, 0xFD, kvxtest::Ac3Frame({})),
         "0101 Dolby TrueHD 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps"},
        {{0x80, 0x0101, {}}, Pes(0x0101, 0xBD, Bytes().Append(lpcm).Zeros(200).data, -1, 1, 0x40),
         "0101 LPCM 48000Hz stereo(L+R) 16Bit 1536.000kbps"},
        {{0x82, 0x0101, {}}, Pes(0x0101, 0xBD, kvxtest::DtsCore({})),
         "0101 DTS(16BitBE)-ES 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit"},
        {{0x06, 0x0101, opus}, Pes(0x0101, 0xBD, Data(50, 0)), "0101 Opus 48000Hz 2ch"},
        // Blu-ray's types, which the Blu-ray registration marks as such in 188-byte packets.
        {{0x84, 0x0101, kvxtest::Registration("HDMV")}, Pes(0x0101, 0xBD, Data(50, 0)), "0101 DD+"},
        {{0x85, 0x0101, kvxtest::Registration("HDMV")}, Pes(0x0101, 0xBD, Data(50, 0)), "0101 DTS-HD"},
        {{0x86, 0x0101, kvxtest::Registration("HDMV")}, Pes(0x0101, 0xBD, Data(50, 0)), "0101 DTS-HD with XLL"},
        {{0xA1, 0x0101, {}}, Pes(0x0101, 0xBD, Data(50, 0)), "0101 DD+ for secondary audio"},
        {{0xA2, 0x0101, {}}, Pes(0x0101, 0xBD, Data(50, 0)), "0101 DTS-HD LBR"},
        // AC-3 frames that no payload unit starts with: the stream is still named.
        {{0x81, 0x0101, {}}, Pes(0x0101, 0xBD, Bytes().Zeros(200).Append(kvxtest::Ac3Frame({})).data), "0101 AC3"},
        {{0x83, 0x0101, {}}, Pes(0x0101, 0xFD, Data(50, 0)), "0101 Dolby TrueHD"},
        // Without a DTS frame, 0x82 is DTS only in Blu-ray streams; elsewhere
        // it may be SCTE-27 subtitles (US cable), no audio stream.
        {{0x82, 0x0101, kvxtest::Registration("HDMV")}, Pes(0x0101, 0xBD, Data(50, 0)), "0101 "},
        {{0x82, 0x0101, {}}, Pes(0x0101, 0xBD, Data(50, 0)), nullptr},
        // A stream listed but never seen gets no line.
        {{0x81, 0x0101, {}}, {}, nullptr},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeTs(Join({Tables({c.stream, {0x1B, 0x1011, {}}}), c.pes, Video(0), Video(3600)}));
        const std::vector<std::string> expected = c.line != nullptr ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        EXPECT_EQ(Audio(fi), expected) << std::hex << c.stream.type;
    }
}

// An AC-3 stream whose first payload unit holds no sync word in its first
// packet is read from its next unit.
TEST(MpegTs, Ac3SyncStaysInTheFirstPacketOfAUnit) {
    Packets late = Pes(0x1100, 0xBD, Bytes().Fill(190, 0x0B).Append(kvxtest::Ac3Frame({.frmsizecod = 8})).data);
    FileInfo fi = AnalyzeTs(Join({Tables({kAc3}), late, Ac3Pes(), Video(0), Video(3600)}));
    EXPECT_EQ(Audio(fi), std::vector<std::string>{std::string("1100 ") + kAc3Text});
}

TEST(MpegTs, PlayTimeFromTheFirstAndLastVideoPts) {
    FileInfo fi = AnalyzeTs(Join({Tables({kAc3}), Ac3Pes(), Video(900000), Video(4500000), Video(9000000)}));
    EXPECT_DOUBLE_EQ(fi.playtime, 90);
    EXPECT_TRUE(HasExtra(fi, "総平均bitrate " + kvx::Sprintf("%.3f", fi.filesize * 8 / 90.0 / 1000) + "kbps"));

    // Across the wrap of the 32-bit clock.
    fi = AnalyzeTs(Join({Tables({kAc3}), Ac3Pes(), Video((int64_t{1} << 32) - 90000), Video((int64_t{1} << 32) + 810000)}));
    EXPECT_DOUBLE_EQ(fi.playtime, 10);

    // No time stamp at all.
    fi = AnalyzeTs(Join({Tables({kAc3}), Ac3Pes(), Video(-1), Video(-1)}));
    EXPECT_EQ(fi.playtime, 0);
    EXPECT_TRUE(HasExtra(fi, "最終PTSが見つからないので再生時間0になります"));
    EXPECT_TRUE(HasExtra(fi, "総平均bitrate ---fkbps"));
}

// The tail search stops after 5 seconds of its clock; a clock the test moves
// on makes it reach that limit at once.
TEST(MpegTs, TailSearchTimeLimit) {
    const Packets no_pts = Join({Tables({kAc3}), Ac3Pes(), Video(-1), Video(-1), Video(-1), Video(-1)});
    ASSERT_GT(no_pts.size(), 7u);
    FakeClock clock;
    FileInfo fi = AnalyzeTs(no_pts);
    EXPECT_EQ(fi.playtime, 0);
    EXPECT_TRUE(HasExtra(fi, "5秒以内に最終PTSが見つからないので再生時間0になります"));

    // The last PTS is the first one the search meets: later packets cannot
    // take it back, however long they would take to visit.
    Packets found = Join({Tables({kAc3}), Ac3Pes(), Video(900000)});
    for (int i = 0; i < 10; ++i) found.push_back(kvxtest::TsPacket(0x1FFF, false, {}));
    found = Join({found, Video(900000 + 90000 * 4)});
    fi = AnalyzeTs(found);
    EXPECT_DOUBLE_EQ(fi.playtime, 4);
}

TEST(MpegTs, ReportLines) {
    // Subtitles, a data stream, an EIT, two packets out of step.
    const Data eit = kvxtest::Section(0x4E, 1, Bytes().U16BE(1).U16BE(4).Raw({0, 0x4E}).data, true);
    Packets packets = Join({Tables({kAc3, {0x06, 0x0130, {0x88, 0x04, 0x0F, 0xFF, 0xFD, 0xFC}}, {0x0D, 0x0140, {}}}),
                            Ac3Pes(), kvxtest::SectionPackets(0x12, eit), Video(0), Video(9000)});
    Data bytes = kvxtest::TsFile(packets);
    bytes.insert(bytes.begin() + 5 * 188, {1, 2, 3, 4, 5});
    FileInfo fi = AnalyzeBytes(bytes);
    EXPECT_EQ(RecordingLine(fi), "PCRec/(1)/PMT 0x0100/字幕(1) その他(1)/EIT(0x" + kvx::Sprintf("%X", 3 * 188) + ")");
    EXPECT_TRUE(HasExtra(fi, kvx::Sprintf("Syncが壊れています(0x%xByte)", 5 * 188))) << kvxtest::Report(fi);

    // A one-segment program: its PMT on 0x1FC8 gives the PCR PID.
    packets = Join({kvxtest::SectionPackets(0, kvxtest::PatSection({{1, 0x1FC8}, {2, 0x0200}})),
                    kvxtest::SectionPackets(0x1FC8, kvxtest::PmtSection(1, 0x0101, {kAc3})),
                    kvxtest::SectionPackets(0x0200, kvxtest::PmtSection(2, 0x1FFF, {{0x81, 0x1101, {}}})), Ac3Pes(),
                    Video(0), Video(9000)});
    fi = AnalyzeTs(packets);
    EXPECT_EQ(RecordingLine(fi), "PCRec/(1)/PMT(2) 1seg//EIT(-)");
    EXPECT_TRUE(HasExtra(fi, "先頭packet [0000/PAT] / PCR PID 0x1FFF")) << kvxtest::Report(fi);
    EXPECT_TRUE(HasExtra(fi, "総平均bitrate " + kvx::Sprintf("%.3f", fi.filesize * 8 / 0.1 / 1000) + "kbps"));

    packets = Join({kvxtest::SectionPackets(0, kvxtest::PatSection({{1, 0x1FC8}})),
                    kvxtest::SectionPackets(0x1FC8, kvxtest::PmtSection(1, 0x0101, {kAc3})), Ac3Pes(), Video(0), Video(9000)});
    fi = AnalyzeTs(packets);
    EXPECT_EQ(RecordingLine(fi), "PCRec/(1)/PMT 0x1FC8 1seg//EIT(-)");
    EXPECT_TRUE(HasExtra(fi, "先頭packet [0000/PAT] / PCR PID 0x0101"));
}

namespace {

// A sparse file of `size` bytes: `head` at its start, `tail` ending at its
// last whole packet, a hole between.
bool WriteSparseTs(const std::string& path, const Data& head, const Data& tail, uint64_t size) {
    const uint64_t tail_end = size - size % 188;
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0) return false;
    const bool ok = ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
                    ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(tail_end - tail.size())) ==
                        static_cast<ssize_t>(tail.size()) &&
                    ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// The tail window of a large file is read from its end in growing parts
// (512, 2,048, 8,192 and its whole 10,000 packets) until a PTS is found; the
// search and its result are those of the whole window.
TEST(MpegTs, TailReadFromItsEndInGrowingParts) {
    const struct {
        int nulls_after_pts;      // packets without a PTS after the last one with it
        double playtime;
        uint64_t tail_packets_read;
    } kCases[] = {{0, 1000, 512}, {3000, 1000, 8192}, {20000, 0, 10000}};
    for (const auto& c : kCases) {
        kvxtest::TempDir dir;
        const std::string path = dir.File("big.ts");
        const uint64_t size = uint64_t{64} << 20;
        const Data head = kvxtest::TsFile(Join({Tables({kAc3}), Ac3Pes(), Video(900000)}));
        Packets end = Video(900000 + int64_t{90000} * 1000);
        for (int i = 0; i < c.nulls_after_pts; ++i) end.push_back(kvxtest::TsPacket(0x1FFF, false, {}));
        const Data tail = kvxtest::TsFile(end);
        ASSERT_TRUE(WriteSparseTs(path, head, tail, size));

        // Through the analysis's read cache, as GetInfo reads: each part
        // fetches only what the part before did not hold (in whole pages).
        uint64_t bytes_read = 0;
        int result = -1;
        FileInfo fi;
        {
            kvx::ReadCacheScope cache;
            fi = ParseOnly(path, &result, &bytes_read);
        }
        EXPECT_EQ(result, 0) << c.nulls_after_pts;
        EXPECT_DOUBLE_EQ(fi.playtime, c.playtime) << c.nulls_after_pts;
        const uint64_t least = 10 * 1024 * 1024 + c.tail_packets_read * 188;
        EXPECT_GE(bytes_read, least) << c.nulls_after_pts;
        EXPECT_LE(bytes_read, least + 2 * 4096) << c.nulls_after_pts;
    }
}

// A file of 4 GiB with packets at its head and tail and a hole between: only
// the layout block, the 10 MiB head window and the end of the tail window
// (its last 512 packets, which hold the last PTS) are read.
TEST(MpegTs, SparseFourGibibytes) {
    kvxtest::TempDir dir;
    const std::string path = dir.File("big.ts");
    const uint64_t size = uint64_t{4} << 30;
    const Data head = kvxtest::TsFile(Join({Tables({kAc3}), Ac3Pes(), Video((int64_t{1} << 32) - 900000)}));
    const Data tail = kvxtest::TsFile(Join({Video(int64_t{90000} * 1000 - 900000), {kvxtest::TsPacket(0x1FFF, false, {})}}));
    ASSERT_TRUE(WriteSparseTs(path, head, tail, size));

    uint64_t bytes_read = 0;
    int result = -1;
    FileInfo fi = ParseOnly(path, &result, &bytes_read);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytes_read, 1024u + 10 * 1024 * 1024 + 512u * 188);
    EXPECT_EQ(Extras(fi)[0], kvx::Sprintf("Header skip 0Byte/余剰size %dByte/総パケット数 %d", static_cast<int>(size % 188),
                                          static_cast<int>(size / 188)));
    EXPECT_DOUBLE_EQ(fi.playtime, 1000);
    EXPECT_TRUE(HasExtra(fi, "総平均bitrate 34359.738kbps"));
    EXPECT_TRUE(HasExtra(fi, kvx::Sprintf("Syncが壊れています(0x%xByte)", static_cast<unsigned>(head.size()))));
    EXPECT_EQ(Audio(fi), std::vector<std::string>{std::string("1100 ") + kAc3Text});
}

namespace {

// An x265 SPS of 176x144 at 25 fps, and the unit around it: an access unit
// delimiter, a long SEI before the VPS and SPS, so that they lie beyond the
// unit's first packet.
const Data kHevcSps = {0x42, 0x01, 0x01, 0x01, 0x60, 0x00, 0x00, 0x03, 0x00, 0x90, 0x00, 0x00, 0x03, 0x00,
                       0x00, 0x03, 0x00, 0x3c, 0xa0, 0x16, 0x20, 0x24, 0x59, 0x65, 0x66, 0x92, 0x4c, 0xaf,
                       0x01, 0x68, 0x08, 0x00, 0x00, 0x03, 0x00, 0x08, 0x00, 0x00, 0x03, 0x00, 0xc8, 0x40};
Data HevcUnit(size_t sei_bytes) {
    return Bytes().Raw({0, 0, 0, 1, 0x46, 0x01, 0x10, 0, 0, 1, 0x4E, 0x01, 0x05}).Fill(sei_bytes, 0x55)
        .Raw({0x80, 0, 0, 1}).Append(kHevcSps).Raw({0, 0, 1, 0x26, 0x01}).Fill(200, 0x99).data;
}

// An MPEG-4 Visual sequence: profile Simple@L3, a layer of 320x240 at a fixed 30 fps.
Data Mpeg4Sequence() {
    kvxtest::BitWriter w;
    w.Put(0x000001B0, 32).Put(3, 8).Put(0x000001B5, 32).Put(0x09, 8).Put(0x00000100, 32);
    w.Put(0x00000120, 32).Put(0, 1).Put(1, 8).Put(0, 1).Put(1, 4).Put(0, 1);
    w.Put(0, 2).Put(1, 1).Put(30, 16).Put(1, 1).Put(1, 1).Put(1, 5);
    w.Put(1, 1).Put(320, 13).Put(1, 1).Put(240, 13).Put(1, 1).Put(0, 1).Put(1, 1).Put(0, 1).Put(0, 1);
    return w.Bytes(40);
}

// A LOAS frame of `size` bytes with an AAC LC stereo 48 kHz configuration,
// or one that reuses the last configuration.
Data LoasFrame(size_t size, bool config) {
    kvxtest::BitWriter w;
    w.Put(0x2B7, 11).Put(static_cast<uint32_t>(size - 3), 13).Put(config ? 0 : 1, 1);
    if (config) w.Put(0, 1).Put(1, 1).Put(0, 6).Put(0, 4).Put(0, 3).Put(2, 5).Put(3, 4).Put(2, 4).Put(0, 3).Put(0, 3).Put(0xFF, 8);
    return w.Bytes(size);
}

const Data kAdts = {0xFF, 0xF1, 0x4C, 0x80, 0x2E, 0x7F, 0xFC};  // LC, 48 kHz, stereo, 371 bytes

std::string FirstAudio(const FileInfo& fi) { return fi.audio_count > 0 ? kvxtest::Utf8(fi.audio_line[0]) : ""; }
std::string FirstVideo(const FileInfo& fi) { return fi.video_count > 0 ? kvxtest::Utf8(fi.video_line[0]) : ""; }

}  // namespace

// The descriptors of a stream say what it is wherever they stand in its loop:
// audio formats by their own descriptors, or by their registration.
TEST(MpegTs, StreamsByTheirDescriptors) {
    const Data language = kvxtest::Descriptor(0x0A, {'d', 'e', 'u', 0});
    const Data eac3 = kvxtest::Eac3Frame({.acmod = 2, .lfe = 0});
    const Data opus_registration = kvxtest::Registration("Opus");
    auto join = [](std::initializer_list<Data> parts) {
        Data out;
        for (const Data& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    auto opus = [&](Data config) { return join({opus_registration, kvxtest::Descriptor(0x7F, config)}); };
    const std::string ac3 = std::string("0101 ") + kAc3Text;
    const std::string dd_plus = "0101 DD+ 48000Hz [2Ch(2/0) L+R CM] 192kbps";
    struct Case {
        TsStream stream;
        Data pes;  // payload of a private stream PES
        std::string line;
    } cases[] = {
        {{0x06, 0x0101, join({language, kvxtest::Registration("AC-3"), kvxtest::Descriptor(0x6A, {0xC0})})},
         kvxtest::Ac3Frame({}), ac3},
        {{0x06, 0x0101, kvxtest::Registration("AC-3")}, kvxtest::Ac3Frame({}), ac3},
        {{0x06, 0x0101, join({language, kvxtest::Descriptor(0x7A, {0x00})})}, eac3, dd_plus},
        {{0x06, 0x0101, kvxtest::Registration("EAC3")}, eac3, dd_plus},
        {{0x87, 0x0101, kvxtest::Registration("EAC3")}, eac3, dd_plus},
        {{0x87, 0x0101, {}}, Data(40, 0), "0101 DD+"},
        {{0x81, 0x0101, {}}, eac3, dd_plus},  // an E-AC-3 stream labelled AC-3
        {{0x06, 0x0101, join({language, kvxtest::Descriptor(0x7B, {0x12, 0x34, 0x56})})}, kvxtest::DtsCore({}),
         "0101 DTS(16BitBE)-ES 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit"},
        {{0x06, 0x0101, kvxtest::Descriptor(0x7F, {0x0E, 0x00})}, kvxtest::DtsCore({}),
         "0101 DTS(16BitBE)-ES 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit"},
        {{0x06, 0x0101, kvxtest::Descriptor(0x7F, {0x0E, 0x00})}, Data(40, 0), "0101 DTS-HD"},
        {{0x06, 0x0101, join({language, kvxtest::Descriptor(0x7F, {0x15, 0x00, 0x01})})}, Data(40, 0), "0101 AC-4"},
        {{0x06, 0x0101, kvxtest::Descriptor(0x7C, {0x58})}, Bytes().Append(kAdts).Zeros(100).data,
         "0101 [MPEG4-AAC AAC_LC] 48000Hz stereo(L,R) 139.125kbps 371Byte"},
        {{0x06, 0x0101, kvxtest::Descriptor(0x7C, {0x58})}, LoasFrame(171, true),
         "0101 [LATM AAC LC] 48000Hz stereo(L,R) 64.125kbps 171Byte"},
        {{0x06, 0x0101, kvxtest::Registration("BSSD")}, Data{0x05, 0xA0, 0x00, 0x20, 0, 0, 0},
         "0101 LPCM 48000Hz 2ch 24Bit 2304.000kbps"},
        {{0x06, 0x0101, kvxtest::Registration("BSSD")}, Data{0x05, 0xA0, 0xC0, 0x00, 0, 0, 0},
         "0101 LPCM 48000Hz 8ch 16Bit 6144.000kbps"},
        // Opus: the channel configuration code of the extension descriptor.
        {{0x06, 0x0101, opus({0x80, 0x01})}, Data(20, 0), "0101 Opus 48000Hz 1ch"},
        {{0x06, 0x0101, join({language, opus({0x80, 0x06})})}, Data(20, 0), "0101 Opus 48000Hz 6ch"},
        {{0x06, 0x0101, opus({0x80, 0x00})}, Data(20, 0), "0101 Opus 48000Hz 2ch"},
        {{0x06, 0x0101, opus({0x80, 0x82})}, Data(20, 0), "0101 Opus 48000Hz 2ch"},
        {{0x06, 0x0101, opus({0x80, 0xFF, 0x0C, 0x01})}, Data(20, 0), "0101 Opus 48000Hz 12ch"},
        {{0x06, 0x0101, join({Data{0x06, 0x01, 0x01}, opus_registration})}, Data(20, 0), "0101 Opus 48000Hz 0ch"},
        // Descriptors that tell nothing, run past the loop, or are missing
        // (ffmpeg's M2TS audio): the sync word the PES payload starts with.
        {{0x06, 0x0101, language}, kvxtest::Ac3Frame({}), ac3},
        {{0x06, 0x0101, Data{0x6A, 0x05, 0x00}}, kvxtest::Ac3Frame({}), ac3},
        {{0x06, 0x0101, {}}, eac3, dd_plus},
        {{0x06, 0x0101, {}}, Bytes().Append(kAdts).Zeros(100).data,
         "0101 [MPEG4-AAC AAC_LC] 48000Hz stereo(L,R) 139.125kbps 371Byte"},
        {{0x06, 0x0101, {}}, LoasFrame(171, true), "0101 [LATM AAC LC] 48000Hz stereo(L,R) 64.125kbps 171Byte"},
        {{0x06, 0x0101, {}}, kvxtest::DtsCore({}), "0101 DTS(16BitBE)-ES 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit"},
        // Subtitles, teletext and other data start with no audio sync: no line.
        {{0x06, 0x0101, {}}, Data{0x20, 0x00, 0x0F, 0x10, 0x00, 0x01, 0x00, 0x02}, ""},
        {{0x06, 0x0101, language}, Data{0x10, 0x02, 0x2C, 0x0B, 0x77, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeTs(Join({Tables({c.stream, {0x1B, 0x1011, {}}}), Pes(0x0101, 0xBD, c.pes), Video(0),
                                      Video(3600)}));
        EXPECT_EQ(FirstAudio(fi), c.line) << kvxtest::Report(fi);
    }
}

// Video and audio whose headers lie beyond the first packet of a unit are
// read from the unit's bytes: HEVC after a long SEI, MPEG-4 Visual, LATM
// whose configuration comes with a later frame.
TEST(MpegTs, StreamsReadAcrossPackets) {
    FileInfo fi = AnalyzeTs(Join({Tables({{0x24, 0x1011, {}}}), Pes(0x1011, 0xE0, HevcUnit(400), 0),
                                  Pes(0x1011, 0xE0, {}, 3600)}));
    EXPECT_EQ(FirstVideo(fi), "1011 HEVC_H.265 176x144 1:1 Main@2 25.000fps 0.000kbps 8Bit 4:2:0 Progressive");
    EXPECT_TRUE(HasExtra(fi, "先頭packet [0000/PAT] / PCR PID 0x1011")) << kvxtest::Report(fi);
    // Registered HEVC of stream type 6, its unit read when the walk ends.
    fi = AnalyzeTs(Join({Tables({{0x06, 0x1011, kvxtest::Registration("HEVC")}}), Pes(0x1011, 0xE0, HevcUnit(10), 0)}));
    EXPECT_EQ(FirstVideo(fi), "1011 HEVC_H.265 176x144 1:1 Main@2 25.000fps 0.000kbps 8Bit 4:2:0 Progressive");
    // Past the bytes gathered of a unit, or none at all: the stream is still named.
    fi = AnalyzeTs(Join({Tables({{0x24, 0x1011, {}}}), Pes(0x1011, 0xE0, HevcUnit(5000), 0)}));
    EXPECT_EQ(FirstVideo(fi), "1011 HEVC_H.265");
    fi = AnalyzeTs(Join({Tables({{0x24, 0x1011, {}}}), Pes(0x1011, 0xE0, Data(100, 0x11), 0)}));
    EXPECT_EQ(FirstVideo(fi), "1011 HEVC_H.265");

    fi = AnalyzeTs(Join({Tables({{0x10, 0x1011, {}}}), Pes(0x1011, 0xE0, Bytes().Zeros(170).Append(Mpeg4Sequence()).data, 0)}));
    EXPECT_EQ(FirstVideo(fi), "1011 MPEG4 320x240 1:1 Simple@L3 30.000fps 0.000kbps 8Bit Progressive");

    const Data latm = Bytes().Append(LoasFrame(300, false)).Append(LoasFrame(200, true)).data;
    fi = AnalyzeTs(Join({Tables({{0x11, 0x0101, {}}, {0x1B, 0x1011, {}}}), Pes(0x0101, 0xC0, latm), Video(0), Video(3600)}));
    EXPECT_EQ(FirstAudio(fi), "0101 [LATM AAC LC] 48000Hz stereo(L,R) 75.000kbps 200Byte");
}

// Blu-ray's 0x84-0x86 are audio in Blu-ray streams only; elsewhere 0x86 is
// SCTE-35 cue data, registered as such on its stream or its program.
TEST(MpegTs, BluRayTypesAgainstCueData) {
    const Data cuei = kvxtest::Registration("CUEI");
    struct Case {
        int packet_size;
        TsStream stream;
        Data program_descriptors;
        const char* line;
    } cases[] = {
        {188, {0x86, 0x0101, cuei}, {}, ""},
        {188, {0x86, 0x0101, {}}, cuei, ""},
        {188, {0x86, 0x0101, {}}, {}, ""},
        {188, {0x85, 0x0101, {}}, {}, ""},
        {188, {0x84, 0x0101, {}}, {}, ""},
        {188, {0x86, 0x0101, {}}, kvxtest::Registration("HDMV"), "0101 DTS-HD with XLL"},
        {192, {0x86, 0x0101, {}}, {}, "0101 DTS-HD with XLL"},
        {192, {0x85, 0x0101, {}}, {}, "0101 DTS-HD"},
        {192, {0x86, 0x0101, cuei}, {}, ""},
        // ATSC's AC-3 and E-AC-3 are audio in every stream.
        {188, {0x81, 0x0101, {}}, {}, "0101 AC3"},
    };
    for (const Case& c : cases) {
        const Packets packets = Join({kvxtest::SectionPackets(0, kvxtest::PatSection({{1, 0x100}})),
                                      kvxtest::SectionPackets(0x100, kvxtest::PmtSection(1, 0x1011, {c.stream, {0x1B, 0x1011, {}}},
                                                                                         c.program_descriptors)),
                                      Pes(0x0101, 0xBD, Data(50, 0)), Video(0), Video(3600)});
        FileInfo fi = AnalyzeTs(packets, c.packet_size);
        EXPECT_EQ(FirstAudio(fi), c.line) << std::hex << c.stream.type << " " << std::dec << c.packet_size;
    }
    // Cue data alone is no stream the report could show.
    FileInfo fi = AnalyzeTs(Join({Tables({{0x86, 0x0101, cuei}}), Pes(0x0101, 0xBD, Data(50, 0))}));
    EXPECT_EQ(Format(fi), "[MPEG2-TS]PMT Stream Count が0です。");
}

// Without video time stamps, the first audio stream's first and last PES
// time the file; with them, the video's, as before.
TEST(MpegTs, PlayTimeOfAudioOnlyStreams) {
    auto mp2 = [](int pid, int64_t pts) { return Pes(pid, 0xC0, kvxtest::Mp3Frames(1), pts); };
    const Packets radio = Join({Tables({{0x04, 0x0101, {}}, {0x04, 0x0102, {}}}, 0x0101), mp2(0x0102, 90000),
                                mp2(0x0101, 900000), mp2(0x0102, 90000 * 50), mp2(0x0101, 900000 + 90000 * 3),
                                mp2(0x0102, 90000 * 60)});
    FileInfo fi = AnalyzeTs(radio);
    ASSERT_EQ(fi.audio_count, 2);
    EXPECT_EQ(fi.video_count, 0);
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]).substr(0, 5), "0102 ");
    EXPECT_DOUBLE_EQ(fi.playtime, 59);

    // Across the wrap of the 32-bit clock.
    fi = AnalyzeTs(Join({Tables({{0x04, 0x0101, {}}}, 0x0101), mp2(0x0101, (int64_t{1} << 32) - 90000),
                         mp2(0x0101, (int64_t{1} << 32) + 180000)}));
    EXPECT_DOUBLE_EQ(fi.playtime, 3);

    // Audio without time stamps: no play time, as for video.
    fi = AnalyzeTs(Join({Tables({{0x04, 0x0101, {}}}, 0x0101), mp2(0x0101, -1), mp2(0x0101, -1)}));
    EXPECT_EQ(fi.playtime, 0);
    EXPECT_TRUE(HasExtra(fi, "最終PTSが見つからないので再生時間0になります"));

    // Video stamps win over audio ones.
    fi = AnalyzeTs(Join({Tables({{0x04, 0x0101, {}}, {0x1B, 0x1011, {}}}), mp2(0x0101, 0), Video(900000),
                         Video(900000 + 90000), mp2(0x0101, 90000 * 30)}));
    EXPECT_DOUBLE_EQ(fi.playtime, 1);
}

// Gathering is bounded: many HEVC streams that never show a parameter set
// still end with their names, at most one line per stream.
TEST(MpegTs, ManyGatheredStreams) {
    std::vector<TsStream> streams;
    Packets units;
    for (int i = 0; i < 24; ++i) {
        streams.push_back({0x24, 0x0200 + i, {}});
        const Packets p = Pes(0x0200 + i, 0xE0, Data(400, 0x11), 0);
        units.insert(units.end(), p.begin(), p.end());
    }
    FileInfo fi = AnalyzeTs(Join({Tables(streams, 0x0200), units, units}));
    EXPECT_EQ(fi.video_count, 10);
    EXPECT_EQ(FirstVideo(fi), "0200 HEVC_H.265");
}

// The structured view of a stream table: each PID's language from its ISO 639
// or subtitling descriptor, DVB subtitles, teletext and PGS as subtitle
// streams, and a Dolby Vision descriptor on the video.
TEST(MpegTs, FieldsOfThePmtDescriptors) {
    const kvxtest::TempDir dir;
    const std::string path = Write(dir, kvxtest::TsFile(Join({
        Tables({{0x1B, 0x1011, kvxtest::Descriptor(0xB0, {0x01, 0x00, 0x10, 0x30, 0x10})},
                {0x81, 0x1100, kvxtest::Descriptor(0x0A, {'j', 'p', 'n', 0})},
                {0x06, 0x1200, kvxtest::Descriptor(0x59, {'d', 'e', 'u', 0x10, 0, 1, 0, 1})},
                {0x06, 0x1201, kvxtest::Descriptor(0x56, {'f', 'r', 'a', 0x09, 0x00})},
                {0x90, 0x1202, {}}}),
        Ac3Pes(0x1100)})));
    FileInfo fi = kvxtest::Record(path);
    GetFileFormat(&fi);
    auto fields = std::make_unique<KvxFields>();
    GetInfoFields(&fi, fields.get());
    EXPECT_STREQ(fields->container, "mpegts");
    struct Want {
        int kind;
        int64_t id;
        const char* codec;
        const char* language;
    } const want[] = {{KVX_KIND_AUDIO, 0x1100, "ac3", "jpn"},
                      {KVX_KIND_SUBTITLE, 0x1200, "dvb_subtitle", "deu"},
                      {KVX_KIND_SUBTITLE, 0x1201, "dvb_teletext", "fra"},
                      {KVX_KIND_SUBTITLE, 0x1202, "hdmv_pgs_subtitle", ""}};
    ASSERT_EQ(fields->stream_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fields->streams[i].kind, want[i].kind) << i;
        EXPECT_EQ(fields->streams[i].id, want[i].id) << i;
        EXPECT_STREQ(fields->streams[i].codec, want[i].codec) << i;
        EXPECT_STREQ(fields->streams[i].language, want[i].language) << i;
    }
    EXPECT_EQ(fields->streams[0].sample_rate, 48000);
    EXPECT_EQ(fields->streams[0].channels, 6);
}

// Closed captions as a flag on the video stream: an A/53 SEI after the SPS
// of an AVC stream, "GA94" user data after an MPEG-2 sequence header, and
// neither where the user data is something else.
TEST(MpegTs, FieldsCaptionsInTheVideo) {
    const Data caption_sei = {0, 0, 1, 0x06, 0x04, 0x10, 0xB5, 0x00, 0x31, 'G', 'A', '9', '4', 0x03, 0xC2, 0xFF,
                              0xFC, 0x80, 0x80, 0xFD, 0x80, 0x80, 0xFF, 0x80};
    const Data avc = Bytes().Raw({0, 0, 0, 1, 0x09, 0xF0}).Raw({0, 0, 0, 1}).Append(kvxtest::AvcSps(41, 120, 68, 1, 4, 1001, 48000))
                         .Append(caption_sei).Raw({0, 0, 1, 0x65, 0x88}).data;
    const Data sequence = Bytes().Raw({0, 0, 1, 0xB3})
                              .Append(kvxtest::BitWriter().Put(720, 12).Put(480, 12).Put(2, 4).Put(4, 4).Put(9375, 18)
                                          .Put(1, 1).Put(112, 10).Put(0, 3).Bytes())
                              .Raw({0, 0, 1, 0xB5, 0x14, 0x82, 0x00, 0x01, 0x00, 0x00})
                              .data;
    const Data ga94 = Bytes().Append(sequence).Raw({0, 0, 1, 0xB2, 'G', 'A', '9', '4', 0x03, 0xC1, 0xFF}).data;
    const Data other = Bytes().Append(sequence).Raw({0, 0, 1, 0xB2, 'T', 'e', 'x', 't', 0x03}).data;
    const struct {
        uint8_t type;
        Data payload;
        bool captions;
    } cases[] = {{0x1B, avc, true}, {0x02, ga94, true}, {0x02, other, false}};
    for (const auto& c : cases) {
        const kvxtest::TempDir dir;
        const std::string path =
            Write(dir, kvxtest::TsFile(Join({Tables({{c.type, 0x1011, {}}, kAc3}), Pes(0x1011, 0xE0, c.payload, 900000),
                                             Ac3Pes(), Video(900000 + 3003)})));
        FileInfo fi = kvxtest::Record(path);
        GetFileFormat(&fi);
        auto fields = std::make_unique<KvxFields>();
        GetInfoFields(&fi, fields.get());
        ASSERT_GE(fields->stream_count, 1) << +c.type;
        EXPECT_EQ(fields->streams[0].kind, KVX_KIND_VIDEO) << +c.type;
        EXPECT_EQ((fields->streams[0].present & KVX_HAS_CAPTIONS) != 0, c.captions) << +c.type << " " << c.captions;
    }
}
