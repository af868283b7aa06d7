// SPDX-License-Identifier: MIT
// Matroska video and audio lines from built tracks: AVC and HEVC configurations,
// BITMAPINFOHEADER with DivX/XviD builds, MPEG-2 sequence headers, RealVideo,
// codec table misses; WAVEFORMATEX, TrueHD and MLP major syncs, DTS, Vorbis.
#include <gtest/gtest.h>

#include "ebml_builder.h"
#include "media_builders.h"
#include "mkv_ts_ogg_rm/matroska.h"
#include "test_support.h"
#include "ts_builders.h"

using namespace mkvtest;
using kvxtest::BitWriter;
using kvxtest::Bytes;
using kvxtest::Ue;

namespace {

// Info shared by every built file: a TimecodeScale of 1,000,000 ns and a Duration of 2000 ticks,
// so each file plays 2 seconds.
const Data kInfo = Info({Uint(0x2AD7B1, 1000000), F8(0x4489, 2000.0)});
// DefaultDuration of 0x02625A00 = 40,000,000 ns per frame, which the lines print as 25.000fps.
const Data k25fps = El(0x23E383, {0x02, 0x62, 0x5A, 0x00});

// Wraps one track entry in a file with kInfo and one Cluster holding a single Block for track 1 at
// time 0; an empty frame stands for 64 bytes of 7, so every case has a block even when its frame
// is not under test.
std::string VideoLineOf(const Data& track, const Data& frame = {}) {
    FileInfo fi = AnalyzeBytes(File({kInfo, Tracks({track}), Cluster({Block(1, 0, frame.empty() ? Data(64, 7) : frame)})}));
    // Anything but exactly one video line yields a marker string, so a track that is dropped or
    // duplicated fails the comparison with readable text rather than reading past the array.
    return fi.video_count == 1 ? kvxtest::Utf8(fi.video_line[0]) : "(no video line)";
}

// Same file shape as VideoLineOf, but the frame has no default and must be given by each case.
std::string AudioLineOf(const Data& track, const Data& frame) {
    FileInfo fi = AnalyzeBytes(File({kInfo, Tracks({track}), Cluster({Block(1, 0, frame)})}));
    return fi.audio_count == 1 ? kvxtest::Utf8(fi.audio_line[0]) : "(no audio line)";
}

// An AVC configuration record whose Baseline SPS gives 1920x1080 (68 rows of
// macroblocks, bottom crop 4) in progressive frames.
Data Avc1080() {
    // NAL header byte, profile_idc 66 (Baseline), constraint flags 0 and level_idc 40, printed as
    // "@4".
    BitWriter w;
    w.Put(0x67, 8).Put(66, 8).Put(0, 8).Put(40, 8);
    Ue(w, 0);    // seq_parameter_set_id
    Ue(w, 0);    // log2_max_frame_num_minus4
    Ue(w, 2);    // pic_order_cnt_type
    Ue(w, 1);    // max_num_ref_frames
    // gaps_in_frame_num_value_allowed_flag clear.
    w.Put(0, 1);
    // (119 + 1) * 16 = 1920 luma samples wide.
    Ue(w, 119);  // pic_width_in_mbs_minus1
    // (67 + 1) * 16 = 1088 rows; with frame_mbs_only set the map units are macroblocks.
    Ue(w, 67);   // pic_height_in_map_units_minus1
    w.Put(1, 1).Put(1, 1).Put(1, 1);  // frame_mbs_only, direct_8x8_inference, frame_cropping
    // The built-in comma operator runs these in order: crop left, right and top 0, bottom 4; in
    // 4:2:0 progressive frames a crop unit is two rows, so 1088 - 2 * 4 = 1080.
    Ue(w, 0), Ue(w, 0), Ue(w, 0), Ue(w, 4);
    w.Put(0, 1).Put(1, 1);  // no VUI, stop bit
    const Data sps = w.Bytes();
    // avcC: version 1, profile, compatibility and level as in the SPS, 0xFF for 4-byte NAL
    // lengths, 0xE1 for one SPS, its 16-bit length with only the low byte set (so the SPS must
    // stay under 256 bytes), then one 4-byte PPS.
    return Cat({{1, 66, 0, 40, 0xFF, 0xE1, 0, uint8_t(sps.size())}, sps, {1, 0, 4, 0x68, 0xCE, 0x38, 0x80}});
}

// A 40-byte BITMAPINFOHEADER: size 40, 176x144, one plane, the given bit count, the FourCC as
// compression and 20 zero bytes for the five trailing DWORDs; the bit count returns as the NBit
// field of the line.
Data BitmapInfo(int bits, const std::string& fourcc) {
    return Bytes().U32LE(40).U32LE(176).U32LE(144).U16LE(1).U16LE(bits).Text(fourcc).Zeros(20).data;
}

// WAVEFORMATEX with a zero cbSize; average bytes per second and block align are derived, e.g.
// 44100 Hz, 2 channels and 16 bits give 176400 and 4, while 0 bits make both 0.
Data WaveFormat(int tag, int channels, uint32_t rate, int bits) {
    return Bytes().U16LE(tag).U16LE(channels).U32LE(rate).U32LE(rate * channels * bits / 8).U16LE(channels * bits / 8)
        .U16LE(bits).U16LE(0).data;
}

// A TrueHD access unit whose major sync (signature F8 72 6F, then BA for
// TrueHD or BB for MLP) follows a 4-byte unit header.
Data TrueHdUnit(uint8_t kind) {
    // Bytes 0-3 are the unit header, 4-7 the sync signature and its kind byte.
    Data b = {0x10, 0x00, 0x00, 0x00, 0xF8, 0x72, 0x6F, kind, 0x00, 0x00, 0x00, 0x4F};
    // Zero padding to 32 bytes, enough to hold the byte set at offset 18.
    b.resize(32, 0);
    b[4 + 14] = 0x9A;  // variable rate, peak data rate 0x1A00
    return b;
}

// The av1C record ffmpeg writes for a 176x144 Main stream: its four bytes,
// then a sequence header OBU (level 2.0, 8-bit 4:2:0).
const Data kAv1SequenceHeaderObu = {0x0A, 0x0B, 0x00, 0x00, 0x00, 0x03, 0xBD, 0x7C, 0x79, 0xB5, 0xF2, 0x00, 0x80};
// The four-byte av1C header goes in front of the shared OBU, which the first-frame AV1 case
// instead places in a block.
Data Av1Record() { return Cat({{0x81, 0x00, 0x0C, 0x00}, kAv1SequenceHeaderObu}); }

// The start of a VP9 key frame: profile 2, 10-bit, 4:2:0, 176x144.
Data Vp9KeyFrame() {
    // Frame marker 2, profile low bit 0 and high bit 1 (profile 2), four clear flag bits with
    // frame_type 0 for a key frame, the 0x498342 sync code, a clear bit choosing 10 over 12 bits,
    // colour space 1 (no subsampling bits follow in profile 2), range bit clear, then width and
    // height minus one (175, 143); 40 zero bytes pad the frame.
    return Cat({BitWriter().Put(2, 2).Put(0, 1).Put(1, 1).Put(0, 4).Put(0x498342, 24).Put(0, 1).Put(1, 3).Put(0, 1)
                    .Put(175, 16).Put(143, 16).Bytes(),
                Data(40, 0)});
}

// One VOL with aspect code 1 behind a VOS header.
Data VolSquarePixels() {
    // The VOS start code and a profile byte, then the VOL start code 0x120, random_accessible_vol
    // clear, object type 1, no layer identifier and aspect_ratio_info 1, which the XviD case
    // prints as 1:1.
    return Cat({{0, 0, 1, 0xB0, 0xF5}, BitWriter().Put(0x00000120, 32).Put(0, 1).Put(1, 8).Put(0, 1).Put(1, 4).Bytes(12)});
}

}  // namespace

