// SPDX-License-Identifier: MIT
// DivX and XviD build detection in MPEG-4 Visual stream data: the encoders'
// user-data strings in the first mebibyte, their names from the codec table,
// the final codec name (with "(BVOP)" for packed B-frames) and the VOL aspect.
// AVI and OGM video run it on the stream data of their files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mpeg4_visual.h"

namespace kvx {

struct MediaFile;

// One detection; the caller sets `start` and `fourcc`.
struct DivXDetail {
    uint64_t start = 0;          // file offset where the search begins
    uint32_t search_length = 0;  // bytes searched
    uint32_t divx_pos = 0;       // offset in the search buffer of the last "DivX" seen
    uint32_t xvid_pos = 0;       // offset of the last "XviD" seen
    uint32_t divx_result = 0;    // code of each build's lookup (0 found, 1 not listed, 2 no table)
    uint32_t xvid_result = 0;
    std::string divx_build;      // "DivX503b1393"
    std::string xvid_build;      // "XviD0067"
    std::string fourcc;          // the stream's four-character code
    std::string divx_text;       // table name of divx_build, or its not-found form
    std::string xvid_text;       // table name of xvid_build, or its not-found form
    std::string codecname;       // the name DivXDetailChange chose
    uint8_t divxfound = 0;
    uint8_t xvidfound = 0;
    Mpeg4VolAspect vol;          // the aspect of the last VOL in the searched bytes
};

// "DX50", "XVID", or any code beginning with "DIV" (exact case).
bool IsDivXFourcc(const std::string& fourcc);

// Searches at most 1 MiB from `start` for the build strings and the VOL
// aspect.  -1 when no string was found, 1 for one, 3 for two.
int FindDivXBinaries(MediaFile& f, DivXDetail& d);

// Searches `length` bytes of stream data for the build strings, stopping after
// the second one seen (a later string of a kind replaces the earlier), and
// cuts them out.  The number seen, 0-2.
int SearchDivXBuilds(const uint8_t* buffer, size_t length, DivXDetail& d);

// Cuts the build strings out of the searched bytes at divx_pos and xvid_pos.
void BuildDivXBinaries(const uint8_t* buffer, size_t length, DivXDetail& d);

// Chooses `codecname` from the looked-up names and the fourcc: the build of
// the fourcc's own kind (XviD for "XVID", DivX for the others) unless only
// the other kind's build is listed in the table; a build the table does not
// name gives its not-found form.  Empty when no build was found.
void DivXDetailChange(DivXDetail& d);

// Looks the found builds up in "[DIVX,XVID]", runs DivXDetailChange and, when
// it chose a name, replaces `codec_text` (the fourcc's table name) with it.
void NameDivXStream(DivXDetail& d, std::string& codec_text);

// Appends one space (when `codec_text` is not empty) and the aspect text.
void AppendDivXAspect(const DivXDetail& d, std::string& codec_text);

}  // namespace kvx
