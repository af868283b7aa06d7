// SPDX-License-Identifier: MIT
// Flash video (FLV) files: the tags of the first MiB, the onMetaData script
// object, the first audio and video tags, and, when the metadata states no
// duration, the play time from the time stamps of every tag header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mpeg/aac.h"

#include "fields.h"
#include "kvx.h"

namespace kvx {

struct MediaFile;

// The parser's working record.
struct FLVFormat {
    uint8_t tag_type = 0;
    uint32_t DataSizeInFLVTAG = 0;
    bool first_taken = false;
    uint32_t first_timestamp = 0;
    bool metadata_found = false;

    // onMetaData: the members the report uses
    double duration = 0;
    int32_t width = 0, height = 0;
    double videodatarate = 0, framerate = 0;
    double audiodatarate = 0;
    int32_t audiosamplerate = 0, audiosamplesize = 0;
    uint8_t stereo = 0;
    int32_t audiocodecid = 0;
    std::string encoder;

    // The first video tag: codec text, and the picture size and frame rate
    // its headers give, used where the metadata gives none (the frame rate
    // only from an SPS that states a fixed one).
    std::string video_codec;
    StreamFields video_fields;  // the first video tag's codec figures
    int32_t coded_width = 0, coded_height = 0;
    double coded_framerate = 0;
    // The video tags that hold frames, and the first and last of their time
    // stamps (ms).
    int32_t video_frames = 0;
    uint32_t first_frame_time = 0, last_frame_time = 0;
    // The first audio tag: its flags byte, and the line a decoder made of it.
    bool audio_seen = false;
    uint8_t audio_flags = 0;
    std::string audio_line;
    // AAC: its configuration, whose line waits for the rate measured over
    // the audio tags when the metadata states none; the bytes of the audio
    // frames in the tags read, and the time stamps of the first and last.
    bool aac = false;
    AacConfig aac_config;
    uint64_t audio_bytes = 0, last_audio_bytes = 0;
    int32_t audio_frames = 0;
    uint32_t first_audio_time = 0, last_audio_time = 0;

    uint32_t avparser = 3;  // bit 1: the first video tag is still to be parsed, bit 2: the first audio tag
    int32_t video_tags = 0, audio_tags = 0, script_tags = 0;
};

// Parser of FILETYPE_FLV files: 0, or 1 when the file cannot be opened, no
// read buffer can be had or nothing could be read.
int ParseFlashVideo(FileInfo* fi);

// Pieces of the parser, exposed for their tests.
// An onMetaData script tag's data into the record's metadata fields.
void ReadFlvScript(const uint8_t* data, size_t size, FLVFormat& flv);
// The size of a VP6 key frame (at `frame`, `n` bytes), less the crop of the
// adjustment byte; false for an inter frame or too few bytes.
bool Vp6FrameSize(const uint8_t* frame, size_t n, uint8_t adjustment, int32_t& width, int32_t& height);
// The time stamps of every tag header from `data_offset` on (those inside
// `head` are taken from it, the others read through a block window that
// skips the data of large tags): last minus first, in seconds.
double FlvTagTimeSpan(MediaFile& f, uint64_t data_offset, const uint8_t* head, size_t head_size);

}  // namespace kvx
