// SPDX-License-Identifier: MIT
// The shared open sequence of the tagged audio file parsers, and their tag
// summary line.
#include "audio_head.h"

#include "makeformat.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

int OpenAudio(FileInfo* fi, AudioFile& a, bool tagged) {
    if (OpenRecordFile(fi, a.file) != 0) return 1;
    // Measuring comes first because the ID3v2 size it writes is the offset the head is loaded
    // from, so the head starts at the audio and not at the tag.
    if (tagged) osd_gettagsize(a.file, a.tags);
    if (a.head.Load(a.file, static_cast<uint64_t>(a.tags.id3v2)) != 0) {
        Trace("nothing to read behind %d bytes of ID3v2 tags", a.tags.id3v2);
        return 1;
    }
    return 0;
}

}  // namespace

int OpenAudioFile(FileInfo* fi, AudioFile& a) { return OpenAudio(fi, a, false); }
int OpenTaggedAudio(FileInfo* fi, AudioFile& a) { return OpenAudio(fi, a, true); }

std::string TagSummary(const TagSizes& tags) {
    std::string text;
    // Only a positive ID3v2 size shows, while the other two show on any nonzero value; an ID3v2
    // size of 1024 with an ID3v1 tag gives "ID3v2(1024Byte),ID3v1".
    if (tags.id3v2 > 0) text = Sprintf("ID3v2(%dByte)", tags.id3v2);
    if (tags.ape != 0) AppendText(text, "APETAG", kJoinComma);
    if (tags.id3v1 != 0) AppendText(text, "ID3v1", kJoinComma);
    return text;
}

void AddTagSummary(FileInfo* fi, const std::string& summary) {
    // A file without tags gets no blank extra line.
    if (!summary.empty()) AddExtraLine(fi, summary.c_str());
}

}  // namespace kvx
