// SPDX-License-Identifier: MIT
// What the parsers of the lossless and one-bit audio files share: the common
// open-measure-read sequence and the tag summary line.
#pragma once

#include <string>

#include "kvx.h"
#include "makeformat.h"
#include "mediafile.h"
#include "tags.h"

namespace kvx {

// The open file of an audio file with its tag sizes and the head of its
// audio.
struct AudioFile {
    MediaFile file;
    TagSizes tags;
    FileHead head;
    ~AudioFile() { CloseMediaFile(file); }
};

// Opens the record's file (writing its size) and loads its head: 0, or 1
// when the file cannot be opened, the memory cannot be had or nothing can be
// read.  OpenTaggedAudio first measures the tags and loads the head behind
// the ID3v2 tags.
int OpenAudioFile(FileInfo* fi, AudioFile& a);
int OpenTaggedAudio(FileInfo* fi, AudioFile& a);

// "ID3v2(%dByte)", "APETAG" (an APE tag header before the footer) and
// "ID3v1", joined with ",".
std::string TagSummary(const TagSizes& tags);
// Appends the summary as an extra line when it is not empty.
void AddTagSummary(FileInfo* fi, const std::string& summary);

}  // namespace kvx
