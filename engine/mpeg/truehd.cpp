// SPDX-License-Identifier: MIT
// Dolby TrueHD major sync and its audio line.
#include "truehd.h"

#include "record.h"

namespace kvx {
namespace {

// Channels of each bit of a channel assignment, from bit 0 up: L/R, C, LFE,
// Ls/Rs, Lvh/Rvh, Lc/Rc, Lrs/Rrs, Cs, Ts, Lsd/Rsd, Lw/Rw, Cvh, LFE2.
constexpr int kWeights[13] = {2, 1, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1, 1};

}  // namespace

int TrueHDchannels(uint32_t assignment) {
    int channels = 0;
    for (int bit = 0; bit < 13; ++bit)
        if (assignment >> bit & 1) channels += kWeights[bit];
    return channels;
}

int TrueHdLfeChannels(uint32_t assignment) {
    return static_cast<int>((assignment >> 2 & 1) + (assignment >> 12 & 1));  // LFE and LFE2
}

std::string TrueHdChannelText(int channels, int lfe) {
    if (channels < 1 || channels > 20 || lfe < 0 || lfe >= channels) return "";
    if (lfe == 0) return Sprintf("%dch", channels);
    return Sprintf("%d.%dch", channels - lfe, lfe);
}

int ParseTrueHdMajorSync(const uint8_t* b, size_t n, TrueHdInfo& info) {
    size_t s = 0;
    while (s < 24 && !(s + 16 <= n && b[s] == 0xF8 && b[s + 1] == 0x72 && b[s + 2] == 0x6F)) ++s;
    if (s == 24) return -1;
    if (b[s + 3] != 0xBA) return -2;  // 0xBB: MLP
    const int index = b[s + 4] >> 4;
    info.samplerate = index == 15 ? 0 : ((index & 8) ? 44100 : 48000) << (index & 7);
    // The 8-channel presentation when the stream has one, else the 6-channel one.
    const uint32_t six = (b[s + 5] & 0x0F) << 1 | b[s + 6] >> 7;
    const uint32_t eight = (b[s + 6] & 0x1F) << 8 | b[s + 7];
    const uint32_t assignment = eight != 0 ? eight : six;
    info.channels = TrueHDchannels(assignment);
    info.lfe = TrueHdLfeChannels(assignment);
    info.variable_rate = b[s + 14] >> 7;
    const uint32_t peak = (b[s + 14] & 0x7F) << 8 | b[s + 15];
    info.peak_bitrate = static_cast<uint32_t>((uint64_t{peak} * static_cast<uint32_t>(info.samplerate) + 8) / 16);
    info.channel_text = TrueHdChannelText(info.channels, info.lfe);
    return 0;
}

std::string TrueHdLine(const TrueHdInfo& info) {
    return Sprintf("Dolby_TrueHD %dHz [%s %s] %.3fkbps", info.samplerate, info.channel_text.c_str(),
                   info.variable_rate == 1 ? "VBR" : "CBR", info.peak_bitrate / 1000.0);
}

void TrueHdFields(const TrueHdInfo& info, StreamFields& f) {
    f.codec = "truehd";
    if (info.samplerate > 0) f.sample_rate = info.samplerate;
    if (info.channels > 0) f.channels = info.channels;
}

}  // namespace kvx
