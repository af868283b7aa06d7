// SPDX-License-Identifier: MIT
// QuickTime movies and ISO base media files (MP4, M4A, 3GP/3G2), fragmented
// or not.  mp4.cpp walks the boxes and reads headers, timing and fragments;
// mp4_sample.cpp reads the sample descriptions, metadata and brand lines;
// mp4_reader.cpp holds the reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avc.h"
#include "buffer.h"
#include "fields.h"
#include "kvx.h"
#include "mediafile.h"
#include "mpeg/aac.h"
#include "mpeg4_visual.h"

namespace kvx {

struct MediaFile;

// The reads of the walk and the pass.  Top-level containers (moov, moof) are
// held in memory once read, within a budget, so that neither the walk nor the
// pass reads their bytes twice; box headers and the heads of small boxes
// outside them come through a small window.
class Mp4Reader {
public:
    static constexpr size_t kWindow = ReadWindow::kFirstBlock;  // bytes a read takes at most

    explicit Mp4Reader(MediaFile& f);
    uint64_t size() const;

    // Copies `n` (at most kWindow) bytes at `pos` into `dst`, zero-filled
    // where the file ends; returns the count the file holds.  A `windowed`
    // read outside the held blocks goes through the file layer's read window
    // (a block when it falls close after the last one, its own bytes past a
    // large box); any other read takes only its own bytes.
    size_t Read(uint64_t pos, uint8_t* dst, size_t n, bool windowed = false);
    // Keeps the bytes [pos, pos + n) for later reads while the budget lasts.
    void Hold(uint64_t pos, uint64_t n);
    // The bytes [pos, pos + n), at most `limit` of them: a view into a held
    // block, or read into `scratch`.  `got` is the count available.
    const uint8_t* Bytes(uint64_t pos, uint64_t n, size_t limit, ByteBlock& scratch, size_t& got);

private:
    struct Held {
        uint64_t pos;
        ByteBlock bytes;
    };
    const Held* Find(uint64_t pos, uint64_t n) const;

    MediaFile& f_;
    std::vector<Held> held_;
    mutable size_t last_ = 0;  // the block the last read found
    uint64_t held_total_ = 0;
    ReadWindow window_;
};

// The boxes the pass acts on, known by their place: the box type under a
// parent of a known kind (/moov/trak/mdia/minf/stbl/stsz is kStsz).
enum class Mp4Box : uint8_t {
    kOther, kFtyp, kMoov, kCmov, kMvhd, kTrak, kTkhd, kMdhd, kHdlr, kStts, kStsz, kStsd, kStco, kCo64,
    kMeta, kChpl, kMehd, kTrex, kTfhd, kTrun, kStsc, kChap, kElng,
    // Containers on the way to those boxes; the pass has nothing to do with them.
    kFile, kMdia, kMinf, kStbl, kUdta, kMvex, kMoof, kTraf, kTref
};

// One box found by the walk that the pass acts on.
struct AtomEntry {
    uint64_t position = 0;  // file offset of the header
    uint64_t length = 0;    // bytes of the box, header included, up to its parent's end
    Mp4Box kind = Mp4Box::kOther;
};

// The first `n` bytes of a box into `dst`, zero-filled: fields beyond the box
// read 0 (mp4_reader.cpp).  The pass takes the boxes in file order, so their
// heads come through the window.
void ReadBoxHead(Mp4Reader& r, const AtomEntry& e, uint8_t* dst, size_t n);

constexpr size_t kTableBlock = 1u << 20;  // bytes of a sample table read at a time

// Calls `each(bytes)` for each of the `count` records of `record` bytes
// that start `from` bytes into a box (as many as the box and the file hold),
// reading the table in blocks: a table of millions of samples is summed, not
// held.
template <typename Each>
void ForEachRecord(Mp4Reader& r, const AtomEntry& e, uint64_t from, uint64_t count, size_t record,
                   ByteBlock& scratch, Each&& each) {
    count = std::min<uint64_t>(count, e.length > from ? (e.length - from) / record : 0);
    const uint64_t per_block = kTableBlock / record;
    for (uint64_t done = 0; done < count;) {
        const uint64_t want = std::min(per_block, count - done);
        size_t got = 0;
        const uint8_t* b = r.Bytes(e.position + from + done * record, want * record, static_cast<size_t>(want * record),
                                   scratch, got);
        const uint64_t records = got / record;
        for (uint64_t i = 0; i < records; ++i) each(b + i * record);
        if (records < want) return;  // the file ends first
        done += records;
    }
}

constexpr int kMp4Tracks = 10;

struct Mp4Track {
    uint32_t id = 0;
    uint64_t bytes = 0;       // sample bytes: stsz, then fragments
    uint32_t frames = 0;
    double frame_rate = 0;
    uint32_t bitrate = 0;     // bit/s
    uint32_t media_scale = 0; // time units per second of the track's samples (mdhd)
    uint64_t media_duration = 0;  // mdhd, in media_scale units; 0 when unknown
    uint64_t sample_ticks = 0;    // the sample durations of the movie box (stts)
    uint64_t fragment_ticks = 0;  // the sample durations of its fragments
    std::string language;         // mdhd's ISO 639-2 code
    std::string extended_language;  // elng's BCP 47 tag
    std::string subtitle_fourcc;  // the first sample entry of a subtitle or caption track
};

struct Mp4Video {
    uint16_t width = 0, height = 0, depth = 0;  // depth: the entry's, or the HEVC/AV1/VP9 bit depth
    std::string fourcc;
    std::string codec;
    std::string scan;  // "Progressive"/"interlace" from an hvcC, av1C or vpcC; empty: the AVC rule
    StreamFields fields;  // the entry's figures, for the structured view
};

// How an AAC line is made once the track's bytes and duration are known.
enum class Mp4AacForm : uint8_t { kNone, kConfig, kPlain };

struct Mp4Audio {
    uint16_t channels = 0, sample_size = 0;
    uint32_t samplerate = 0;
    std::string fourcc;  // printable, or the eight hexadecimal digits of the four bytes
    std::string codec;
    std::string line;    // set when a decoder named the stream
    // AAC: the configuration and esds rates, and the line as the esds states it.
    Mp4AacForm aac_form = Mp4AacForm::kNone;
    AacConfig aac;
    std::string aac_line;
    StreamFields fields;  // the entry's figures, for the structured view
};

// What one esds box holds.
struct EsdsData {
    uint32_t max_bitrate = 0, avg_bitrate = 0;
    size_t asc_offset = 0;  // of the AudioSpecificConfig in the sample description bytes
    uint32_t asc_length = 0;
    uint32_t mpeg4_profile = 0;
    uint32_t object_type = 0;  // 107 MPEG audio, 169 DTS, else 0
    Mpeg4VolAspect vol;
    std::string etcaudio;      // "MP3", "DTS", or the Vorbis line
};

// Defaults of a track's fragment samples (trex).
struct Mp4TrackDefaults {
    uint32_t id = 0, duration = 0, size = 0;
};

// The parser's working record.
struct QtStruct {
    std::string brand;
    uint8_t missing = 3;  // bit 0: no moov, bit 1: no trak
    bool compressed = false;
    uint64_t moov_position = 0;
    uint32_t time_scale = 0;
    uint64_t duration = 0;        // of the movie header, in time_scale units; 0 when unknown
    uint64_t mehd_duration = 0;   // the whole fragmented movie (mehd), in time_scale units
    double playtime = 0;
    std::vector<uint64_t> start_offsets;  // distinct first chunk offsets, in file order (10 at most)

