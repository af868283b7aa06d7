// SPDX-License-Identifier: MIT
// Byte builders for the lossless and one-bit audio files, with the header
// fields as plain records whose defaults make a typical file, and a helper
// that analyses built bytes under a chosen file name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvx.h"

namespace kvxtest {

using ByteVector = std::vector<uint8_t>;

struct DsdiffFields {
    std::vector<std::string> ids = {"SLFT", "SRGT"};
    int channels = -1;  // -1: the number of identifiers
    uint32_t rate = 2822400;
    uint64_t sound = 8192;
    uint32_t dst_frames = 0;  // not 0: DST-compressed sound of that many frames at 75 a second
    size_t trailing = 0;      // bytes of a tag chunk after the sound data
};
ByteVector Dsdiff(const DsdiffFields& f);

struct DsfFields {
    uint32_t channel_type = 2, channels = 2, rate = 2822400, bits = 1;
    uint64_t sound = 8192;  // per channel: whole blocks of 4,096 bytes
    uint64_t samples = 0;   // per channel; 0: every bit of `sound`
    bool metadata = false;  // an ID3v2 tag at the end, named by the header
    uint32_t tag_size = 64;  // its bytes (a cover picture makes it large)
};
ByteVector Dsf(const DsfFields& f);

struct WsdFields {
    uint8_t version = 0x11;
    uint32_t rate = 2822400;
    uint8_t channels = 2;
    uint32_t mask = 0x44000000;  // bits 1 and 5 from the top: Lf, Rf
    uint32_t sound = 8192;
};
ByteVector Wsd(const WsdFields& f);

struct MonkeyFields {
    int version = 3990;
    int level = 2000;
    int flags = 0;  // old header: bit 0 8-bit, bit 3 24-bit
    uint32_t blocks_per_frame = 73728, final_blocks = 1000, frames = 3;
    int bits = 16, channels = 2;
    uint32_t rate = 44100;
    bool riff = true;        // the stored wave header
    uint32_t riff_size = 0;  // 0: that of the samples
    size_t audio = 2000;     // bytes of frame data
};
ByteVector Monkey(const MonkeyFields& f);

struct TtaFields {
    char kind = '1';
    int channels = 2, bits = 16;
    uint32_t rate = 44100, samples = 44100;
    size_t audio = 20000;
};
ByteVector Tta(const TtaFields& f);

struct MusepackFields {
    uint8_t version = 0x17;
    uint32_t frames = 100;
    uint32_t flags = 0;  // bit 31 intensity, bit 30 mid/side, bits 16-17 rate
    uint32_t last_frame = 576;
    size_t audio = 20000;
};
ByteVector Musepack(const MusepackFields& f);

struct OptimFrogFields {
    uint32_t header_size = 15;
    uint8_t sample_type = 2;  // 16 bits
    uint8_t channels = 1;     // stored as count - 1
    uint32_t rate = 44100;
    uint8_t method = 2 << 3 | 1;  // high, 2x
    bool wave = true;             // a stored wave header with a data chunk
    uint32_t data_size = 176400;
    size_t audio = 30000;
};
ByteVector OptimFrog(const OptimFrogFields& f);

// A FLAC stream information block and metadata blocks.
struct FlacStreamInfo {
    uint32_t rate = 44100;
    int channels = 2, bits = 16;
    uint64_t samples = 132300;
};
ByteVector FlacStreamInfoData(const FlacStreamInfo& s);
ByteVector FlacBlock(int type, const ByteVector& data, bool last = false);
ByteVector VorbisComment(const std::vector<std::string>& comments);
ByteVector FlacCuesheet(int tracks);
// "fLaC", the blocks, and some frame bytes.
ByteVector Flac(const std::vector<ByteVector>& blocks, size_t audio = 20000);

struct TakFields {
    int frame_type = 3;
    uint64_t samples = 132300;
    uint32_t rate = 44100;
    bool stereo = true;
    int bits_code = 1;  // 16 bits
    bool stream_info = true;
    bool wave = true, riff = true, data = true;
    int channels = 2, block = 4, bits = 16;
    uint32_t wave_rate = 44100, data_size = 529200;
    bool encoder = true;
    uint8_t version[3] = {0, 3, 2};  // 2.3.0
    int preset = 2;
    size_t audio = 30000;
};
ByteVector Tak(const TakFields& f);

struct WavPackFields {
    uint32_t flags = 0;  // bit 3: hybrid (lossy)
    int format_tag = 1, channels = 2, block = 4, bits = 16;
    uint32_t rate = 44100, data_size = 529200;
    bool riff = true, data = true;
    ByteVector stored = {};  // a DSDIFF or DSF header stored instead of the wave header
    bool md5 = false;   // a last block whose first sub-block is an MD5 checksum
    size_t audio = 30000;
    // No source header stored (as ffmpeg writes the format): the block's own
    // flags (rate index, bytes per sample, mono...) and sample count tell
    // everything, with these sub-blocks before the audio.
    bool unstored = false;
    uint32_t total_samples = 44100;
    uint8_t total_samples_high = 0;
    ByteVector channel_info = {};  // ID_CHANNEL_INFO data
    ByteVector sample_rate = {};   // ID_SAMPLE_RATE data
};
ByteVector WavPack(const WavPackFields& f);

struct MsfFields {
    uint32_t codec = 3, channels = 2, data_size = 0, rate = 48000;
    uint32_t loop_start = 0xFFFFFFFF;
    size_t sound = 1600000;
    ByteVector first_bytes = {};  // at the start of the sound
};
ByteVector Msf(const MsfFields& f);

// A RIFF WAVE header of 44 bytes.
ByteVector WaveHeader(int format_tag, int channels, uint32_t rate, int block, int bits, uint32_t data_size);
// An APEv2 tag with a header and no items (the header stands right before the footer).
ByteVector EmptyApeTag();

// The full report of the bytes analysed as `name`.
std::string ReportOf(const ByteVector& data, const std::string& name);

}  // namespace kvxtest
