// SPDX-License-Identifier: MIT
// Sizes of the metadata tags around audio data: ID3v2 at the start; ID3v1,
// Lyrics3 v2 and the APEv2 footer at the end.  Contents are not decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mediafile.h"

namespace kvx {

struct TagSizes {
    int32_t id3v2 = 0;     // all ID3v2 tags from the start, headers included
    int32_t ape = 0;       // 32 when "APETAG" stands before the footer found
    int32_t id3v1 = 0;     // 128 when an ID3v1 tag ends the file
    int32_t apetagex = 0;  // 32 for an APEv2 footer before ID3v1 / Lyrics3
    int32_t lyrics3 = 0;   // Lyrics3 v2 size with its size field and marker
    int32_t other = 0;     // set by the MPEG audio file parser
};

// Size of one ID3v2 tag (syncsafe size + 10) from its 10-byte header; 0 when
// the header does not start with "ID3".
uint32_t Id3v2TagSize(const uint8_t* header);

// Total size of the ID3v2 tags that follow each other from the start of `buf`.
uint64_t gettagsize_id3v2(const uint8_t* buf, size_t len);

// Measures the tags of an open file: 0, or 2 when the file's last bytes cannot be read.
int osd_gettagsize(MediaFile& f, TagSizes& tags);

// The note of an audio stream file on what surrounds its frames:
// "ID3v2(%dByte)" ("+" after it when zero bytes follow the tags), "ID3v1",
// "ape", "apetag", "LYRICS3(%dByte)" and "他のtag(%dByte)" for the bytes
// before the first frame, joined by ","; empty when there is none.
std::string TagNoteText(const TagSizes& tags, bool zeros_after_id3v2);

}  // namespace kvx
