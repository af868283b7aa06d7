// SPDX-License-Identifier: MIT
// LOAS frames and the LATM StreamMuxConfig, read up to the first
// AudioSpecificConfig, and the LATM audio line.
#include "latm.h"

#include <algorithm>

#include "bitreader.h"
#include "record.h"

namespace kvx {
namespace {

constexpr size_t kLoasHeader = 3;  // sync (11 bits) and audioMuxLengthBytes (13 bits)

bool LoasSyncAt(const uint8_t* b, size_t n, size_t k) { return k + 1 < n && b[k] == 0x56 && (b[k + 1] & 0xE0) == 0xE0; }

// LatmGetValue(): 2 bits of byte count less one, then the bytes.
uint32_t LatmValue(BitReader& bits) {
    const int bytes = static_cast<int>(bits.U(2)) + 1;
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | bits.U(8);
    return value;
}

// The StreamMuxConfig after useSameStreamMux, up to the first layer's
// AudioSpecificConfig, which goes through the AAC decoder.
bool ReadStreamMuxConfig(BitReader& bits, LatmConfig& c) {
    const uint32_t mux_version = bits.U(1);  // audioMuxVersion
    if (mux_version == 1 && bits.Flag()) return false;  // audioMuxVersionA: a later syntax
    if (mux_version == 1) LatmValue(bits);              // taraBufferFullness
    bits.Skip(1 + 6 + 4 + 3);  // allStreamsSameTimeFraming, numSubFrames, numProgram, numLayer
    uint32_t length = 0;
    if (mux_version == 1) length = LatmValue(bits);     // ascLen, in bits
    if (bits.Over()) return false;
    // The configuration starts at any bit: copy it out byte-aligned.
    uint8_t asc[16] = {};
    for (uint8_t& byte : asc) byte = static_cast<uint8_t>(bits.U(8));
    if (mux_version == 1) {
        if (length == 0) return false;
        c.aac.length = (std::min<uint32_t>(length, 8 * sizeof asc) + 7) / 8;
    } else {
        // Without a length the sync extension is read when it is there: the
        // frameLengthType that would follow a plain configuration is never 2,
        // the first bits of the extension's sync word.
        c.aac.length = 7;
    }
    GetAACConfig(asc, c.aac);
    return true;
}

}  // namespace

int LoasFrameBytes(const uint8_t* b) {
    if (b[0] != 0x56 || (b[1] & 0xE0) != 0xE0) return 0;
    return static_cast<int>(kLoasHeader) + ((b[1] & 0x1F) << 8 | b[2]);
}

int FindLatmConfig(const uint8_t* b, size_t n, LatmConfig& config) {
    size_t k = 0;
    while (k < n && !LoasSyncAt(b, n, k)) ++k;
    while (k + kLoasHeader < n && LoasSyncAt(b, n, k)) {
        const size_t frame = kLoasHeader + ((b[k + 1] & 0x1F) << 8 | b[k + 2]);
        BitReader bits(b + k + kLoasHeader, std::min(frame, n - k) - kLoasHeader);
        if (!bits.Flag()) {  // useSameStreamMux 0: the configuration follows
            LatmConfig c;
            if (!ReadStreamMuxConfig(bits, c) || c.aac.object_type == 0 || AacSampleRate(c.aac.frequency_index) <= 0)
                return 1;
            c.frame_bytes = static_cast<uint32_t>(frame);
            config = c;
            return 0;
        }
        k += frame;
    }
    return 1;
}

std::string LatmText(LatmConfig& c) {
    const int core_rate = AacSampleRate(c.aac.frequency_index);
    c.aac.container_rate = static_cast<uint32_t>(c.aac.sbr ? 2 * core_rate : core_rate);
    const AacConfigFacts facts = DescribeAacConfig(c.aac);
    // A frame holds 1,024 samples at the core rate.
    const double kbps = c.frame_bytes * 8.0 * core_rate / 1024 / 1000;
    return Sprintf("[LATM %s] %dHz %s %.3fkbps %uByte", facts.name.c_str(), facts.rate,
                   AacChannelText(facts.channels).c_str(), kbps, c.frame_bytes);
}

}  // namespace kvx
