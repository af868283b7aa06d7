// SPDX-License-Identifier: MIT
// DSDIFF, DSF and WSD files: format version, sampling rate, channel text, the
// one-bit rate and the play time (from the sample count or the sound data's
// size; from the container's size only when neither is stated).
#include "dsd.h"

#include <algorithm>
#include <cstring>

#include "makeformat.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

struct ChannelName {
    const char* name;
    int weight;  // 10 for a full channel, 1 for LFE
};

// "%dch" or, when an LFE makes the weights end in 1, "%.1fch"; then the
// names in brackets.
std::string ChannelText(int weights, const std::string& names) {
    std::string count = weights % 10 == 1 ? Sprintf("%.1fch", weights * 0.1) : Sprintf("%dch", weights / 10);
    return count + "(" + names + ")";
}

ChannelName DsdiffChannel(const uint8_t* id) {
    static const struct {
        const char id[5];
        ChannelName channel;
    } kIds[] = {{"SLFT", {"L", 10}}, {"SRGT", {"R", 10}}, {"MLFT", {"L", 10}}, {"MRGT", {"R", 10}},
                {"LS  ", {"SL", 10}}, {"RS  ", {"SR", 10}}, {"C   ", {"C", 10}},  {"LFE ", {"LFE", 1}}};
    for (const auto& k : kIds)
        if (std::memcmp(k.id, id, 4) == 0) return k.channel;
    return {nullptr, 10};
}

// The one-bit rate in kbit/s and the play time of `bytes` of sound.
void DsdRates(uint64_t bytes, uint32_t rate, uint32_t channels, double& kbps, double& playtime) {
    kbps = static_cast<double>(rate) * channels * 0.001;
    playtime = Quotient(Quotient(static_cast<double>(bytes) * 8, rate), channels);
}

void ReadWsdHeader(FileInfo* fi, const HeadBytes& d) {
    const uint8_t version = d.U8(8);
    const uint64_t size = uint64_t{d.U32BE(16)} * 100000000 + d.U32BE(12);
    const uint32_t rate = d.U32BE(36);
    const uint32_t channels = d.U8(44);
    double kbps, playtime;
    DsdRates(size, rate, channels, kbps, playtime);
    SetText(fi->audio_line[0], Sprintf("WSD[%d.%d] %uHz %s %.3fkbps 1Bit", version >> 4, version & 15, rate,
                                       WsdChannelText(d.U32BE(48)).c_str(), Figure(kbps))
                                   .c_str());
    fi->playtime = playtime;
}

}  // namespace

std::string DsdiffChannelText(const uint8_t* ids, int count) {
    int weights = 0;
    std::string names;
    for (int i = 0; i < count; ++i) {
        const uint8_t* id = ids + 4 * i;
        ChannelName c = DsdiffChannel(id);
        std::string name;
        if (c.name != nullptr) {
            name = c.name;
        } else {
            // An identifier without a name of its own shows itself.
            for (int k = 0; k < 4; ++k) name += IsControlChar(static_cast<char>(id[k])) ? '?' : static_cast<char>(id[k]);
            name.erase(name.find_last_not_of(' ') + 1);
        }
        weights += c.weight;
        if (i > 0) names += '+';
        names += name;
    }
    return ChannelText(weights, names);
}

std::string DsfChannelTypeText(uint32_t channel_type) {
    static const char* const kTexts[] = {"",
                                         "mono",
                                         "stereo",
                                         "3 channels",
                                         "QUAD(L+R+BL+BR)",
                                         "4 channel(L+R+C+LFE)",
                                         "5 channel(L+R+C+BL+BR)",
                                         "5.1 channel(L+R+C+LFE+BL+BR)"};
    const uint32_t type = channel_type & 0xFF;
    return type < sizeof kTexts / sizeof kTexts[0] ? kTexts[type] : "";
}

std::string WsdChannelText(uint32_t mask) {
    static const char* const kNames[32] = {"",   "Lf", "LfM", "Cf", "RfM", "Rf", "Reserved", "LFE", "", "", "",
                                           "",   "",   "",    "",   "",    "",   "",         "",    "", "", "",
                                           "",   "",   "",    "Lr", "LrM", "Cr", "RrM",      "Rr",  "", ""};
    int weights = 0;
    std::string names;
    bool first = true;
    for (int k = 0; k < 32; ++k) {
        if (!(mask >> (31 - k) & 1)) continue;
        weights += k == 7 ? 1 : 10;
        if (!first) names += '+';
        names += kNames[k];
        first = false;
    }
    return ChannelText(weights, names);
}

