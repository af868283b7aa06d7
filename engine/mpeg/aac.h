// SPDX-License-Identifier: MIT
// AAC: the AudioSpecificConfig held by containers, ADTS frame headers, and
// their audio lines; also the Vorbis identification-header line that several
// containers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fields.h"

namespace kvx {

struct AacConfig {
    uint32_t length = 0;  // AudioSpecificConfig bytes (caller)
    uint8_t object_type = 0;
    uint8_t frequency_index = 0;
    uint8_t channel_config = 0;
    uint32_t sync_extension = 0;  // 0x2B7 announces the SBR extension
    uint8_t extension_object_type = 0;
    uint8_t sbr = 0;
    uint8_t extension_frequency_index = 0;
    uint32_t ps_sync = 0;
    uint8_t ps = 0;
    uint8_t pseudo_ps = 0;          // set by the text: the container doubles a mono config
    uint32_t container_channels = 0;  // caller, 0 unknown
    uint32_t container_rate = 0;      // caller
    uint32_t max_bitrate = 0;         // caller, bit/s
    uint32_t average_bitrate = 0;     // caller, bit/s
    uint32_t bits = 0;                // caller
    uint32_t frame_size = 0;          // caller, average bytes per frame
    bool no_bitrate = false;          // caller: the rate is not known; the line ends after the bits
};

struct AdtsHeader {
    int version = 0;  // 1 MPEG-2, 0 MPEG-4
    int profile = 0;
    int samplerate = 0;
    int channel_config = 0;
    int frame_length = 0;  // bytes
    int bitrate = 0;       // bit/s
    int form = 0;          // text form 0-3, chosen by the caller
};

// Decodes `c.length` bytes of an AudioSpecificConfig.
void GetAACConfig(const uint8_t* bytes, AacConfig& c);
// What a configuration amounts to, with the container's values as a
// cross-check: the name ("AAC LC", "AAC HE+SBR", "AAC LC+(PS)"...), the
// output rate and the channel count.  May set pseudo_ps.
struct AacConfigFacts {
    std::string name;
    int rate = 0;
    int channels = 0;
};
AacConfigFacts DescribeAacConfig(AacConfig& c);
// "[AAC LC] 44100Hz stereo(L,R) 16Bit 128.000kbps"; may set pseudo_ps and
// average_bitrate.
std::string AacConfigText(AacConfig& c);
std::string AacObjectTypeText(int object_type);
int AacSampleRate(int frequency_index);  // -1 for an index without a rate
std::string AacChannelText(int channel_config);

// The bytes of the ADTS frame whose header (at least 7 bytes) is at `b`: 0
// when there is no ADTS sync (12 bits and layer 0), the sampling index has
// no rate, or the length cannot hold the header.
int AdtsFrameBytes(const uint8_t* b);
// Decodes 6 ADTS header bytes: 0, or -1 when the sampling index has no rate.
int ParseAdtsHeader(const uint8_t* b, AdtsHeader& h);
std::string AdtsText(const AdtsHeader& h);

// The configuration's or the ADTS header's figures as stream fields ("aac").
void AacFields(AacConfig& c, StreamFields& f);
void AdtsFields(const AdtsHeader& h, StreamFields& f);
// Offset of the first ADTS sync after an MPEG audio PES header in the first
// 176 bytes of a transport packet's payload, or -1.
int FindAdtsInPes(const uint8_t* payload);

// The Vorbis identification header from its channel byte on (at least 17
// bytes): "OggVorbis 44100Hz [QB Stereo] 128.000kbps"; the bit rate in
// bit/s goes to `bitrate`.
std::string VorbisText(const uint8_t* header, int32_t* bitrate);

}  // namespace kvx
