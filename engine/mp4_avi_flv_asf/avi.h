// SPDX-License-Identifier: MIT
// RIFF AVI files (OpenDML extensions and DivX Media included): the chunk
// walk over the first 2 MiB, the main, stream and format headers, the
// interleave of the first chunks, and the audio streams checked against
// their own chunks.  The parser's working record is shared by avi.cpp (walk
// and video report) and avi_audio.cpp (audio streams).
#pragma once

#include <cstdint>
#include <string>

#include "divx.h"
#include "kvx.h"

namespace kvx {

struct MediaFile;

// One recorded chunk header of the walk (for a list type, the type itself).
struct RiffChainEntry {
    uint64_t position = 0;  // offset of the id
    char id[5] = {};
    uint32_t size = 0;      // the 32-bit value after the id
    uint32_t ordinal = 0;
};

constexpr int kAviAudioStreams = 10;

struct AviAudioStream {
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t samplerate = 0;
    uint32_t avg_bytes = 0;  // average bytes per second
    uint16_t bits = 0;
    std::string codec_text;
    std::string base_line;
    std::string detail_text;     // from the stream's chunks
    std::string match_text;      // MPEG line whose frame rate equals the header's
    bool mp3_detail = false;     // detail_text is an MPEG stream taken as constant rate
    int32_t detail_bitrate = 0;  // kbit/s of that first frame
};

// The chunk streams of the audio chunks, in order of first appearance.
struct AviAudioSlot {
    int32_t number = 0;  // the two digits of the chunk id as a number
    uint64_t start = 0, length = 0;          // first counted chunk's payload
    uint64_t second_start = 0, second_length = 0;
    uint64_t walked_bytes = 0;  // payload of all the stream's chunks the walk listed
};

struct AviStruct {
    int version = 1;  // 2 once an "odml" list is seen
    int32_t avix_count = 0;
    uint64_t first_extension = UINT64_MAX;  // offset of the first extension RIFF counted
    uint64_t totalmovi = 0;
    uint32_t microsec_per_frame = 0, main_flags = 0;
    uint32_t width = 0, height = 0;
    std::string fcc_handler;  // of the last video stream header
    uint32_t scale = 0, rate = 0, length = 0;
    uint16_t bit_count = 0;
    std::string compression;  // biCompression of the last video format
    std::string stream_type;  // fccType of the last stream header
    int32_t stream_number = 0;
    int audiocnt = 0;
    AviAudioStream audio[kAviAudioStreams];
    int slot_count = 0;
    AviAudioSlot slots[kAviAudioStreams];
    int32_t video_run = 0, audio_chunks = 0, il_switches = 0, il_max = 0;
    uint64_t walked_video_chunks = 0;  // video chunks the walk listed: the time its audio bytes cover
    std::string creator, creator1;
    bool info_seen = false, dxsb_seen = false;
    bool divx_searched = false;
    double playtime = 0;
    DivXDetail detail;
};

// Parser of FILETYPE_AVI files: 0, or 1 when the file cannot be opened.
int ParseAvi(FileInfo* fi);

// Audio side of the parser (avi_audio.cpp).
// An "strf" of an audio stream: the WAVEFORMATEX fields and codec text from
// the first bytes of its data (zero-filled to 16 bytes at least), `size`
// of them the chunk's; a WAVE_FORMAT_EXTENSIBLE record whose SubFormat is a
// format tag's reads as that tag.
void ReadAviAudioFormat(const uint8_t* data, uint32_t size, AviStruct& a);
// An audio chunk ("##wb") whose first data byte is `first_byte`: counts it in
// the interleave and records it for its stream.  False when the entry pass
// must end (the fifth switch between video and audio).
bool CountAviAudioChunk(const RiffChainEntry& e, uint8_t first_byte, AviStruct& a);
// The audio lines, each stream checked against its first chunks.  Returns
// the kbit/s of all audio streams together, for the video bit rate; a stream
// whose header states no average rate (VBR MP3 as ffmpeg writes it) counts
// with the rate of its chunks the walk listed.
double ReportAviAudio(MediaFile& f, AviStruct& a, FileInfo* fi);

}  // namespace kvx
