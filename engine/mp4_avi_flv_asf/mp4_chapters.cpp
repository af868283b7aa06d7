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

// The body of a full box (after its version and flags): up to `limit`
// bytes, read in one call.
std::vector<uint8_t> FullBoxBody(Mp4Reader& r, const AtomEntry& e, size_t limit) {
    if (e.length <= 12) return {};
    const size_t n = static_cast<size_t>(std::min<uint64_t>(e.length - 12, limit));
    std::vector<uint8_t> b(n);
    b.resize(r.Read(e.position + 12, b.data(), n));
    return b;
}

// The start of each of the first `n` samples, in the track's time units.
std::vector<uint64_t> SampleStarts(Mp4Reader& r, const AtomEntry& stts, size_t n) {
    const std::vector<uint8_t> b = FullBoxBody(r, stts, 4 + 8 * kMaxChapters);
    std::vector<uint64_t> starts;
    if (b.size() < 4) return starts;
    const uint32_t entries = ReadU32BE(b.data());
    uint64_t t = 0;
    for (size_t i = 0; i < entries && 4 + 8 * i + 8 <= b.size() && starts.size() < n; ++i) {
        const uint32_t count = ReadU32BE(b.data() + 4 + 8 * i);
        const uint32_t delta = ReadU32BE(b.data() + 8 + 8 * i);
        for (uint32_t k = 0; k < count && starts.size() < n; ++k, t += delta) starts.push_back(t);
    }
    return starts;
}

// The size of each of the first samples (at most kMaxChapters).
std::vector<uint32_t> SampleSizes(Mp4Reader& r, const AtomEntry& stsz) {
    const std::vector<uint8_t> b = FullBoxBody(r, stsz, 8 + 4 * kMaxChapters);
    std::vector<uint32_t> sizes;
    if (b.size() < 8) return sizes;
    const uint32_t fixed = ReadU32BE(b.data()), count = ReadU32BE(b.data() + 4);
    for (size_t i = 0; i < std::min<size_t>(count, kMaxChapters); ++i) {
        if (fixed == 0 && 8 + 4 * i + 4 > b.size()) break;
        sizes.push_back(fixed != 0 ? fixed : ReadU32BE(b.data() + 8 + 4 * i));
    }
    return sizes;
}

// The file offset of each of the first `n` samples: the chunks' offsets and,
// from the sample-to-chunk runs, how many samples each chunk holds.
std::vector<uint64_t> SampleOffsets(Mp4Reader& r, const SampleTable& t, const std::vector<uint32_t>& sizes) {
    const std::vector<uint8_t> c = FullBoxBody(r, *t.chunks, 4 + (t.wide ? 8 : 4) * kMaxChapters);
    const std::vector<uint8_t> s = FullBoxBody(r, *t.stsc, 4 + 12 * kMaxChapters);
    std::vector<uint64_t> offsets;
    if (c.size() < 4 || s.size() < 4) return offsets;
    const size_t step = t.wide ? 8 : 4;
    const size_t chunk_count = std::min<size_t>(ReadU32BE(c.data()), (c.size() - 4) / step);
    const size_t runs = std::min<size_t>(ReadU32BE(s.data()), (s.size() - 4) / 12);
    for (size_t run = 0; run < runs && offsets.size() < sizes.size(); ++run) {
        const uint8_t* e = s.data() + 4 + 12 * run;
        const uint32_t first = ReadU32BE(e), per_chunk = ReadU32BE(e + 4);
        const uint32_t next_first = run + 1 < runs ? ReadU32BE(e + 12) : UINT32_MAX;
        if (first == 0 || per_chunk == 0 || next_first <= first) break;
        for (uint64_t chunk = first; chunk < next_first && chunk <= chunk_count && offsets.size() < sizes.size(); ++chunk) {
            const uint8_t* p = c.data() + 4 + step * (chunk - 1);
            uint64_t at = t.wide ? ReadU64BE(p) : ReadU32BE(p);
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
    const std::vector<uint32_t> sizes = SampleSizes(r, *t.stsz);
    const std::vector<uint64_t> offsets = SampleOffsets(r, t, sizes);
    const std::vector<uint64_t> starts = SampleStarts(r, *t.stts, offsets.size());
    const double scale = chapter.media_scale != 0 ? chapter.media_scale : q.time_scale;
    if (scale == 0) return;
    for (size_t i = 0; i < std::min(offsets.size(), starts.size()); ++i)
        q.chapters.push_back({static_cast<double>(starts[i]) / scale, SampleText(r, offsets[i], sizes[i])});
}

}  // namespace kvx
