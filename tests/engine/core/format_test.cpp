// SPDX-License-Identifier: MIT
// Text helpers, byte readers and bit readers.
#include <gtest/gtest.h>

#include <random>

#include "bitreader.h"
#include "bytes.h"
#include "makeformat.h"

using namespace kvx;

// Hours are not padded and grow past two digits, as 360000.25 s gives 100 hours; 12.3456 gives
// .345, so milliseconds are cut, not rounded.
TEST(TimeFormat, WritesHoursMinutesSecondsAndCutMilliseconds) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00.000"},          {3725.5, "1:02:05.500"},     {36000, "10:00:00.000"},
        {1.0005, "0:00:01.000"},     {1.9999999, "0:00:01.000"},  {59.9999996, "0:00:59.000"},
        {360000.25, "100:00:00.250"}, {0.0009, "0:00:00.000"},     {12.3456, "0:00:12.345"},
    };
    for (const Case& c : cases) {
        std::string out;
        // A zero result means the text was written.
        EXPECT_EQ(timeformat(c.seconds, out), 0) << c.seconds;
        EXPECT_EQ(out, c.text) << c.seconds;
    }
}

// A negative time returns 1 and leaves the output string untouched, so the caller's earlier text
// stays.
TEST(TimeFormat, NegativeWritesNothing) {
    std::string out = "kept";
    EXPECT_EQ(timeformat(-1, out), 1);
    EXPECT_EQ(out, "kept");
}

TEST(TimeFormat, ReformMsecCutsToMilliseconds) {
    // The digits below a millisecond are dropped: 3.0119 becomes 3.011, not 3.012.
    EXPECT_DOUBLE_EQ(reform_msec(3.0119), 3.011);
    EXPECT_DOUBLE_EQ(reform_msec(7.0), 7.0);
}

TEST(FormatThousands, GroupsByThree) {
    EXPECT_EQ(FormatThousands(0), "0");
    EXPECT_EQ(FormatThousands(999), "999");
    EXPECT_EQ(FormatThousands(1000), "1,000");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    // An 11-digit value shows the argument is wider than 32 bits.
    EXPECT_EQ(FormatThousands(12345678901), "12,345,678,901");
    // The minus sign goes before the grouped digits.
    EXPECT_EQ(FormatThousands(-1234), "-1,234");
}

// Only profile 4 gets text: levels 4, 6, 8 and 10 have names, any other level gives the numbers,
// and any other profile gives an empty string.
TEST(Mpeg2ProfileLevel, MainProfileOnly) {
    EXPECT_EQ(Mpeg2ProfileLevelText(4, 4), "MP@HL");
    EXPECT_EQ(Mpeg2ProfileLevelText(4, 6), "MP@HL1440");
    EXPECT_EQ(Mpeg2ProfileLevelText(4, 8), "MP@ML");
    EXPECT_EQ(Mpeg2ProfileLevelText(4, 10), "MP@LL");
    EXPECT_EQ(Mpeg2ProfileLevelText(4, 7), "profile:4 level:7");
    EXPECT_EQ(Mpeg2ProfileLevelText(1, 4), "");
}

TEST(Joiners, AppendAndFind) {
    std::string text;
    AppendText(text, "a", kJoinComma);
    AppendText(text, "b", kJoinComma);
    AppendText(text, "c", kJoinSpace);
    AppendText(text, "", kJoinSpace);
    AppendText(text, "d", kJoinNone);
    EXPECT_EQ(text, "a,b c d");
    // FindText returns a 1-based position, 2 for "bc" in "abc", and -1 when the text is absent.
    EXPECT_EQ(FindText("abc", "bc"), 2);
    EXPECT_EQ(FindText("abc", "x"), -1);
    EXPECT_TRUE(IsControlChar('\x1f'));
    EXPECT_TRUE(IsControlChar('\x7f'));
    // 0x80 counts as a control character too, besides bytes below 0x20 and 0x7F.
    EXPECT_TRUE(IsControlChar('\x80'));
    EXPECT_FALSE(IsControlChar(' '));
    EXPECT_FALSE(IsControlChar('~'));
}

