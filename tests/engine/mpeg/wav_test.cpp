// SPDX-License-Identifier: MIT
// RIFF WAVE files built byte by byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "media_builders.h"
#include "test_support.h"

using kvxtest::Bytes;
using kvxtest::TempDir;

namespace {

// One RIFF chunk, given as its four-character id and its body. Riff derives the size field from
// the body's length.
struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
};

// Builds a whole RIFF/WAVE file. It writes the 12-byte header with a zero size placeholder, then
// each chunk as its id, a 32-bit little-endian body size and the body, in the order given.
std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
    Bytes b;
    b.Text("RIFF").U32LE(0).Text("WAVE");
    for (const Chunk& c : chunks) {
        b.Text(c.id).U32LE(static_cast<uint32_t>(c.body.size())).Append(c.body);
        // An odd-sized body gets one zero pad byte. The chunk's own size field keeps the odd
        // length, so a 3-byte body is recorded as 3 but takes 4 bytes in the file.
        if (c.body.size() & 1) b.Zeros(1);
    }
    // The RIFF size counts everything after the 8 bytes of "RIFF" and the size field, so it
    // includes "WAVE" and the pad bytes. A lone 16-byte fmt chunk gives 4 + 8 + 16 = 28.
    uint32_t size = static_cast<uint32_t>(b.size() - 8);
    // The size is written little-endian into bytes 4 to 7 once every chunk has been appended.
    for (int i = 0; i < 4; ++i) b.data[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return b.data;
}

// Builds the 16-byte format body: tag, channels, rate, byte rate, block align and bits, with no
// extension size. Callers append the extension fields themselves when they want them.
std::vector<uint8_t> Fmt(int tag, int channels, int rate, int byte_rate, int align, int bits) {
    return Bytes().U16LE(tag).U16LE(channels).U32LE(rate).U32LE(byte_rate).U16LE(align).U16LE(bits).data;
}

FileInfo AnalyzeBytes(const std::vector<uint8_t>& data) { return kvxtest::AnalyzeBytes(data, "f.wav"); }

// A DTS core frame start in 16-bit little-endian words (5.1, 48 kHz, 1536 kbit/s, 24 bits).
std::vector<uint8_t> DtsLittleEndian() {
    kvxtest::DtsFields fields;
    fields.lff = 1;
    fields.pcmr = 6;
    std::vector<uint8_t> b = kvxtest::DtsCore(fields);
    // The core is cut or zero-padded to 64 bytes, an even length, so the swap loop covers every
    // byte.
    b.resize(64);
    // Swapping each byte pair turns the core's big-endian 16-bit words into little-endian words,
    // which the report marks as "DTS(16BitLE)".
    for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
    return b;
}

}  // namespace

TEST(Wav, PlainPcm) {
    // 441000 bytes at 176400 bytes per second is 2.5 s. The file size of 441,044 is 12 header
    // bytes + 24 for fmt + 8 for the data header + 441000.
    FileInfo fi = AnalyzeBytes(Riff({{"fmt ", Fmt(1, 2, 44100, 176400, 4, 16)}, {"data", Bytes().Zeros(441000).data}}));
    EXPECT_EQ(fi.filetype, 101);
    EXPECT_EQ(kvxtest::Report(fi),
              "[PCM] 44100Hz 2ch 1411.20kbps 16Bit [fmt:16Byte]\r\n[fmt ][data]\r\n"
              "[RIFF(WAVE)] 441,044Byte 0:00:02.500(2.5000sec)\r\n");
}

TEST(Wav, ChunkChainMarksZeroFiller) {
    // The 3-byte junk body is odd, so Riff pads it; the "+" after [junk] in the chain marks that
    // zero filler. The LIST body is 14 bytes and gets no pad. 16000 data bytes at 16000 bytes per
    // second give 1.0 s.
    FileInfo fi = AnalyzeBytes(Riff({{"fmt ", Fmt(1, 1, 8000, 16000, 2, 16)},
                                     {"junk", Bytes().Raw({1, 2, 3}).data},
                                     {"LIST", Bytes().Text("INFOISFT").U32LE(2).Text("x").Zeros(1).data},
                                     {"data", Bytes().Zeros(16000).data}}));
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[0]), "[fmt ][junk]+[LIST(INFOTAG)][data]");
    EXPECT_DOUBLE_EQ(fi.playtime, 1.0);
}

