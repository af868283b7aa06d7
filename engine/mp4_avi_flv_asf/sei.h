// SPDX-License-Identifier: MIT
// AVC and HEVC supplemental enhancement information: the messages that tell
// of HDR (mastering display, content light level, HDR10+ dynamic metadata)
// and closed captions carried in the video.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fields.h"

namespace kvx {

struct SeiFields {
    std::optional<MasteringDisplay> mastering;
    std::optional<int> max_cll, max_fall;
    bool hdr10plus = false;  // ST 2094-40 dynamic metadata
    bool captions = false;   // ATSC A/53 caption data (CEA-608/708)
};

// Reads the messages of one SEI NAL unit's payload: `data` starts after the
// NAL header (one byte in AVC, two in HEVC) and is still escaped.
void ReadSeiNal(const uint8_t* data, size_t length, SeiFields& sei);

// The SEI messages of one sample of an AVC or HEVC stream stored as NAL
// units each after a `length_size`-byte length (MP4, Matroska), up to the
// first picture's slice; a unit cut by the end of the bytes is read as far
// as it goes.
void ReadSampleSei(const uint8_t* b, size_t n, int length_size, bool hevc, SeiFields& sei);

// What `from` states that `into` does not, added to `into` (the flags
// joined): messages of a later source filling an earlier one's gaps.
void AddUnstated(const SeiFields& from, SeiFields& into);

// The messages' figures into a video stream's fields.
void ApplySei(const SeiFields& sei, StreamFields& f);

}  // namespace kvx
