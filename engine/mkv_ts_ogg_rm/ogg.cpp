// SPDX-License-Identifier: MIT
// Ogg pages: header and segment table checks, the walk through the head of a
// file, the backwards search for the last page, and the zeros that end a file.
#include "ogg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"

namespace kvx {
namespace {

constexpr size_t kFirstSearch = 16 * 1024;
// Zeros that a file holds as data (not as holes) are read back this far at
// most: a file preallocated with written zeros costs no more than this.
constexpr uint64_t kZeroDataLimit = 16 << 20;

// The header fields at `h` (27 bytes and the segment table, all present).
void ReadHeaderFields(const uint8_t* h, uint64_t position, OggPage& page) {
    page.position = position;
    page.header_type = h[5];
    page.granule = ReadU64LE(h + 6);
    page.serial = ReadU32LE(h + 14);
    page.sequence = ReadU32LE(h + 18);
    page.segments = h[26];
    page.first_lacing = page.segments > 0 ? h[kOggPageHeader] : 0;
    uint64_t body_size = 0;
    for (int i = 0; i < page.segments; ++i) body_size += h[kOggPageHeader + i];
    page.body = position + kOggPageHeader + page.segments;
    page.end = page.body + body_size;
}

}  // namespace

bool ReadOggPage(const uint8_t* b, size_t n, size_t p, OggPage& page) {
    if (p > n || n - p < kOggPageHeader || std::memcmp(b + p, "OggS", 4) != 0) return false;
    if (n - p < kOggPageHeader + b[p + 26]) return false;  // the segment table runs past the bytes
    ReadHeaderFields(b + p, p, page);
    return true;
}

bool ReadOggPage(HeadBytes head, size_t p, OggPage& page) {
    if (!head.TextAt(p, "OggS") || !head.Has(p, kOggPageHeader)) return false;
    if (!head.Has(p, kOggPageHeader + *head.At(p + 26))) return false;
    ReadHeaderFields(head.At(p), p, page);
    return true;
}

bool NextOggPage(HeadBytes head, OggPage& page) {
    OggPage next;
    if (page.end < head.limit() && ReadOggPage(head, static_cast<size_t>(page.end), next)) {
        page = next;
        return true;
    }
    // A damaged page: the next capture pattern after its start.
    if (FindPageHeader(head, static_cast<size_t>(page.position) + 1, head.limit(), next) < 0) return false;
    page = next;
    return true;
}

int64_t FindPageHeader(HeadBytes head, size_t from, size_t end, OggPage& page) {
    for (;;) {
        const int64_t at = FindInHead(head, "OggS", from, end);
        if (at < 0 || ReadOggPage(head, static_cast<size_t>(at), page)) return at;
        from = static_cast<size_t>(at) + 1;
    }
}

size_t PageEndInHead(HeadBytes head, const OggPage& page) {
    const size_t end = static_cast<size_t>(std::min<uint64_t>(page.end, head.limit()));
    head.Has(static_cast<size_t>(page.body), end - static_cast<size_t>(page.body));  // reads the body
    return std::min(end, head.limit());  // a file that ended early ends the body
}

int64_t FindInHead(HeadBytes head, const char* text, size_t from, size_t end) {
    // Growing spans, so that a hit near `from` reads little of the head.
    const size_t limit = std::min(end, head.limit());
    size_t span = kFirstSearch;
    while (from < limit) {
        const size_t stop = from + std::min(span, limit - from);
        const int64_t hit = head.Find(text, from, stop);
        if (hit >= 0) return hit;
        from = stop;
        span *= 2;
    }
    return -1;
}

bool FindLastOggPage(TailWindow& tail, bool any_serial, uint32_t serial, OggPage& page) {
    if (tail.held() == 0 && !tail.Grow()) return false;
    uint64_t below = tail.end();  // file offsets from here on have been tried
    for (;;) {
        const uint8_t* d = tail.data();
        const size_t n = tail.held();
        size_t i = static_cast<size_t>(below - tail.start());
        // Candidates below `i`, from the last one down; the window's bytes
        // after a candidate never change, so each is tried once.
        while (i > 0) {
            const void* hit = memrchr(d, 'O', i);
            if (hit == nullptr) break;
            i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - d);
            OggPage p;
            if (ReadOggPage(d, n, i, p) && p.granule != kOggNoGranule && (any_serial || p.serial == serial)) {
                const uint64_t base = tail.start();
                page = p;
                page.position += base;
                page.body += base;
                page.end += base;
                return true;
            }
        }
        below = tail.start();
        if (!tail.Grow()) return false;
    }
}

