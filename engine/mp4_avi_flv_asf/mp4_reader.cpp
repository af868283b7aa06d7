// SPDX-License-Identifier: MIT
// The reads of the QuickTime and ISO media parser: top-level containers held
// in memory within a budget, a window for the other boxes of the walk.
#include <algorithm>
#include <cstring>

#include "mediafile.h"
#include "mp4.h"

namespace kvx {
namespace {

// Bytes of top-level containers kept in memory: a movie box of a few hours
// of samples; larger ones are read in parts, their tables in blocks.
constexpr uint64_t kHoldBudget = 16u << 20;
constexpr size_t kMaxHeld = 1u << 16;        // top-level containers kept in memory

}  // namespace

Mp4Reader::Mp4Reader(MediaFile& f) : f_(f), window_(f) {}

uint64_t Mp4Reader::size() const { return f_.size; }

const Mp4Reader::Held* Mp4Reader::Find(uint64_t pos, uint64_t n) const {
    auto holds = [&](const Held& h) { return pos >= h.pos && pos - h.pos <= h.bytes.size() && n <= h.bytes.size() - (pos - h.pos); };
    // The walk and the pass read in file order: mostly the block of the last read.
    if (last_ < held_.size() && holds(held_[last_])) return &held_[last_];
    if (held_.empty() || pos >= held_.back().pos + held_.back().bytes.size()) return nullptr;  // past every block
    auto it = std::upper_bound(held_.begin(), held_.end(), pos, [](uint64_t p, const Held& h) { return p < h.pos; });
    if (it == held_.begin()) return nullptr;
    --it;
    if (!holds(*it)) return nullptr;
    last_ = static_cast<size_t>(it - held_.begin());
    return &*it;
}

void Mp4Reader::Hold(uint64_t pos, uint64_t n) {
    if (pos >= f_.size) return;
    n = std::min(n, f_.size - pos);
    if (n > kHoldBudget - held_total_) return;
    if (!held_.empty() && pos < held_.back().pos + held_.back().bytes.size()) return;  // in file order only
    if (held_.size() >= kMaxHeld ||
        (held_.size() == held_.capacity() && !TryReserve(held_, std::max<size_t>(16, held_.size() * 2))))
        return;
    Held h{pos, {}};
    if (!TryResize(h.bytes, static_cast<size_t>(n))) return;
    if (window_.Holds(pos, static_cast<size_t>(n))) {  // a small container inside the window
        window_.Read(pos, h.bytes.data(), static_cast<size_t>(n));
    } else {
        if (SeekMediaFile(f_, static_cast<int64_t>(pos), kSeekBegin) != pos) return;
        h.bytes.resize(ReadMediaFile(f_, h.bytes.data(), static_cast<uint32_t>(n)));
    }
    held_total_ += h.bytes.size();
    held_.push_back(std::move(h));
}

size_t Mp4Reader::Read(uint64_t pos, uint8_t* dst, size_t n, bool windowed) {
    std::memset(dst, 0, n);
    if (const Held* h = Find(pos, n)) {
        std::memcpy(dst, h->bytes.data() + (pos - h->pos), n);
        return n;
    }
    if (windowed || window_.Holds(pos, n)) return window_.Read(pos, dst, n);
    if (SeekMediaFile(f_, static_cast<int64_t>(pos), kSeekBegin) != pos) return 0;
    return ReadMediaFile(f_, dst, static_cast<uint32_t>(n));
}

const uint8_t* Mp4Reader::Bytes(uint64_t pos, uint64_t n, size_t limit, ByteBlock& scratch, size_t& got) {
    const uint64_t want = std::min<uint64_t>(n, limit);
    if (const Held* h = Find(pos, want)) {
        got = static_cast<size_t>(want);
        return h->bytes.data() + (pos - h->pos);
    }
    static const uint8_t kNothing[1] = {0};
    got = 0;
    const uint64_t in_file = pos < f_.size ? std::min(want, f_.size - pos) : 0;
    if (in_file == 0 || !TryResize(scratch, static_cast<size_t>(in_file))) return kNothing;
    if (SeekMediaFile(f_, static_cast<int64_t>(pos), kSeekBegin) == pos)
        got = ReadMediaFile(f_, scratch.data(), static_cast<uint32_t>(in_file));
    return scratch.data();
}

void ReadBoxHead(Mp4Reader& r, const AtomEntry& e, uint8_t* dst, size_t n) {
    std::memset(dst, 0, n);
    r.Read(e.position, dst, static_cast<size_t>(std::min<uint64_t>(n, e.length)), true);
}

}  // namespace kvx
