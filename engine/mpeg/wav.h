// SPDX-License-Identifier: MIT
// RIFF WAVE files: the chunk walk, the format header (plain, extended,
// WAVE_FORMAT_EXTENSIBLE), DTS and MPEG audio inside the data chunk, and
// Broadcast Wave and lossyWAV files.
#pragma once

#include <cstdint>
#include <string>

#include "kvx.h"

namespace kvx {

// RIFF chunks walked at most by the RIFF audio files (WAV, RMP3): real files
// hold a handful; a file of millions of empty chunks would otherwise cost a
// read each.
constexpr int kRiffChunkMax = 4096;

struct WavInfo {
    uint32_t riff_size = 0;
    uint32_t data_size = 0;
    uint32_t data_position = 0;
    uint32_t fmt_size = 0;
    uint8_t status = 0;        // 0 RIFF WAVE, 255 not
    std::string chunk_chain;   // "[fmt ][LIST(INFOTAG)]+[data]" (at most 63 characters)
    std::string info_text;     // first 256 bytes of the first "bext" or "fact" chunk
    std::string note;          // set when the walk stopped at 2 GB
    uint8_t flags = 0;         // bit 0: format extension read; bit 1: stopped at 2 GB
    uint16_t format_tag = 0, channels = 0;
    uint32_t samplerate = 0, byte_rate = 0;
    uint16_t block_align = 0, bits = 0;
    uint16_t valid_bits = 0;
    uint32_t channel_mask = 0, subformat_code = 0;
    uint16_t extensible_tag = 0;  // WAVE_FORMAT_EXTENSIBLE: the format tag its sub-format GUID opens with
    std::string speaker_text;
    std::string guid_text;
};

// "00000001-0000-0010-8000-00AA00389B71" from 16 GUID bytes.
std::string GuidText(const uint8_t* guid);
// Names of the set bits of a channel mask joined with "+", bit 0 first.
std::string SpeakerMaskText(uint32_t mask);
// The first n default speaker names joined with "+".
std::string DefaultSpeakerText(int channels);

struct MediaFile;

// Walks the chunks of an open file.
void ReadWavChunks(MediaFile& f, WavInfo& w);

// Parser of RIFF WAVE files.
int ParseWavFile(FileInfo* fi);

}  // namespace kvx
