// SPDX-License-Identifier: MIT
// Dolby TrueHD major sync: sampling rate, channel count with its LFE, peak
// bit rate and rate kind, and the audio line that every container writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fields.h"

namespace kvx {

struct TrueHdInfo {
    int32_t channels = 0;  // LFE included
    int32_t lfe = 0;       // LFE channels among them
    std::string channel_text;
    int32_t samplerate = 0;
    uint32_t peak_bitrate = 0;  // bit/s
    int32_t variable_rate = 0;
};

// Searches the major sync in the first 24 of `n` bytes: 0 and `info` filled,
// -1 when there is none, -2 when it is an MLP sync (not TrueHD).
int ParseTrueHdMajorSync(const uint8_t* b, size_t n, TrueHdInfo& info);

// Channels of a channel assignment (speaker pairs count two), and the LFE
// channels among them.
int TrueHDchannels(uint32_t assignment);
int TrueHdLfeChannels(uint32_t assignment);

// "2ch", "5ch", "5.1ch", "7.1ch": the full-range channels, then the LFE
// count after a dot when there is one; empty for no channel or more than 20.
std::string TrueHdChannelText(int channels, int lfe);

// "Dolby_TrueHD 48000Hz [5.1ch VBR] 4608.000kbps".
std::string TrueHdLine(const TrueHdInfo& info);

// The major sync's figures as stream fields (codec "truehd").
void TrueHdFields(const TrueHdInfo& info, StreamFields& f);

}  // namespace kvx
