// SPDX-License-Identifier: MIT
// Format detection: the FILETYPE code of a file from its content alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kvx.h"
#include "mediafile.h"

namespace kvx {

// The first bytes of a file (up to 5 MiB from a start offset), read on demand:
// most files are decided by their first few bytes, so detection reads more
// only when a search walks on.  Bytes at or past n() read as zero.
class DetectBuffer {
public:
    static constexpr size_t kLimit = 5 * 1024 * 1024;
    static constexpr size_t kPad = 64 * 1024;

    // Bytes of `f` from `start`.  ok() is false when no memory could be had.
    DetectBuffer(MediaFile& f, uint64_t start);
    // Bytes held in memory (tests).
    DetectBuffer(const uint8_t* data, size_t n);
    ~DetectBuffer();
    DetectBuffer(const DetectBuffer&) = delete;
    DetectBuffer& operator=(const DetectBuffer&) = delete;

    bool ok() const { return storage_ != nullptr; }
    size_t n() const { return n_; }
    uint8_t at(uint64_t i) {
        if (i < loaded_) return storage_[i];
        return SlowAt(i);
    }
    // Bytes [i, i + len) with len <= kPad and i <= kLimit, loaded.
    const uint8_t* span(size_t i, size_t len);
    // Loads the first bytes; false when nothing can be read.
    bool Prime();
    // Every byte [0, n()) loaded, followed by zeros up to n() + kPad; null
    // when no memory was had.  For the searches that may walk all of it.
    const uint8_t* All();
    // The first `byte` at or after `from` and before `limit` (at most n()),
    // or -1: the buffer is loaded only as far as the search goes.
    int64_t Find(size_t from, size_t limit, uint8_t byte);
    // Whether a 0x00 byte occurs among the first `limit` bytes.
    bool HasZero(size_t limit);
    // Starts over from another offset of the file (after ID3v2 tags).
    void Restart(uint64_t start);

    struct Free {
        void operator()(uint8_t* p) const;
    };

private:
    void Load(size_t end);
    uint8_t SlowAt(uint64_t i);

    // The buffer: each thread keeps one for its detections (allocating and
    // releasing 5 MiB for every file costs more than the reads themselves);
    // it is zero again whenever no detection holds it.
    std::unique_ptr<uint8_t, Free> owned_;
    uint8_t* storage_ = nullptr;
    bool* in_use_ = nullptr;
    MediaFile* file_ = nullptr;
    uint64_t start_ = 0;
    size_t loaded_ = 0;
    size_t n_ = 0;
};

// The searches, on bytes from `start` of the buffer.
int64_t MpegAudioCheck(DetectBuffer& b, size_t start, bool only_offset0);  // offset or -1
int64_t MpegTsCheck(DetectBuffer& b, int* packet_size);                    // offset or -1
int64_t MpegSequenceCheck(DetectBuffer& b, size_t start);                  // offset or -1
int64_t Ac3Check(DetectBuffer& b, size_t start);                           // offset or -1
// ADTS or LOAS frames following each other, within the first 5,120 bytes
// from `start` (only at `start` when asked): offset or -1.
int64_t AacStreamCheck(DetectBuffer& b, size_t start, bool only_offset0);

// Whether the 12 bytes at `p` start an ISO/QuickTime file: a box type the
// box check knows at bytes 4-7.
bool IsBoxStart(const uint8_t* p);

// GetFileFormat's work on a record: filesize, filetype and the format lines.
// Returns the detection status: 0 matched, -1 to -6 refused or failed.
int DetectInto(FileInfo* fi);

}  // namespace kvx
