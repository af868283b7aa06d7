// SPDX-License-Identifier: MIT
// QuickTime chapter tracks: a text track that another track names in its
// 'tref'/'chap' box, whose samples are the chapter names and whose sample
// times are the chapter starts.  Files of Apple's tools (audiobooks, films)
// list their chapters only this way; the 'chpl' box, where a file has one,
// is taken first.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "cp932.h"
#include "mp4.h"

namespace kvx {
namespace {

constexpr size_t kMaxChapters = 256;

// The sample table boxes of one track, as the walk found them.
struct SampleTable {
    const AtomEntry* stts = nullptr;
    const AtomEntry* stsz = nullptr;
    const AtomEntry* stsc = nullptr;
    const AtomEntry* chunks = nullptr;  // stco or co64
    bool wide = false;                  // co64
};

// The first `limit` records of a sample table whose count stands at byte 12
// (after the full box header) and whose records start `from` bytes in.
template <typename Each>
void FirstRecords(Mp4Reader& r, const AtomEntry& e, uint64_t from, size_t record, ByteBlock& scratch, Each&& each) {
    uint8_t head[16];
    ReadBoxHead(r, e, head, sizeof head);
    ForEachRecord(r, e, from, std::min<uint64_t>(ReadU32BE(head + 12), kMaxChapters), record, scratch, each);
}

// The start of each of the first `n` samples, in the track's time units.
std::vector<uint64_t> SampleStarts(Mp4Reader& r, const AtomEntry& stts, size_t n, ByteBlock& scratch) {
    std::vector<uint64_t> starts;
    uint64_t t = 0;
    FirstRecords(r, stts, 16, 8, scratch, [&](const uint8_t* b) {
        const uint32_t count = ReadU32BE(b), delta = ReadU32BE(b + 4);
        for (uint32_t k = 0; k < count && starts.size() < n; ++k, t += delta) starts.push_back(t);
    });
    return starts;
}

// The size of each of the first samples (at most kMaxChapters).
std::vector<uint32_t> SampleSizes(Mp4Reader& r, const AtomEntry& stsz, ByteBlock& scratch) {
    uint8_t head[20];
    ReadBoxHead(r, stsz, head, sizeof head);
    const uint32_t fixed = ReadU32BE(head + 12);
    const size_t count = std::min<size_t>(ReadU32BE(head + 16), kMaxChapters);
    if (fixed != 0) return std::vector<uint32_t>(count, fixed);
    std::vector<uint32_t> sizes;
    ForEachRecord(r, stsz, 20, count, 4, scratch, [&](const uint8_t* b) { sizes.push_back(ReadU32BE(b)); });
    return sizes;
}

// The file offset of each of the first samples: the chunks' offsets and,
// from the sample-to-chunk runs, how many samples each chunk holds.
std::vector<uint64_t> SampleOffsets(Mp4Reader& r, const SampleTable& t, const std::vector<uint32_t>& sizes,
                                    ByteBlock& scratch) {
    std::vector<uint64_t> chunks;
    FirstRecords(r, *t.chunks, 16, t.wide ? 8 : 4, scratch,
                 [&](const uint8_t* b) { chunks.push_back(t.wide ? ReadU64BE(b) : ReadU32BE(b)); });
    struct Run {
        uint32_t first, per_chunk;
    };
    std::vector<Run> runs;
    FirstRecords(r, *t.stsc, 16, 12, scratch, [&](const uint8_t* b) { runs.push_back({ReadU32BE(b), ReadU32BE(b + 4)}); });
    std::vector<uint64_t> offsets;
    for (size_t run = 0; run < runs.size() && offsets.size() < sizes.size(); ++run) {
        const uint32_t first = runs[run].first, per_chunk = runs[run].per_chunk;
        const uint32_t next_first = run + 1 < runs.size() ? runs[run + 1].first : UINT32_MAX;
        if (first == 0 || per_chunk == 0 || next_first <= first) break;
        for (uint64_t chunk = first; chunk < next_first && chunk <= chunks.size() && offsets.size() < sizes.size(); ++chunk) {
            uint64_t at = chunks[chunk - 1];
            for (uint32_t k = 0; k < per_chunk && offsets.size() < sizes.size(); ++k) {
                offsets.push_back(at);
                at += sizes[offsets.size() - 1];
            }
        }
    }
    return offsets;
}

// A text sample: a 16-bit length, then the text in UTF-8, or UTF-16 when it
// opens with a byte order mark.
std::string SampleText(Mp4Reader& r, uint64_t offset, uint32_t size) {
    uint8_t b[2 + 256];
    const size_t got = r.Read(offset, b, std::min<size_t>(size, sizeof b));
    if (got < 2) return "";
    const size_t length = std::min<size_t>(ReadU16BE(b), got - 2);
    const uint8_t* text = b + 2;
    if (length >= 2 && ((text[0] == 0xFE && text[1] == 0xFF) || (text[0] == 0xFF && text[1] == 0xFE))) {
        const bool big = text[0] == 0xFE;
        std::u16string wide;
        for (size_t i = 2; i + 1 < length; i += 2) wide += static_cast<char16_t>(big ? ReadU16BE(text + i) : ReadU16LE(text + i));
        std::string utf8;
        Utf16ToUtf8(wide, utf8);
        return utf8;
    }
    return std::string(reinterpret_cast<const char*>(text), length);
}

}  // namespace

void ReadChapterTrack(Mp4Reader& r, const std::vector<AtomEntry>& entries, QtStruct& q) {
    if (!q.chapters.empty() || q.chapter_track_ids.empty()) return;
    // The sample table of the named track: its boxes follow its header.
    SampleTable t;
    int track = -1, found = -1;
    for (const AtomEntry& e : entries) {
        if (e.kind == Mp4Box::kTkhd) ++track;
        if (track < 0 || track >= std::min(q.tkhd_count, kMp4Tracks) ||
            std::find(q.chapter_track_ids.begin(), q.chapter_track_ids.end(), q.tracks[track].id) ==
                q.chapter_track_ids.end())
            continue;
        if (found >= 0 && found != track) break;  // the first chapter track only
        found = track;
        if (e.kind == Mp4Box::kStts) t.stts = &e;
        else if (e.kind == Mp4Box::kStsz) t.stsz = &e;
        else if (e.kind == Mp4Box::kStsc) t.stsc = &e;
        else if (e.kind == Mp4Box::kStco || e.kind == Mp4Box::kCo64) {
            t.chunks = &e;
            t.wide = e.kind == Mp4Box::kCo64;
        }
        if (t.stts != nullptr && t.stsz != nullptr && t.stsc != nullptr && t.chunks != nullptr) break;
    }
    if (t.stts == nullptr || t.stsz == nullptr || t.stsc == nullptr || t.chunks == nullptr) return;
    const Mp4Track& chapter = q.tracks[found];
    ByteBlock scratch;
    const std::vector<uint32_t> sizes = SampleSizes(r, *t.stsz, scratch);
    const std::vector<uint64_t> offsets = SampleOffsets(r, t, sizes, scratch);
    const std::vector<uint64_t> starts = SampleStarts(r, *t.stts, offsets.size(), scratch);
    const double scale = chapter.media_scale != 0 ? chapter.media_scale : q.time_scale;
    if (scale == 0) return;
    for (size_t i = 0; i < std::min(offsets.size(), starts.size()); ++i)
        q.chapters.push_back({static_cast<double>(starts[i]) / scale, SampleText(r, offsets[i], sizes[i])});
}

}  // namespace kvx
