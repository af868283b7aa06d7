// SPDX-License-Identifier: MIT
// Renaming with details: the bracketed details tag cut out of the list's
// video and audio texts by the field layout of each file kind, the name it
// gives, and the trim that takes the last bracketed group out of a name.
#pragma once

#include <QString>

#include "filelist.h"

namespace kelvara {

// The detail options by their "[rename]" bit.
enum RenameBit {
    kVideoKind = 0,     // cbox_v_category
    kFourcc = 1,        // cbox_v_fourcc
    kPlayTime = 2,      // cbox_playtime
    kAudioMode = 3,     // cbox_a_mode
    kSamplingRate = 4,  // cbox_a_samplingrate
    kAudioKind = 5,     // cbox_a_category
    kAspect = 6,        // cbox_aspect
    kAudioBitRate = 7,  // cbox_a_bitrate
    kVideoBitRate = 8,  // cbox_v_bitrate
    kCodec = 9,         // cbox_v_codec
    kFrameCount = 10,   // cbox_framecount
    kFrameRate = 11,    // cbox_framerate
    kFrameSize = 12,    // cbox_framesize
};

// Field k of a video or audio text (blanks inside brackets do not separate):
// "!" for k >= 1 when the text has fewer than k separating blanks or the
// k-th one is its last character.
QString DetailField(const QString& text, int k);

// The details tag of a listed file: "[...]", or "[]" when there are none.
QString DetailsTag(const FileEntry& entry, const bool (&options)[13]);

// The name the file takes with its details, or "" when there is nothing to
// do (no details, or the name would not change).
QString NameWithDetails(const FileEntry& entry, const bool (&options)[13]);

// The name without its last bracketed group (nested groups go whole), or ""
// when it has none.
QString TrimmedName(const QString& name);

}  // namespace kelvara
