// SPDX-License-Identifier: MIT
// MPEG-1/2 program streams, Video CD files and MPEG video elementary streams:
// a block from the start and one from the end of the file give the container
// label, the video line, the audio streams, the writing application, field
// order, audio delay and three play-time estimates.
#pragma once

#include <cstdint>
#include <string>

#include "buffer.h"
#include "fields.h"
#include "kvx.h"
#include "mpeg_video.h"

namespace kvx {

// What the head and tail blocks tell; positions are file offsets, -1 when absent.
struct mpeg_info {
    int64_t pack1 = -1, pack2 = -1;
    int64_t gop1 = -1, gop2 = -1;
    int64_t sequence = -1;
    int64_t display_extension = -1;
    int64_t sequence_extension = -1;
    int64_t user_data = -1;
    uint64_t tail_start = 0;
    int colour_description = 0;
    int profile = 0, level = 0;
    int progressive = 0;
    double scrplaytime = 0, gopplaytime = 0, rateplaytime = 0;
    int display_width = 0, display_height = 0;
    MpegSequenceHeader header;
    int version = 0;
    int top_field_first = 2;  // 1, 0, or 2 unknown
    uint32_t video_pts = 0, audio_pts = 0;
    bool have_video_pts = false, have_audio_pts = false;
    std::string writing_app_text;
};

// The audio streams found in the head block, by stream number.
struct MpegAudioTable {
    std::string lines[KVX_STREAM_LINES];
    int samplerates[KVX_STREAM_LINES] = {};
    StreamFields fields[KVX_STREAM_LINES];  // each line's figures, for the structured view
};

// Finds the items of the head block (first positions) and of the tail block
// (last pack and GOP headers).
void mpeg_header_collect(ByteView head, ByteView tail, mpeg_info& info);
// Decodes the audio streams of the head block.
void m_partofaudio(ByteView head, MpegAudioTable& table);
// Writing application, field order and the time stamps of the audio delay.
void mpeg_etc(ByteView head, bool mpeg_audio_first, mpeg_info& info);
// "delay -12ms" and its optional notations; "" without both time stamps.
std::string MpegDelayText(const mpeg_info& info, uint32_t options, int samplerate);

// Parser of codes 13, 14, 17 and 27: 0, or an error 1-5 (open, head buffer,
// head read, tail buffer, tail read).
int ParseMpegProgramStream(FileInfo* fi);

}  // namespace kvx