uint64_t CountTailZeros(MediaFile& f) {
    uint64_t end = f.size;
    uint64_t data_read = 0;
    for (;;) {
        end = HoleStartBefore(f, end);
        if (end == 0) return f.size;
        if (data_read >= kZeroDataLimit) return f.size - end;  // the zeros counted so far
        TailWindow w;
        if (w.Init(f, end, kOggWindow, 4096) != 0) return 0;
        size_t scanned = 0;  // bytes at the window's end found zero
        while (w.Grow()) {
            const uint8_t* d = w.data();
            size_t i = w.held() - scanned;
            while (i > 0 && d[i - 1] == 0) --i;
            if (i > 0) return f.size - (w.start() + i);
            scanned = w.held();
        }
        if (w.held() < std::min<uint64_t>(end, kOggWindow)) return f.size - end + scanned;  // a read failed
        data_read += w.held();
        end = w.start();
    }
}

namespace {

// The LANGUAGE and TITLE entries of the comment packet that begins `page`;
// false when the page begins no comment packet.
bool ReadCommentPacket(HeadBytes head, const OggPage& page, OggStreamTags& tags) {
    const size_t end = PageEndInHead(head, page);
    size_t at = static_cast<size_t>(page.body);
    if (head.TextAt(at, "\x03vorbis") || head.TextAt(at, "\x81theora")) at += 7;
    else if (head.TextAt(at, "OpusTags")) at += 8;
    else return false;
    // Vendor string, then the count and each "KEY=value" entry.
    auto skip_text = [&](uint32_t length) { return length <= end - at ? (at += length, true) : false; };
    if (at + 4 > end) return true;
    const uint32_t vendor = head.U32LE(at);
    at += 4;
    if (!skip_text(vendor) || at + 4 > end) return true;
    const uint32_t count = head.U32LE(at);
    at += 4;
    for (uint32_t i = 0; i < count && at + 4 <= end; ++i) {
        const uint32_t length = head.U32LE(at);
        at += 4;
        const size_t from = at;
        if (!skip_text(length)) break;
        const std::string_view entry(reinterpret_cast<const char*>(head.At(from)), length);
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos || equals > 8) continue;
        std::string key(entry.substr(0, equals));
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
        std::string* to = key == "LANGUAGE" ? &tags.language : key == "TITLE" ? &tags.title : nullptr;
        if (to != nullptr && to->empty()) *to = entry.substr(equals + 1, KVX_LINE_BYTES - 1);
    }
    return true;
}

}  // namespace

std::vector<OggStreamTags> OggCommentTags(HeadBytes head) {
    constexpr int kPages = 64;  // the comment pages follow the streams' first pages
    std::vector<OggStreamTags> streams;
    // The streams begun so far and those whose second page was read: the
    // walk ends once every begun stream has had its second page.
    std::vector<uint32_t> begun, read;
    auto has = [](const std::vector<uint32_t>& v, uint32_t serial) { return std::find(v.begin(), v.end(), serial) != v.end(); };
    OggPage page;
    bool ok = ReadOggPage(head, 0, page);
    for (int n = 0; ok && n < kPages; ++n, ok = NextOggPage(head, page)) {
        if ((page.header_type & 2) != 0 && !has(begun, page.serial)) begun.push_back(page.serial);
        if (page.sequence == 1 && (page.header_type & 1) == 0 && !has(read, page.serial)) {
            read.push_back(page.serial);
            OggStreamTags tags;
            tags.serial = page.serial;
            if (ReadCommentPacket(head, page, tags)) streams.push_back(std::move(tags));
        }
        if (!begun.empty() && std::all_of(begun.begin(), begun.end(), [&](uint32_t serial) { return has(read, serial); }))
            break;
    }
    return streams;
}

const OggStreamTags* TagsOf(const std::vector<OggStreamTags>& streams, uint32_t serial) {
    for (const OggStreamTags& t : streams)
        if (t.serial == serial) return &t;
    return nullptr;
}

}  // namespace kvx