TEST(ByteReaders, ReadEveryWidthAndOrder) {
    const uint8_t b[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    // Little-endian readers take the lowest byte first: 01 02 gives 0x0201.
    EXPECT_EQ(ReadU16LE(b), 0x0201);
    EXPECT_EQ(ReadU16BE(b), 0x0102);
    EXPECT_EQ(ReadU24BE(b), 0x010203u);
    EXPECT_EQ(ReadU32LE(b), 0x04030201u);
    EXPECT_EQ(ReadU32BE(b), 0x01020304u);
    EXPECT_EQ(ReadU64LE(b), 0x0807060504030201ull);
    EXPECT_EQ(ReadU64BE(b), 0x0102030405060708ull);
    const uint8_t one[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    EXPECT_DOUBLE_EQ(ReadFloat64BE(one), 1.0);
    const uint8_t half[4] = {0x3F, 0x00, 0, 0};
    EXPECT_FLOAT_EQ(ReadFloat32BE(half), 0.5f);
    // 16.16 fixed point: 0x0002 is the whole part and 0x8000 / 65536 = 0.5, giving 2.5.
    const uint8_t fixed[4] = {0x00, 0x02, 0x80, 0x00};
    EXPECT_DOUBLE_EQ(ReadFixed16BE(fixed), 2.5);
}

TEST(ByteReaders, HexText4CountsLettersOn) {
    // Four characters read as hex digits, lower and upper case alike: "00ff" is 255.
    EXPECT_EQ(HexText4("0055"), 85u);
    EXPECT_EQ(HexText4("00ff"), 255u);
    EXPECT_EQ(HexText4("00FF"), 255u);
    EXPECT_EQ(HexText4("000G"), 16u);       // G counts 16
    EXPECT_EQ(HexText4("000 "), 32u);       // other characters count their code
}

TEST(BitReaders, ShiftAndPeek) {
    EXPECT_EQ(TopBitsMask(0), 0);
    // TopBitsMask(n) sets the top n bits of a byte: 3 gives 1110 0000 = 0xE0.
    EXPECT_EQ(TopBitsMask(3), 0xE0);
    EXPECT_EQ(TopBitsMask(8), 0xFF);

    uint8_t b[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1};
    // The 8-byte buffer is moved 12 bits left in place with zeros coming in from the right: 0x12
    // 0x34 0x56 becomes 0x45 0x67 and the last byte is 0x00.
    EXPECT_EQ(ShiftBitsLeft(b, 8, 12), 0);
    const uint8_t want[8] = {0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10, 0x00};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], want[i]) << i;
    // A zero shift gives 1 and this one-byte shift gives 2, unlike the 0 of the shift above.
    EXPECT_EQ(ShiftBitsLeft(b, 8, 0), 1);
    EXPECT_EQ(ShiftBitsLeft(b, 1, 3), 2);

    const uint8_t p[4] = {0xAB, 0xCD, 0xEF, 0x12};
    // The peek readers take the top n bits from the first byte on, big-endian, with no cursor: the
    // top 12 bits of AB CD EF are 0xABC.
    EXPECT_EQ(PeekBits8(p, 4), 0xAu);
    EXPECT_EQ(PeekBits16(p, 12), 0xABCu);
    EXPECT_EQ(PeekBits32(p, 20), 0xABCDEu);
    EXPECT_EQ(PeekBits32(p, 24), 0xABCDEFu);
}

