// SPDX-License-Identifier: MIT
// Ogg pages as the Ogg media and Ogg audio parsers read them: the page header
// and its segment table checked against the bytes held, the walk from page to
// page through the head of a file, and the search for the last page from the
// end of a file, which reads backwards only as far as it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "buffer.h"
#include "kvx.h"
#include "mediafile.h"

namespace kvx {

constexpr size_t kOggPageHeader = 27;           // "OggS" ... segment count
constexpr size_t kOggWindow = 1 << 20;          // head and tail windows: 1 MiB
constexpr uint64_t kOggNoGranule = ~uint64_t{0};  // no packet ends on the page

struct OggPage {
    uint64_t position = 0;  // offset of "OggS"
    uint8_t header_type = 0;
    uint64_t granule = 0;   // granule position (kOggNoGranule: none)
    uint32_t serial = 0;
    uint32_t sequence = 0;
    uint8_t segments = 0;
    uint8_t first_lacing = 0;  // length of the first segment
    uint64_t body = 0;      // offset of the first body byte
    uint64_t end = 0;       // offset after the body, as the segment table states it
};

// Reads the page header at `p` of `n` bytes: false unless "OggS" stands there
// and the 27-byte header and its segment table lie within the bytes.  The
// body may run past them (a page cut by the end of the bytes held).
bool ReadOggPage(const uint8_t* b, size_t n, size_t p, OggPage& page);

// The same on the head of a file (offsets in the file's head).
bool ReadOggPage(HeadBytes head, size_t p, OggPage& page);

// Moves `page` on to the page that follows it in the head: at the end of its
// body when a page header stands there, else at the next "OggS" after the
// page's start.  False (and `page` unchanged) when the head holds no further
// page header.
bool NextOggPage(HeadBytes head, OggPage& page);

// The first position in [from, end) of the head where a page header stands,
// read into `page`; -1 when there is none.
int64_t FindPageHeader(HeadBytes head, size_t from, size_t end, OggPage& page);

// The page body's end, within the bytes of the head (a cut page ends there).
size_t PageEndInHead(HeadBytes head, const OggPage& page);

// The first position at or after `from` (and below `end`) where `text`
// stands in the head, or -1; the head is read only as far as the search goes.
int64_t FindInHead(HeadBytes head, const char* text, size_t from, size_t end = SIZE_MAX);


// The LANGUAGE and TITLE entries of the comment packet that begins the
// second page of each stream (Vorbis and Ogg media "\x03vorbis", Theora,
// Opus) among the first pages of the head, as the file writes them ("jpn",
// "ja", "English"); empty texts where a packet states none.
struct OggStreamTags {
    uint32_t serial = 0;
    std::string language, title;
};
std::vector<OggStreamTags> OggCommentTags(HeadBytes head);
// The tags of the stream `serial`, or null.
const OggStreamTags* TagsOf(const std::vector<OggStreamTags>& streams, uint32_t serial);

// The last page of the window, searched backwards from its end, whose header
// lies whole in the window, whose granule position is set, and whose serial
// is `serial` unless `any_serial`.  `page` then holds file offsets.
bool FindLastOggPage(TailWindow& tail, bool any_serial, uint32_t serial, OggPage& page);

// Speex and Opus identification packets, and the audio lines the Ogg audio
// parser and the streams beside Ogg video share.  Bytes past `n` read as 0.
struct SpeexStreamHeader {
    std::string version;  // speex_version
    uint32_t rate = 0;
    int32_t mode = 0, channels = 0, bitrate = 0, vbr = 0;  // bitrate -1: not fixed
};
SpeexStreamHeader ReadSpeexHeader(const uint8_t* packet, size_t n);
// "Ogg Speex 16000Hz 1ch 27800bps Wide" at a fixed rate, else
// "Ogg Speex 8000Hz 1ch 8.528kbps ABR Narrow" with `average_bps`.
std::string SpeexLine(const SpeexStreamHeader& h, double average_bps);
// The Opus identification header after its "OpusHead" magic (Ogg), or the
// ISO file's 'dOps' box, which holds the same fields big-endian.  Bytes past
// `n` read as 0.
struct OpusHead {
    int channels = 0;
    uint16_t pre_skip = 0;
    uint32_t input_rate = 0;  // the encoder's input; Opus decodes at 48 kHz
};
OpusHead ReadOpusHead(const uint8_t* b, size_t n, bool big_endian);
// "Ogg Opus 44100Hz 2ch 86.797kbps": the input's rate, channels, kbit/s.
std::string OpusLine(uint32_t input_rate, int channels, double kbps);

// The number of zero bytes that end the file; the holes of a sparse file are
// passed without reading them, and zeros written as data are read back 16 MiB
// at most (the count then ends there).
uint64_t CountTailZeros(MediaFile& f);

// Ogg media files (code 16) and Ogg audio files (codes 109-112): 0, or 1
// when the file cannot be opened, memory cannot be had or a first read fails.
int ParseOgm(FileInfo* fi);
int ParseOggAudio(FileInfo* fi);

}  // namespace kvx
