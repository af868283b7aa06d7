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
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

// True when `text` stands at `pos` of the block, entirely inside it.
bool TextAt(const ByteBlock& block, int64_t pos, const char* text) {
    size_t len = std::strlen(text);
    if (pos < 0 || static_cast<uint64_t>(pos) + len > block.size()) return false;
    return std::memcmp(block.data() + pos, text, len) == 0;
}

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
    uint64_t a = std::min<uint64_t>(f.size, 1 << 20);
    ByteBlock block;
    if (!TryResize(block, a)) return 2;
    SeekMediaFile(f, static_cast<int64_t>(f.size - a), kSeekBegin);
    if (a > 0 && ReadMediaFile(f, block.data(), static_cast<uint32_t>(a)) != a) return 2;
    const int64_t end = static_cast<int64_t>(a);
    int64_t t = 0;
    if (TextAt(block, end - 128, "TAG")) {
        tags.id3v1 = 128;
        t = 128;
    }
    if (TextAt(block, end - t - 9, "LYRICS200") && end - t - 15 >= 0) {
        // Six size characters, each taken as its distance from '0'.  Whatever
        // they hold, every later test stays inside the block.
        int64_t d = 0;
        for (int i = 0; i < 6; ++i) d = d * 10 + (block[end - t - 15 + i] - '0');
        tags.lyrics3 = static_cast<int32_t>(d + 15);
        t += d + 15;
    }
    if (TextAt(block, end - t - 32, "APETAGEX")) {
        tags.apetagex = 32;
        t += 32;
    }
    if (TextAt(block, end - t - 32, "APETAG")) tags.ape = 32;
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
