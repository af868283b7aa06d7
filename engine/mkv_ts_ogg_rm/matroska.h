// SPDX-License-Identifier: MIT
// Matroska and WebM files: the walk over the first mebibyte, the track
// entries, the first Cluster's blocks and content encodings, and the report.
// The parser's working record is shared by matroska.cpp (walk, Info,
// Chapters, assembly), matroska_tracks.cpp, matroska_blocks.cpp,
// matroska_video.cpp and matroska_audio.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ebml.h"
#include "fields.h"
#include "kvx.h"

namespace kvx {

struct MediaFile;

// Element IDs.
enum : uint32_t {
    kMkvEbml = 0x1A45DFA3,
    kMkvSegment = 0x18538067,
    kMkvSeekHead = 0x114D9B74,
    kMkvInfo = 0x1549A966,
    kMkvTracks = 0x1654AE6B,
    kMkvChapters = 0x1043A770,
    kMkvCluster = 0x1F43B675,
    kMkvVoid = 0xEC,
    kMkvCrc32 = 0xBF,
};

constexpr size_t kMkvHeadBytes = 1 << 20;  // the parser reads the first mebibyte only
constexpr int kMkvSlots = 10;              // video and audio tracks kept per kind
constexpr int kMkvEntries = 64;            // track entries whose types are listed

// A track's ContentEncodings: -1 none, -2 present without a compression
// algorithm, else ContentCompAlgo (0 zlib, 1 bzlib, 2 lzo1x, 3 header stripping).
struct MkvCompression {
    int32_t compalgo = -1;
    uint64_t settings_pos = 0;  // ContentCompSettings data in the head
    uint32_t strip = 0;         // its bytes (header stripping: removed from every frame)
};

// What video and audio slots share.
struct MkvTrack {
    int entry = 0;  // 1-based index of its track entry
    uint32_t track_number = 0;
    uint64_t first_frame_pos = 0;  // 0: no frame found; at or past the head's end: found past it
    uint64_t first_frame_end = 0;  // end of that block's data within the head
    std::vector<uint8_t> far_frame;  // the start of a first frame found past the head
    std::string codecidname;       // at most 79 characters
    uint64_t codec_private_pos = 0;   // CodecPrivate data; 0 none
    uint32_t codec_private_length = 0;
    uint64_t contentencodings_pos = 0;  // ContentEncodings element; 0 none
    MkvCompression compression;
    bool simple_block = false;          // the first frame came from a SimpleBlock
};

struct MkvVideoTrack : MkvTrack {
    uint32_t default_duration = 0;  // ns
    double fps = 0;  // from DefaultDuration, else from the time stamps of the blocks read
    uint32_t pixel_width = 0, pixel_height = 0, display_width = 0, display_height = 0;
    std::vector<int64_t> block_times;  // time stamps of the blocks read, when there is no DefaultDuration
};

struct MkvAudioTrack : MkvTrack {
    uint32_t sampling_frequency = 0;
    uint16_t channels = 1;  // the format's default when the track states none
    uint16_t bit_depth = 0;
    // The blocks read (AAC tracks): frame bytes, and the time stamps of the
    // first and the last block with the bytes of that last one.
    uint64_t block_bytes = 0, last_block_bytes = 0;
    int64_t first_time = 0, last_time = 0;
    uint32_t blocks = 0;
};

// What each track entry states beyond its codec: its naming, flags and
// colour, for the structured view.
struct MkvEntry {
    uint32_t number = 0;
    std::string codec;
    std::string language = "eng";  // Matroska's default when the entry states none
    bool language_stated = false;
    std::string language_bcp47, name;
    bool is_default = true, is_forced = false;  // the format's defaults
    ColourFields colour;
    std::optional<int> max_cll, max_fall;
    MasteringDisplay mastering{};
    bool has_mastering = false;
    uint32_t addition_type = 0;     // BlockAddIDType of the entry's BlockAdditionMapping
    std::string dolby_vision;       // from its 'dvcC' or 'dvvC' record
};

struct MkvState {
    ByteView head;  // the bytes read

    // Walk.
    uint32_t context = 0;         // ID of the top-level element being walked
    uint32_t element_passed = 0;  // bit 1 Info handled, bit 2 second Tracks walk handled
    int track_pass = 0;