TEST(MatroskaLines, Video) {
    // The encoder build strings follow the VOL as plain text; the expected line takes its version
    // and (BVOP) mark from them.
    const Data xvid_frame = Cat({VolSquarePixels(), Bytes().Text("XviD0064").Zeros(9).Text("DivX999b000p").Zeros(40).data});
    // Sequence header: 720x480, aspect code 3 (16:9), frame rate code 4 (29.97), bit_rate 20000 x
    // 400 bit/s = 8000kbps, marker bit, vbv_buffer_size 112 x 16 Kibit = 229376 bytes, three clear
    // flags; the sequence extension then gives Main profile at Main level and a clear
    // progressive_sequence bit, hence MP@ML and Interlace.
    const Data mpeg2_frame = Cat({BitWriter().Put(0x1B3, 32).Put(720, 12).Put(480, 12).Put(3, 4).Put(4, 4).Put(20000, 18)
                                      .Put(1, 1).Put(112, 10).Put(0, 3).Bytes(),
                                  {0, 0, 1, 0xB5, 0x14, 0x82, 0x00, 0x01}, Data(40, 0)});
    // RealVideo private data of zeros around two values the expected line reports: the byte 24 as
    // 24Bit and the big-endian 30 as 30.000fps.
    const Data real = Bytes().Zeros(17).Raw({24}).Zeros(4).U16BE(30).U16BE(0).data;
    // One row: a label printed on failure, the track entry, the block data (empty picks the
    // default of VideoLineOf) and the exact expected line.
    struct Case {
        const char* what;
        Data track, frame;
        std::string line;
    };
    // Each codec is tried with its configuration and without; without it the line falls back to a
    // bracketed codec name and 0Bit. The first row's DefaultDuration 0x027C6C9D is 41,708,701 ns,
    // about 23.976 fps, and its DisplayWidth and DisplayHeight appear in parentheses after the
    // coded size.
    const Case cases[] = {
        {"AVC with a display size", Track(1, 1, "V_MPEG4/ISO/AVC", {CodecPrivate(Avc1080()),
                                                                     El(0x23E383, {0x02, 0x7C, 0x6C, 0x9D}),
                                                                     Video(1920, 1080, {Uint(0x54B0, 1440), Uint(0x54BA, 1080)})}),
         {}, "[MPEG4_AVC Baseline@4 Unspecified] 1920x1080(1440x1080) 0Bit 23.976fps Progressive"},
        {"AVC without its configuration", Track(1, 1, "V_MPEG4/ISO/AVC", {k25fps, Video(176, 144)}), {},
         "[H.264/AVC] 176x144 0Bit 25.000fps"},
        {"XviD with packed B-frames", Track(1, 1, "V_MS/VFW/FOURCC", {CodecPrivate(BitmapInfo(12, "XVID")), k25fps,
                                                                       Video(176, 144)}),
         xvid_frame, "[Video for Windows] 176x144 12Bit 25.000fps [XviD 1.3(BVOP) 1:1] XVID"},
        {"XVID without build strings", Track(1, 1, "V_MS/VFW/FOURCC", {CodecPrivate(BitmapInfo(12, "XVID")), k25fps,
                                                                        Video(176, 144)}),
         {}, "[Video for Windows] 176x144 12Bit 25.000fps [XviD] XVID "},
        {"WMV3", Track(1, 1, "V_MS/VFW/FOURCC", {CodecPrivate(BitmapInfo(24, "WMV3")), k25fps, Video(176, 144)}), {},
         "[Video for Windows] 176x144 24Bit 25.000fps [Windows Media Video 9] WMV3 "},
        {"MPEG-2 sequence header", Track(1, 1, "V_MPEG2", {Video(720, 480)}), mpeg2_frame,
         "MPEG2 720x480 16:9 8000kbps 29.97fps 229376Byte Interlace MP@ML"},
        {"MPEG-2 without a sequence header", Track(1, 1, "V_MPEG2", {k25fps, Video(720, 480)}), {},
         "[MPEG-2 Video] 720x480 0Bit 25.000fps"},
        {"RealVideo", Track(1, 1, "V_REAL/RV40", {CodecPrivate(real), Video(320, 240)}), {},
         "[RealVideo 9/10] 320x240 24Bit 30.000fps"},
        {"codec without a table entry", Track(1, 1, "V_XYZ", {Video(320, 240)}), {}, "[該当無しV_XYZ] 320x240 0Bit 0.000fps"},
        // HEVC: profile, level, aspect, chroma and bit depth from the SPS of
        // the configuration record, which also tells pictures that are fields.
        {"HEVC configuration record", Track(1, 1, "V_MPEGH/ISO/HEVC", {CodecPrivate(kvxtest::HevcConfigRecord(kvxtest::HevcSps())), k25fps,
                                                                        Video(176, 144)}),
         {}, "[MPEGH_HEVC Main@2 1:1 4:2:0] 176x144 8Bit 25.000fps Progressive"},
        {"HEVC coded as fields", Track(1, 1, "V_MPEGH/ISO/HEVC", {CodecPrivate(kvxtest::HevcConfigRecord(kvxtest::HevcFieldSps())), k25fps,
                                                                   Video(176, 72)}),
         {}, "[MPEGH_HEVC Main@2 1:1 4:2:0] 176x72 8Bit 25.000fps Interlace"},
        {"HEVC configuration record without an SPS",
         Track(1, 1, "V_MPEGH/ISO/HEVC", {CodecPrivate(kvxtest::HevcConfigRecord({})), k25fps, Video(176, 144)}), {},
         "[H.265/HEVC] 176x144 0Bit 25.000fps"},
        // AV1 and VP9: profile, level, chroma and bit depth from the codec
        // private data, else from the first frame; progressive frames only.
        {"AV1 configuration record", Track(1, 1, "V_AV1", {CodecPrivate(Av1Record()), k25fps, Video(176, 144)}), {},
         "[AV1 Main@2.0 4:2:0] 176x144 8Bit 25.000fps Progressive"},
        {"AV1 sequence header in the first frame", Track(1, 1, "V_AV1", {k25fps, Video(176, 144)}),
         Cat({{0x12, 0x00}, kAv1SequenceHeaderObu, {0x32, 0x05, 1, 2, 3, 4, 5}}),
         "[AV1 Main@2.0 4:2:0] 176x144 8Bit 25.000fps Progressive"},
        {"AV1 without either", Track(1, 1, "V_AV1", {k25fps, Video(176, 144)}), {}, "[AV1] 176x144 0Bit 25.000fps"},
        {"VP9 codec features", Track(1, 1, "V_VP9", {CodecPrivate({1, 1, 0, 2, 1, 21, 3, 1, 8, 4, 1, 1}), k25fps,
                                                      Video(176, 144)}),
         {}, "[VP9 Profile 0@2.1 4:2:0] 176x144 8Bit 25.000fps Progressive"},
        {"VP9 key frame without codec features", Track(1, 1, "V_VP9", {k25fps, Video(176, 144)}), Vp9KeyFrame(),
         "[VP9 Profile 2 4:2:0] 176x144 10Bit 25.000fps Progressive"},
        {"VP9 without either", Track(1, 1, "V_VP9", {k25fps, Video(176, 144)}), {}, "[VP9] 176x144 0Bit 25.000fps"},
    };
    for (const Case& c : cases) EXPECT_EQ(VideoLineOf(c.track, c.frame), c.line) << c.what;
}

