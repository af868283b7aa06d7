// The head of an audio file read on demand, the shared open sequence of the
// tagged audio file parsers, and their tag summary line.
#include "audio_head.h"

#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "makeformat.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr size_t kFirstRead = 16 * 1024;

}  // namespace

int FileHead::Load(MediaFile& f, uint64_t start, size_t cap) {
    file_ = &f;
    start_ = start;
    limit_ = start < f.size ? static_cast<size_t>(std::min<uint64_t>(cap, f.size - start)) : 0;
    loaded_ = 0;
    if (!TryResize(bytes_, limit_)) return 1;
    if (limit_ == 0 || !Has(0, 1)) return 1;
    return 0;
}

bool FileHead::Has(size_t offset, size_t len) {
    if (offset > limit_ || len > limit_ - offset) return false;
    const size_t end = offset + len;
    if (end <= loaded_) return true;
    // Grow in doubling blocks, so that a walk over many small blocks makes
    // few reads.
    const size_t want = std::min(limit_, std::max({end, loaded_ * 2, kFirstRead}));
    SeekMediaFile(*file_, static_cast<int64_t>(start_ + loaded_), kSeekBegin);
    const uint32_t got = ReadMediaFile(*file_, bytes_.data() + loaded_, static_cast<uint32_t>(want - loaded_));
    loaded_ += got;
    // A file that ends early (it shrank, or a read failed) ends the range.
    if (loaded_ < want) limit_ = loaded_;
    return end <= loaded_;
}

uint16_t HeadBytes::U16LE(size_t o) const { return Has(o, 2) ? ReadU16LE(At(o)) : 0; }
uint16_t HeadBytes::U16BE(size_t o) const { return Has(o, 2) ? ReadU16BE(At(o)) : 0; }
uint32_t HeadBytes::U32LE(size_t o) const { return Has(o, 4) ? ReadU32LE(At(o)) : 0; }
uint32_t HeadBytes::U32BE(size_t o) const { return Has(o, 4) ? ReadU32BE(At(o)) : 0; }
uint64_t HeadBytes::U64LE(size_t o) const { return Has(o, 8) ? ReadU64LE(At(o)) : 0; }
uint64_t HeadBytes::U64BE(size_t o) const { return Has(o, 8) ? ReadU64BE(At(o)) : 0; }

bool HeadBytes::TextAt(size_t offset, const char* text) const {
    const size_t len = std::strlen(text);
    return Has(offset, len) && std::memcmp(At(offset), text, len) == 0;
}

int64_t HeadBytes::Find(const char* text, size_t from, size_t end) const {
    const size_t len = std::strlen(text);
    end = std::min(end, limit());
    if (from >= end) return -1;
    // Every start position below `end`, with its whole text inside the range.
    size_t span = std::min(end - from + len - 1, limit() - from);
    if (!Has(from, span)) span = limit() > from ? std::min(span, limit() - from) : 0;  // the file ended early
    if (span < len || !Has(from, span)) return -1;
    const void* hit = memmem(At(from), span, text, len);
    return hit != nullptr ? static_cast<int64_t>(static_cast<const uint8_t*>(hit) - At(0)) : -1;
}

namespace {

int OpenAudio(FileInfo* fi, AudioFile& a, bool tagged) {
    if (OpenRecordFile(fi, a.file) != 0) return 1;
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
    if (tags.id3v2 > 0) text = Sprintf("ID3v2(%dByte)", tags.id3v2);
    if (tags.ape != 0) AppendText(text, "APETAG", kJoinComma);
    if (tags.id3v1 != 0) AppendText(text, "ID3v1", kJoinComma);
    return text;
}

void AddTagSummary(FileInfo* fi, const std::string& summary) {
    if (!summary.empty()) AddExtraLine(fi, summary.c_str());
}

}  // namespace kvx