// The walk takes 4,096 chunks at most: a format chunk behind that many
// empty chunks is not reached; one before them is.
TEST(Wav, WalkOfManyEmptyChunksEnds) {
    // Built as a complete file so that everything from byte 12 on is exactly the 24-byte fmt
    // chunk.
    const std::vector<uint8_t> fmt = Riff({{"fmt ", Fmt(1, 2, 44100, 176400, 4, 16)}});
    std::vector<uint8_t> empty;
    // 4096 header-only chunks of 8 bytes each, every one declaring a zero size.
    for (int i = 0; i < 4096; ++i) empty.insert(empty.end(), {'j', 'u', 'n', 'k', 0, 0, 0, 0});
    // Neither file's RIFF size field is rewritten after the appends below.
    std::vector<uint8_t> after = Riff({}), before = fmt;
    after.insert(after.end(), empty.begin(), empty.end());
    // Skipping the 12-byte RIFF header puts only the fmt chunk after the empties, making it the
    // 4097th chunk.
    after.insert(after.end(), fmt.begin() + 12, fmt.end());
    before.insert(before.end(), empty.begin(), empty.end());
    // A format chunk that is never reached leaves every field zero, giving the same line as a file
    // with no format chunk at all.
    EXPECT_EQ(kvxtest::Utf8(AnalyzeBytes(after).audio_line[0]), "[該当無し0000] 0Hz 0ch 0.00kbps 0Bit [fmt:0Byte]");
    EXPECT_EQ(kvxtest::Utf8(AnalyzeBytes(before).audio_line[0]), "[PCM] 44100Hz 2ch 1411.20kbps 16Bit [fmt:16Byte]");
}

TEST(Wav, BroadcastAndLossyWav) {
    std::vector<uint8_t> bext = Bytes().Text("BWF description").Zeros(400).data;
    FileInfo bwf = AnalyzeBytes(Riff({{"bext", bext}, {"fmt ", Fmt(1, 2, 48000, 192000, 4, 16)}, {"data", Bytes().Zeros(400).data}}));
    // A bext chunk, here placed ahead of fmt, turns the label into WAVE-BWF.
    EXPECT_EQ(std::string(bwf.label), "[RIFF(WAVE-BWF)]");

    // The label takes the number after -cbs, and writing_app takes the fact text up to the colon.
    std::vector<uint8_t> fact = Bytes().Text("lossyWAV 1.4.2 @ 2020-01-01: -q 5.000 -cbs 512 -nts -0.5").Zeros(1).data;
    FileInfo lossy = AnalyzeBytes(Riff({{"fmt ", Fmt(1, 2, 44100, 176400, 4, 16)}, {"fact", fact}, {"data", Bytes().Zeros(400).data}}));
    EXPECT_EQ(std::string(lossy.label), "[RIFF(lossyWAV(512))]");
    EXPECT_EQ(std::string(lossy.writing_app), "lossyWAV 1.4.2 @ 2020-01-01");

    // Without -cbs the parentheses in the label stay empty.
    std::vector<uint8_t> no_cbs = Bytes().Text("lossyWAV 1.2.0: -q 3").Zeros(1).data;
    FileInfo plain = AnalyzeBytes(Riff({{"fmt ", Fmt(1, 2, 44100, 176400, 4, 16)}, {"fact", no_cbs}, {"data", Bytes().Zeros(4).data}}));
    EXPECT_EQ(std::string(plain.label), "[RIFF(lossyWAV())]");
}

TEST(Wav, ExtendedAndExtensibleFormats) {
    // Format tag 1 with an extension: the channel mask names the speakers.
    std::vector<uint8_t> ext = Fmt(1, 6, 48000, 576000, 12, 16);
    // This appends an extension size of 22, 16 valid bits, the mask 0x60F (bits 0–3, 9 and 10) and
    // 16 zero GUID bytes, for a 40-byte body. The rate shown is 576000 × 8 / 1000 = 4608 kbps.
    ext = Bytes().Append(ext).U16LE(22).U16LE(16).U32LE(0x60F).Zeros(16).data;
    FileInfo fi = AnalyzeBytes(Riff({{"fmt ", ext}, {"data", Bytes().Zeros(1200).data}}));
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "[PCM] 48000Hz 6ch(L+R+C+LFE+Side-L+Side-R) 4608.00kbps 16Bit [fmt:40Byte]");
    EXPECT_EQ(std::string(fi.label), "[RIFF(WAVE)]");

    // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID names the codec.
    std::vector<uint8_t> guid = {0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::vector<uint8_t> fmt = Bytes().Append(Fmt(0xFFFE, 6, 48000, 1152000, 24, 32)).U16LE(22).U16LE(32).U32LE(0x3F).Append(guid).data;
    fi = AnalyzeBytes(Riff({{"fmt ", fmt}, {"data", Bytes().Zeros(2400).data}}));
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "[IEEE Float] 48000Hz 6ch(L+R+C+LFE+BL+BR) 9216.00kbps 32Bit [fmt:40Byte]");
    EXPECT_EQ(std::string(fi.label), "[RIFF(WAVE-EXT)]");

    // The unknown-codec text prints the whole GUID, with its first field read little-endian as
    // 00000077.
    guid[0] = 0x77;  // not in the table
    fmt = Bytes().Append(Fmt(0xFFFE, 2, 48000, 384000, 8, 32)).U16LE(22).U16LE(32).U32LE(3).Append(guid).data;
    fi = AnalyzeBytes(Riff({{"fmt ", fmt}, {"data", Bytes().Zeros(16).data}}));
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]),
              "[該当無し00000077-0000-0010-8000-00AA00389B71] 48000Hz 2ch 3072.00kbps 32Bit [fmt:40Byte]");

    // A multichannel header without a mask.
    fi = AnalyzeBytes(Riff({{"fmt ", Fmt(1, 6, 48000, 576000, 12, 16)}, {"data", Bytes().Zeros(12).data}}));
    // Six channels in a 16-byte format chunk: the mask is missing, so the parentheses are empty,
    // yet the label still becomes WAVE-EXT.
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "[PCM] 48000Hz 6ch() 4608.00kbps 16Bit [fmt:16Byte]");
    EXPECT_EQ(std::string(fi.label), "[RIFF(WAVE-EXT)]");
}