void ReadDsdiffHeader(FileInfo* fi, const HeadBytes& d) {
    uint64_t total = 0;
    size_t form = 0;
    if (d.TextAt(0, "FRM8")) {
        total = d.U64BE(4) + 12;
        form = 12;
    }
    std::string version;
    uint32_t rate = 0;
    int channels = 0;
    std::string channel_text;
    uint64_t sound_bytes = 0;                   // the "DSD " sound data chunk
    uint32_t dst_frames = 0, dst_frame_rate = 0;  // DST-compressed sound: its frame count and rate
    if (d.TextAt(form, "DSD ")) {
        bool property_level = false;
        // Each chunk: identifier, 64-bit size, data.
        for (size_t pos = form + 4; d.Has(pos, 12);) {
            const uint8_t* id = d.At(pos);
            const uint64_t size = d.U64BE(pos + 4);
            const size_t data = pos + 12;
            auto is = [id](const char* name) { return std::memcmp(id, name, 4) == 0; };
            if (!property_level) {
                if (is("FVER") && d.Has(data, 4)) {
                    const uint8_t* v = d.At(data);
                    version = Sprintf("%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
                } else if (is("PROP")) {
                    property_level = true;
                    pos = data + 4;  // past the property type "SND "
                    continue;
                }
            } else if (is("FS  ")) {
                rate = d.U32BE(data);
            } else if (is("CHNL")) {
                channels = d.U16BE(data);
                // The identifiers that both the chunk and the bytes read hold.
                size_t held = std::min<uint64_t>(channels, size >= 2 ? (size - 2) / 4 : 0);
                held = std::min(held, d.limit() > data + 2 ? (d.limit() - data - 2) / 4 : 0);
                if (!d.Has(data + 2, 4 * held)) held = 0;
                channel_text = DsdiffChannelText(held > 0 ? d.At(data + 2) : nullptr, static_cast<int>(held));
            } else if (is("DSD ")) {
                sound_bytes = size;
                break;  // the sound data
            } else if (is("DST ")) {
                if (d.TextAt(data, "FRTE")) {  // its first chunk: frame count and frames per second
                    dst_frames = d.U32BE(data + 12);
                    dst_frame_rate = d.U16BE(data + 16);
                }
                break;
            }
            if (size > d.limit() - data) break;  // the next header lies beyond the bytes read
            pos = data + static_cast<size_t>(size);
        }
    }
    double kbps, playtime;
    DsdRates(sound_bytes != 0 ? sound_bytes : total, rate, static_cast<uint32_t>(channels), kbps, playtime);
    if (dst_frames != 0 && dst_frame_rate != 0) playtime = static_cast<double>(dst_frames) / dst_frame_rate;
    SetText(fi->audio_line[0], Sprintf("DSDIFF[%s] %uHz %s %.3fkbps 1Bit", version.c_str(), rate, channel_text.c_str(),
                                       Figure(kbps))
                                   .c_str());
    fi->playtime = playtime;
}

void ReadDsfHeader(FileInfo* fi, const HeadBytes& d) {
    const uint64_t total = d.U64LE(12);
    const uint64_t metadata = d.U64LE(20);
    std::string version, channel_text;
    uint32_t channels = 0, rate = 0, bits = 0;
    uint64_t samples = 0;  // per channel
    uint64_t sound_bytes = 0;
    if (d.TextAt(28, "fmt ")) {
        version = Sprintf("version %u", d.U32LE(40));
        channel_text = DsfChannelTypeText(d.U32LE(48));
        channels = d.U32LE(52);
        rate = d.U32LE(56);
        bits = d.U32LE(60);
        samples = d.U64LE(64);
        // The data chunk follows the fmt chunk; its size counts its 12-byte header.
        const uint64_t fmt_size = d.U64LE(32);
        if (fmt_size < d.limit() && d.TextAt(28 + static_cast<size_t>(fmt_size), "data")) {
            const uint64_t size = d.U64LE(28 + static_cast<size_t>(fmt_size) + 4);
            sound_bytes = size > 12 ? size - 12 : 0;
        }
    }
    double kbps, playtime;
    DsdRates(sound_bytes != 0 ? sound_bytes : total, rate, channels, kbps, playtime);
    // The sample count is exact; the data chunk pads each channel's last block.
    if (samples != 0 && rate != 0) playtime = static_cast<double>(samples) / rate;
    SetText(fi->audio_line[0], Sprintf("DSF[%s] %uHz %s %.3fkbps %uBit", version.c_str(), rate, channel_text.c_str(),
                                       Figure(kbps), bits)
                                   .c_str());
    fi->playtime = playtime;
    if (metadata != 0) AddExtraLine(fi, "ID3V2");
}

int ParseDsdFile(FileInfo* fi) {
    AudioFile a;
    if (OpenAudioFile(fi, a) != 0) return 1;
    const HeadBytes data(a.head);
    switch (fi->filetype) {
    case FILETYPE_DSDIFF: ReadDsdiffHeader(fi, data); break;
    case FILETYPE_DSF: ReadDsfHeader(fi, data); break;
    case FILETYPE_WSD: ReadWsdHeader(fi, data); break;
    default: Trace("dsd: code %d is not one-bit audio", fi->filetype); break;
    }
    fi->audio_count = 1;
    return 0;
}

}  // namespace kvx