    // Info and Chapters.
    int32_t chapter_count = 0;
    int32_t chapter_minus_count = 0;
    uint32_t timecodescale = 0;
    double playtime = 0;
    std::string wapp;

    // Track entries: types in entry order (first walk), then the entry being read.
    uint32_t entry_types[kMkvEntries] = {};
    int entry_count = 0;
    int track_entry_index = 0;  // 1-based
    uint32_t entry_type = 0;    // type of the entry being read, from the first walk
    int entry_slot = -1;        // its video or audio slot; -1 none
    int video_count = 0, audio_count = 0;
    int vobsub_count = 0, ssa_count = 0, ass_count = 0, utf8_count = 0;
    std::string subtitle_languages;  // at most 127 characters
    uint64_t subtitle_contentencodings_pos = 0;
    MkvCompression subtitle_compression;
    MkvVideoTrack video[kMkvSlots];
    MkvAudioTrack audio[kMkvSlots];
    MkvEntry entries[kMkvEntries];  // by entry index - 1
    std::vector<ChapterFields> chapters;  // top-level atoms that are not hidden
    bool chapter_open = false;    // the last chapter noted is the atom being read
    bool chapter_hidden = false;  // that atom is hidden

    // Blocks.
    uint64_t first_cluster = 0;
    uint64_t walk_end = 0;  // where the first-frame walk stopped at the end of the head; 0: it did not
    int video_block_checked_count = 0;
    int audio_block_checked_count = 0;
};

// Parser of FILETYPE_MATROSKA files: 0, or 1 when the file cannot be opened,
// the buffer cannot be had or nothing can be read.
int ParseMatroska(FileInfo* fi);

// Track entries (matroska_tracks.cpp): the handler of every element of the
// Tracks walks, at depth `level` (Tracks itself is 0).
void OnTrackElement(MkvState& s, const EbmlElement& e, int level);

// Blocks (matroska_blocks.cpp).
struct BlockProperty {
    uint32_t track = 0;
    uint32_t timecode = 0;
    uint32_t lacing = 0;      // 0 none, 1 Xiph, 2 fixed-size, 3 EBML
    uint32_t count = 0;       // frames when laced, else 0
    uint32_t datasize = 0;    // frame data bytes
    uint32_t lacingbyte = 0;  // lacing header bytes with the count byte
    uint32_t data_pos = 0;    // first frame byte, from the element's first byte
};
// Reads a Block or SimpleBlock; false when its header does not lie within
// the element and the head.
bool GetBlockGroupProperty(ByteView head, const EbmlElement& block, BlockProperty& p);
// First frames of every track in the first Cluster, the MPEG audio start fix
// and the ContentEncodings of every track.
void ParseClusterAndEncodings(MkvState& s);
// The blocks of every Cluster in the bytes read: the frame rate of video
// tracks without a DefaultDuration, and what the bit rate of AAC tracks is
// measured from.
void MeasureBlocks(MkvState& s);
// Bit/s of the blocks of an audio track read, from the first block's time
// stamp to the last one's (whose bytes lie beyond that span); 0 when the
// blocks span no time.
double MeasuredBitRate(const MkvAudioTrack& a, uint32_t scale);
// "[ContentEncodings(video:…)(Audio:…)(字幕:…)]"; empty when video slot 0,
// audio slot 0 and the subtitles have no ContentEncodings.
std::string ContentEncodingInfo(const MkvState& s);
// The first `n` bytes of a track's first frame as they were before header
// stripping or zlib compression, zero-filled past what the head holds.
std::vector<uint8_t> FrameStart(const MkvState& s, const MkvTrack& t, size_t n);

// Past the head (matroska_far.cpp): the first frames of the audio tracks
// whose first block lies beyond it, from where the head's walk stopped
// through the following Clusters, their blocks' bodies passed over and the
// walk bounded; and the play time of a file without a Duration (a live
// recording) from the block time stamps of its last Cluster.
void ReadFirstFramesPastHead(MediaFile& f, MkvState& s);
double LastClusterSpan(MediaFile& f, const MkvState& s);

// The entry's naming, flags and colour into a stream's fields.
void ApplyMkvEntry(const MkvState& s, int entry, StreamFields& f);

// Reports (matroska_video.cpp, matroska_audio.cpp).
void ReportMkvVideo(const MkvState& s, FileInfo* fi);
void ReportMkvAudio(const MkvState& s, FileInfo* fi);

}  // namespace kvx
