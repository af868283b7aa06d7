// What the parsers of the lossless and one-bit audio files share: the head of
// the file read on demand, the common open-measure-read sequence, and the tag
// summary line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "buffer.h"
#include "kvx.h"
#include "mediafile.h"
#include "tags.h"

namespace kvx {

// The bytes of a file from a start offset, up to a cap (1 MiB).  The parsers
// look at a few header bytes or walk a short chain of blocks, so the bytes
// are read as they are asked for, in growing blocks: the result is the same
// as reading the whole capped range at once, without reading what is never
// looked at.
class FileHead {
public:
    static constexpr size_t kCap = 1 << 20;

    // Makes the first bytes at `start` available: 0, or 1 when the memory
    // cannot be had or nothing can be read there.
    int Load(MediaFile& f, uint64_t start, size_t cap = kCap);

    // True when the bytes [offset, offset + len) lie inside the range; reads
    // them first when needed.
    bool Has(size_t offset, size_t len);
    // Bytes the whole range holds (the file's remaining bytes, at most the cap).
    size_t limit() const { return limit_; }
    const uint8_t* At(size_t offset) const { return bytes_.data() + offset; }

private:
    MediaFile* file_ = nullptr;
    uint64_t start_ = 0;
    size_t limit_ = 0;
    size_t loaded_ = 0;
    ByteBlock bytes_;
};

// A window on a FileHead that starts `base` bytes into it: the offsets of a
// header stored inside another format's data.
class HeadBytes {
public:
    HeadBytes(FileHead& head, size_t base = 0) : head_(&head), base_(base) {}
    bool Has(size_t offset, size_t len) const {
        return offset <= limit() && head_->Has(base_ + offset, len);
    }
    size_t limit() const { return head_->limit() > base_ ? head_->limit() - base_ : 0; }
    const uint8_t* At(size_t offset) const { return head_->At(base_ + offset); }
    // Byte readers that give 0 for bytes outside the range.
    uint8_t U8(size_t offset) const { return Has(offset, 1) ? *At(offset) : 0; }
    uint16_t U16LE(size_t offset) const;
    uint16_t U16BE(size_t offset) const;
    uint32_t U32LE(size_t offset) const;
    uint32_t U32BE(size_t offset) const;
    uint64_t U64LE(size_t offset) const;
    uint64_t U64BE(size_t offset) const;
    // True when `text` stands at `offset`.
    bool TextAt(size_t offset, const char* text) const;
    // The first start position below `end` where `text` stands, or -1.
    int64_t Find(const char* text, size_t from, size_t end) const;

private:
    FileHead* head_;
    size_t base_;
};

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

// a / b, and 0 when b is 0: derived values of headers that hold zeros.
inline double Quotient(double a, double b) { return b != 0 ? a / b : 0; }

}  // namespace kvx
