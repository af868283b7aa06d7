// SPDX-License-Identifier: MIT
// Tag sizes around audio data (ID3v2, ID3v1, Lyrics3, APEv2), and the note
// that lists them.
#include "tags.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "buffer.h"
#include "cp932.h"
#include "makeformat.h"
#include "mediafile.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

// The last `window` bytes of a file, where the tail tags are looked for:
// their last page is read at once (the ID3v1 tag and the footers of the
// Lyrics3 and APE tags after it lie there), a few bytes further back only
// where a tag's size points.
class TailTags {
public:
    static constexpr uint64_t kFirstRead = 4096;

    // False when the read fails.
    bool Load(MediaFile& f, uint64_t window) {
        f_ = &f;
        window_ = window;
        held_ = static_cast<size_t>(std::min(window, kFirstRead));
        SeekMediaFile(f, static_cast<int64_t>(f.size - held_), kSeekBegin);
        return held_ == 0 || ReadMediaFile(f, last_, static_cast<uint32_t>(held_)) == held_;
    }
    int64_t end() const { return static_cast<int64_t>(window_); }
    // The bytes [pos, pos + len) of the window, when they lie inside it.
    bool Bytes(int64_t pos, size_t len, uint8_t* out) {
        if (pos < 0 || static_cast<uint64_t>(pos) + len > window_) return false;
        const uint64_t first_held = window_ - held_;
        if (static_cast<uint64_t>(pos) >= first_held) {
            std::memcpy(out, last_ + (static_cast<uint64_t>(pos) - first_held), len);
            return true;
        }
        SeekMediaFile(*f_, static_cast<int64_t>(f_->size - window_ + static_cast<uint64_t>(pos)), kSeekBegin);
        return ReadMediaFile(*f_, out, static_cast<uint32_t>(len)) == len;
    }
    // True when `text` stands at `pos`, entirely inside the window.
    bool TextAt(int64_t pos, const char* text) {
        uint8_t bytes[16];
        const size_t len = std::strlen(text);
        return len <= sizeof bytes && Bytes(pos, len, bytes) && std::memcmp(bytes, text, len) == 0;
    }

private:
    MediaFile* f_ = nullptr;
    uint64_t window_ = 0;
    size_t held_ = 0;
    uint8_t last_[kFirstRead];
};

}  // namespace

uint32_t Id3v2TagSize(const uint8_t* h) {
    if (std::memcmp(h, "ID3", 3) != 0) return 0;
    return ((uint32_t{h[6]} & 0x7F) << 21 | (uint32_t{h[7]} & 0x7F) << 14 |
            (uint32_t{h[8]} & 0x7F) << 7 | (uint32_t{h[9]} & 0x7F)) + 10;
}

uint64_t gettagsize_id3v2(const uint8_t* buf, size_t len) {
    uint64_t total = 0;
    while (total + 10 <= len && std::memcmp(buf + total, "ID3", 3) == 0)
        total += Id3v2TagSize(buf + total);
    return total;
}

int osd_gettagsize(MediaFile& f, TagSizes& tags) {
    // ID3v2 tags one after the other from the start.
    int64_t id3v2 = 0;
    SeekMediaFile(f, 0, kSeekBegin);
    uint8_t header[10];
    while (ReadMediaFile(f, header, sizeof header) == sizeof header) {
        SeekMediaFile(f, -10, kSeekCurrent);
        uint32_t size = Id3v2TagSize(header);
        if (size == 0) break;
        id3v2 += size;
        SeekMediaFile(f, size, kSeekCurrent);
    }
    tags.id3v2 = static_cast<int32_t>(std::min<int64_t>(id3v2, INT32_MAX));

    // Tail tags, measured in the last MiB.
    TailTags tail;
    if (!tail.Load(f, std::min<uint64_t>(f.size, 1 << 20))) return 2;
    const int64_t end = tail.end();
    int64_t t = 0;
    if (tail.TextAt(end - 128, "TAG")) {
        tags.id3v1 = 128;
        t = 128;
    }
    uint8_t digits[6];
    if (tail.TextAt(end - t - 9, "LYRICS200") && tail.Bytes(end - t - 15, 6, digits)) {
        // Six size characters, each taken as its distance from '0'.  Whatever
        // they hold, every later test stays inside the window.
        int64_t d = 0;
        for (int i = 0; i < 6; ++i) d = d * 10 + (digits[i] - '0');
        tags.lyrics3 = static_cast<int32_t>(d + 15);
        t += d + 15;
    }
    if (tail.TextAt(end - t - 32, "APETAGEX")) {
        tags.apetagex = 32;
        t += 32;
    }
    if (tail.TextAt(end - t - 32, "APETAG")) tags.ape = 32;
    Trace("tags id3v2=%d id3v1=%d lyrics3=%d apetagex=%d ape=%d", tags.id3v2, tags.id3v1,
          tags.lyrics3, tags.apetagex, tags.ape);
    return 0;
}

std::string TagNoteText(const TagSizes& tags, bool zeros_after_id3v2) {
    std::string note;
    if (tags.id3v2 != 0) note = Sprintf("ID3v2(%dByte)", tags.id3v2) + (zeros_after_id3v2 ? "+" : "");
    if (tags.id3v1 != 0) AppendText(note, "ID3v1", kJoinComma);
    if (tags.ape != 0 && !note.empty()) AppendText(note, "ape", kJoinComma);
    if (tags.apetagex != 0 && !note.empty()) AppendText(note, "apetag", kJoinComma);
    if (tags.lyrics3 != 0 && !note.empty()) AppendText(note, Sprintf("LYRICS3(%dByte)", tags.lyrics3), kJoinComma);
    if (tags.other != 0) AppendText(note, Sprintf(SJIS("他のtag(%dByte)"), tags.other), kJoinComma);
    return note;
}

}  // namespace kvx