TEST(MatroskaLines, Audio) {
    // Two MPEG-1 Layer III frames as the block of the ACM case, whose line carries the bitrate and
    // the bytes per frame.
    const Data mp3 = kvxtest::Mp3Frames(2);
    // Only amode is set; the expected line pairs it with L+R(stereo).
    kvxtest::DtsFields dts;
    dts.amode = 2;
    // Xiph lacing: 2 means three packets, the first 30 bytes and the second 1, the third taking
    // the rest; the 30-byte identification header gives 2 channels, 44100 Hz and equal maximum,
    // nominal and minimum bitrates of 128000, as in the CBR and 128.000kbps of the expected line.
    const Data vorbis = Cat({{2, 30, 1}, Bytes().Raw({1}).Text("vorbis").U32LE(0).Raw({2}).U32LE(44100).U32LE(128000)
                                               .U32LE(128000).U32LE(128000).Raw({0xB8, 1}).data,
                             Data(40, 0)});
    struct Case {
        const char* what;
        Data track, frame;
        std::string line;
    };
    // In the ACM rows the WAVEFORMATEX, not the Audio element, gives channels and rate: the PCM
    // row's Audio says 8000 Hz mono, yet the line reads 2ch 44100Hz. An MLP signature in a TrueHD
    // track leaves only the bare codec name.
    const Case cases[] = {
        {"ACM MPEG audio", Track(1, 2, "A_MS/ACM", {CodecPrivate(WaveFormat(0x55, 2, 44100, 0))}), mp3,
         "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf]  (ACM)"},
        {"ACM PCM", Track(1, 2, "A_MS/ACM", {CodecPrivate(WaveFormat(1, 2, 44100, 16)), Audio(8000, 1, {Uint(0x6264, 16)})}),
         Data(64, 1), "[PCM (ACM)] 2ch 44100Hz 16Bit (ACM)"},
        {"ACM PCM at 96 kHz", Track(1, 2, "A_MS/ACM", {CodecPrivate(WaveFormat(1, 6, 96000, 24))}), Data(64, 1),
         "[PCM (ACM)] 6ch 96000Hz 0Bit (ACM)"},
        {"ACM tag without a detail reader", Track(1, 2, "A_MS/ACM", {CodecPrivate(WaveFormat(2, 2, 22050, 4))}),
         Data(64, 1), "[Microsoft ADPCM (ACM)] 2ch 22050Hz 0Bit (ACM)"},
        {"MPEG audio that does not decode", Track(1, 2, "A_MPEG/L3", {Audio(44100, 2)}), Data(64, 0x12),
         "[MPEG-1 Layer III (MP3)] 2ch 44100Hz 0Bit"},
        {"TrueHD", Track(1, 2, "A_TRUEHD", {Audio(48000, 8)}), TrueHdUnit(0xBA),
         "Dolby_TrueHD 48000Hz [7.1ch VBR] 19968.000kbps"},
        {"MLP sync in a TrueHD track", Track(1, 2, "A_TRUEHD", {Audio(48000, 8)}), TrueHdUnit(0xBB), "TrueHD"},
        {"DTS", Track(1, 2, "A_DTS", {Audio(48000, 2)}), Cat({kvxtest::DtsCore(dts), Data(64, 0)}),
         "DTS(16BitBE)-ES 48000Hz 2.1Ch L+R(stereo)+LFE 1536.000kbps 24Bit"},
        {"Vorbis", Track(1, 2, "A_VORBIS", {CodecPrivate(vorbis), Audio(44100, 2)}), Data(64, 1),
         "OggVorbis 44100Hz [CBR Stereo] 128.000kbps"},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioLineOf(c.track, c.frame), c.line) << c.what;
}
