// SPDX-License-Identifier: MIT
// Stable lower-case codec ids of the structured view ("h264", "aac" ...),
// from what each container names a codec by.  "" for a name without an id.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvx {

const char* CodecIdOfMatroska(std::string_view codec_id);   // "V_MPEG4/ISO/AVC"
const char* CodecIdOfFourcc(std::string_view fourcc);       // AVI handlers, ISO sample entries
const char* CodecIdOfWaveFormat(uint16_t format_tag);       // WAVEFORMATEX tags
// Integer PCM named by its depth: little-endian ("pcm_u8", "pcm_s16le",
// "pcm_s24le", "pcm_s32le") or big-endian ("pcm_s8" ... "pcm_s32be"); "" for
// other depths.
const char* PcmCodecId(int bits, bool big_endian);

}  // namespace kvx