TEST(Wav, DtsInsideThePcmData) {
    // 64 DTS bytes + 176336 zero bytes = 176400 bytes of data, one second at the PCM byte rate. So
    // the line names DTS while the play time comes from the PCM fields.
    FileInfo fi = AnalyzeBytes(Riff({{"fmt ", Fmt(1, 2, 44100, 176400, 4, 16)}, {"data", Bytes().Append(DtsLittleEndian()).Zeros(176336).data}}));
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "DTS(16BitLE) 48000Hz 5.1Ch C+L+R+SL+SR+LFE 1536.000kbps 24Bit");
    EXPECT_DOUBLE_EQ(fi.playtime, 1.0);  // from the PCM fields
}

TEST(Wav, MpegAudioInsideTheData) {
    Bytes frames;
    // Ten 417-byte frames, each a 4-byte header and 413 zero bytes, for 4170 bytes in all.
    for (int i = 0; i < 10; ++i) frames.Raw({0xFF, 0xFB, 0x90, 0x64}).Zeros(413);
    // Tag 0x55 with a byte rate of 0, then an extension size of 12 and 12 zero bytes.
    std::vector<uint8_t> fmt = Bytes().Append(Fmt(0x55, 2, 44100, 0, 1, 0)).U16LE(12).Zeros(12).data;
    FileInfo fi = AnalyzeBytes(Riff({{"fmt ", fmt}, {"data", frames.data}}));
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ");
    // With no byte rate, the play time comes from the frame bitrate: 4170 × 8 / 128000 = 0.260625
    // s.
    EXPECT_DOUBLE_EQ(fi.playtime, 4170 * 8 / 128000.0);
    ASSERT_EQ(fi.extra_count, 2);
    // The second extra line is the note added when nAvgBytesPerSec is zero.
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[1]), "nAvgBytesPerSecが0なので、再生時間は慨算です");
}

TEST(Wav, ZeroFieldsGiveSoundValues) {
    // The three bodies have zero channels and rate, a zero rate and byte rate, and a zero block
    // align. With empty data, each must still give one audio line and a play time of 0.
    for (const auto& fmt : {Fmt(1, 0, 0, 0, 0, 0), Fmt(2, 2, 0, 0, 0, 4), Fmt(1, 2, 44100, 176400, 0, 16)}) {
        FileInfo fi = AnalyzeBytes(Riff({{"fmt ", fmt}, {"data", {}}}));
        EXPECT_EQ(fi.audio_count, 1);
        EXPECT_EQ(fi.playtime, 0.0);
    }
    // A data chunk alone, with no fmt chunk before it.
    FileInfo bare = AnalyzeBytes(Riff({{"data", Bytes().Zeros(100).data}}));  // no format chunk
    EXPECT_EQ(kvxtest::Utf8(bare.audio_line[0]), "[該当無し0000] 0Hz 0ch 0.00kbps 0Bit [fmt:0Byte]");
}

TEST(Wav, WalkStopsAtTwoGigabytes) {
    TempDir dir;
    std::string path = dir.File("big.wav");
    const uint32_t data_size = 0x7FFFFFF0u;
    std::vector<uint8_t> head = Riff({{"fmt ", Fmt(1, 2, 44100, 176400, 4, 16)}});
    // The data header is appended by hand, so no 2 GB body is built in memory. The RIFF size field
    // covers only the fmt chunk.
    head = Bytes().Append(head).Text("data").U32LE(data_size).data;
    // Only the head and the trailing LIST are written with pwrite. The file is extended to the
    // offset of the second write without the data body ever being built.
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    // 44 + 0x7FFFFFF0 = 0x8000001C, past 2^31, so the offset needs a 64-bit off_t.
    const off_t after = static_cast<off_t>(head.size()) + data_size;
    ASSERT_EQ(::pwrite(fd, "LIST\x04\0\0\0INFO", 12, after), 12);  // a chunk beyond 2 GB
    ::close(fd);
    FileInfo fi = kvxtest::Analyze(path);
    ASSERT_EQ(fi.extra_count, 2);
    // The walk stops before the LIST chunk, so the chain ends at [data].
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[0]), "[fmt ][data]");
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[1]), "2GB超規格外wav 概算再生時間[3:22:53.943]");
    // 0x7FFFFFF0 / 4 = 536870908 blocks; divided by 44100 that is 12173.943 s, which is
    // 3:22:53.943 as the note shows.
    EXPECT_NEAR(fi.playtime, (data_size / 4) / 44100.0, 1e-9);
}