TEST(BitReaders, CursorReadsFieldsInOrderAndFailsOnZeroShift) {
    const uint8_t p[4] = {0xAB, 0xCD, 0xEF, 0x12};
    BitCursor bits(p, 4);
    // Each read continues where the last stopped: 4 bits give 0xA, the next 12 give 0xBCD, and the
    // next bit is the top bit of 0xEF, 1.
    EXPECT_EQ(bits.Read(4), 0xAu);
    EXPECT_EQ(bits.Read(12), 0xBCDu);
    EXPECT_EQ(bits.Read(1), 1u);
    EXPECT_FALSE(bits.failed());
    // A zero-bit read sets the failed flag, which the test checks afterwards.
    bits.Read(0);
    EXPECT_TRUE(bits.failed());
}

// The vector scan finds exactly the codes a byte-by-byte scan finds, at
// every alignment, near both ends of the block, among runs of zeros, and
// with a lowest next byte (slice codes passed, header codes found).
TEST(StartCodes, AgreeWithAPlainScan) {
    // A fixed seed gives the same blocks on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Next bytes below, at and above 0xB0, so the threshold test meets both sides of it.
    const uint8_t next_bytes[] = {0x00, 0x01, 0x02, 0xAF, 0xB0, 0xB3, 0xE0};
    for (int round = 0; round < 300; ++round) {
        const size_t n = rng() % 200;
        std::vector<uint8_t> b(n);
        for (auto& v : b)  // many 00 and 01, some header and packet codes
            v = rng() % 4 == 0 ? 0 : rng() % 8 == 0 ? next_bytes[rng() % 7] : static_cast<uint8_t>(rng() % 3);
        for (const uint8_t min_id : {0x00, 0xB0}) {
            auto code_at = [&](size_t i) {
                // With a nonzero min_id a code also needs its fourth byte inside the block, so a
                // 00 00 01 in the last three bytes does not count.
                return b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && (min_id == 0 || (i + 3 < n && b[i + 3] >= min_id));
            };
            auto first = [&](size_t from) {
                for (size_t i = from; i + 2 < n; ++i)
                    if (code_at(i)) return i;
                // n stands for "none found".
                return n;
            };
            auto last = [&](size_t before) {
                // The search runs strictly below `before`, capped at n − 3 so the three bytes fit;
                // i-- > 0 walks down to 0 inclusive.
                for (size_t i = std::min(before, n < 3 ? 0 : n - 3); i-- > 0;)
                    if (code_at(i)) return i;
                return n;
            };
            // from goes to n + 1, past the end, where the answer must be n.
            for (size_t from = 0; from <= n + 1; ++from)
                ASSERT_EQ(kvx::FindStartCode(b.data(), n, from, min_id), first(from))
                    << n << " from " << from << " min " << +min_id;
            for (size_t before = 0; before <= n + 1; ++before)
                ASSERT_EQ(kvx::FindLastStartCode(b.data(), n, before, min_id), n < 4 ? n : last(before))
                    << n << " before " << before << " min " << +min_id;
        }
    }
}

// The bulk unescaping gives what a byte-by-byte pass gives: emulation
// prevention bytes dropped, the unit cut at a start code or its zeros.
TEST(StartCodes, UnescapeAgreesWithAPlainPass) {
    auto plain = [](const std::vector<uint8_t>& b) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < b.size();) {
            if (i + 2 < b.size() && b[i] == 0 && b[i + 1] == 0) {
                // The unit ends before the two zeros of 00 00 00 or 00 00 01, so neither reaches
                // the output, and all later bytes are dropped too.
                if (b[i + 2] <= 1) break;
                // 00 00 03 keeps the two zeros and drops the 03.
                if (b[i + 2] == 3) {
                    out.insert(out.end(), {0, 0});
                    i += 3;
                    continue;
                }
            }
            out.push_back(b[i++]);
        }
        return out;
    };
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> b(rng() % 64);
        // Values 0 to 4 with extra zeros make 00 00 03 and start codes common.
        for (auto& v : b) v = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng() % 5);
        ASSERT_EQ(kvx::UnescapeNal(b.data(), b.size()), plain(b)) << round;
    }
}