    int tkhd_count = 0;
    Mp4Track tracks[kMp4Tracks];
    int handler = -1;  // of the current track: 0 video, 1 audio, -2 other, -1 before any
    std::string track_types;  // 'v' or 'a' per track
    uint32_t video_ids[kMp4Tracks] = {}, audio_ids[kMp4Tracks] = {};
    int video_id_count = 0, audio_id_count = 0;
    int video_count = 0, audio_count = 0, other_count = 0;

    // Fragments.
    uint32_t moof_count = 0;
    bool walk_complete = false;  // the walk listed every box of the file
    bool fragments_cut = false;  // the fragments end well before the length mehd gives
    uint32_t walk_frames[22] = {};  // trun sample counts of track IDs 1-21, from the walk
    int64_t track_id_duration = -1;
    uint32_t traf_track = 0;
    uint32_t traf_duration = 0, traf_size = 0;  // the traf's default sample duration and size
    Mp4TrackDefaults defaults[kMp4Tracks];
    int defaults_count = 0;

    // Sample descriptions.
    Mp4Video video[kMp4Tracks];
    Mp4Audio audio[kMp4Tracks];
    EsdsData esds;
    std::string avcprofiles;  // profile@level of the last avcC
    AvcSpsInfo sps;
    SpsParseState sps_state;
    bool sps_parsed = false;
    uint32_t pasp_h = 0, pasp_v = 0;
    std::string meta_text;  // "MetaData", chapters
    std::vector<ChapterFields> chapters;  // from chpl, or the chapter track
    std::vector<uint32_t> chapter_track_ids;  // the tracks 'chap' references name
};

// Parser of FILETYPE_QUICKTIME, FILETYPE_3GPP2, FILETYPE_MPEG4 and
// FILETYPE_AAC files: 0, or 1 when the file cannot be opened.
int ParseQuickTime(FileInfo* fi);

// Sample descriptions and the texts around them (mp4_sample.cpp).
// An stsd box of the current track, for a video or audio handler.
void ReadSampleDescriptions(Mp4Reader& r, const AtomEntry& e, QtStruct& q);
// /moov/udta/meta: "MetaData", and the encoding tool into the writing application.
void ReadMetadata(Mp4Reader& r, const AtomEntry& e, QtStruct& q, FileInfo* fi);
// /moov/udta/chpl: the chapter count.
void ReadChapters(Mp4Reader& r, const AtomEntry& e, QtStruct& q);
// The AAC line of a sound track, with `measured` (bit/s of its samples over
// its length, 0 unknown) where the esds states no rate or one above what AAC
// can carry.
std::string AacTrackLine(const Mp4Audio& a, uint32_t measured);
// The chapters of a QuickTime chapter track, for the structured view, where
// no chpl box gave them (mp4_chapters.cpp).
void ReadChapterTrack(Mp4Reader& r, const std::vector<AtomEntry>& entries, QtStruct& q);
// The brand, metadata/chapter and SPS note lines.
void AddBrandLines(const QtStruct& q, FileInfo* fi);

}  // namespace kvx
