// SPDX-License-Identifier: MIT
// Matroska blocks past the first mebibyte: the first frames of the audio
// tracks that the head does not reach (a high-rate video fills it before the
// first audio block), and the play time of a file without a Duration (a live
// recording) from the block time stamps of its last Cluster.
#include <algorithm>
#include <cstring>

#include "matroska.h"
#include "mediafile.h"
#include "trace.h"

namespace kvx {
namespace {

// The walk past the head visits at most this many elements and this span of
// the file: real files interleave their audio within a few seconds.
constexpr int kFarElements = 4096;
constexpr uint64_t kFarSpan = 64u << 20;
constexpr size_t kFarFrame = 8 * 1024;    // bytes kept of a first frame: the headers' decoders read less
constexpr size_t kTailBytes = 1 << 20;    // the tail searched for the last Cluster
constexpr size_t kFirstTailBytes = 64 * 1024;  // its part read first

// The bytes at `pos` through the read window, as a view whose offset 0 is
// `pos`; at most `n` of them.
ByteView BytesAt(ReadWindow& w, uint64_t pos, size_t n) {
    size_t got = 0;
    const uint8_t* p = w.At(pos, n, got);
    return got != 0 ? ByteView(p, got) : ByteView();
}

MkvAudioTrack* TrackWithoutFrame(MkvState& s, uint32_t number) {
    for (int i = 0; i < s.audio_count; ++i)
        if (s.audio[i].track_number == number && s.audio[i].first_frame_pos == 0) return &s.audio[i];
    return nullptr;
}

// A SimpleBlock or Block at file position `pos`: the first frame of its
// track when that is an audio track without one.
void OnFarBlock(MkvState& s, ReadWindow& w, uint64_t pos) {
    const ByteView head = BytesAt(w, pos, 64);
    EbmlElement e;
    BlockProperty p;
    if (!ReadElementHeader(head, 0, e) || !GetBlockGroupProperty(head, e, p)) return;
    MkvAudioTrack* a = TrackWithoutFrame(s, p.track);
    if (a == nullptr) return;
    const uint64_t frame = pos + p.data_pos;
    const uint64_t block_end = pos + e.end();
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kFarFrame, block_end > frame ? block_end - frame : 0));
    const ByteView bytes = BytesAt(w, frame, n);
    if (bytes.empty() || !TryResize(a->far_frame, bytes.size())) return;
    std::memcpy(a->far_frame.data(), bytes.data(), bytes.size());
    // An MPEG audio block may begin with zero bytes before the first frame.
    if (a->codecidname.starts_with("A_MPEG/L") && a->compression.compalgo == -1) {
        const auto first = std::find_if(a->far_frame.begin(), a->far_frame.end() - 1, [](uint8_t b) { return b != 0; });
        a->far_frame.erase(a->far_frame.begin(), first);
    }
    a->first_frame_pos = frame;
    a->simple_block = e.value == 0xA3;
    ++s.audio_block_checked_count;
}

// The span from `first` to the latest block time of the last Cluster in
// `t` whose time stamp and blocks can be read; -1 when there is none.
double LastClusterIn(ByteView t, int64_t first, const MkvState& s) {
    // Bounds against a tail of false matches, each followed by many elements.
    constexpr int kCandidates = 64, kClusterElements = 4096;
    static const uint8_t kClusterId[4] = {0x1F, 0x43, 0xB6, 0x75};
    int candidates = 0;
    // Backwards through the first bytes of the ID (a vector search), below
    // the tail's last four bytes.
    for (size_t below = t.size() >= 4 ? t.size() - 4 : 0; below > 0 && candidates < kCandidates;) {
        const void* hit = memrchr(t.data(), kClusterId[0], below);
        if (hit == nullptr) break;
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - t.data());
        below = at;
        if (std::memcmp(t.data() + at, kClusterId, 4) != 0) continue;
        EbmlElement c;
        if (!ReadElementHeader(t, at, c)) continue;
        ++candidates;
        int64_t time = -1, last = -1;
        int elements = 0;
        for (uint64_t pos = c.data; pos < t.size() && elements++ < kClusterElements;) {
            EbmlElement e;
            if (!ReadElementHeader(t, pos, e) || e.value == kMkvCluster) break;
            if (e.value == 0xE7) time = ReadEbmlUnsigned(t, e);
            if (e.value == 0xA0) {
                pos = e.data;
                continue;
            }
            BlockProperty p;
            if (time >= 0 && (e.value == 0xA3 || e.value == 0xA1) && GetBlockGroupProperty(t, e, p))
                last = std::max<int64_t>(last, time + static_cast<int16_t>(static_cast<uint16_t>(p.timecode)));
            if (e.unknown_size) break;
            pos = e.end();
        }
        if (last < 0) continue;  // a cut Cluster, or a false match: the one before it
        const double scale = s.timecodescale != 0 ? s.timecodescale : 1000000;
        return last > first ? static_cast<double>(last - first) * scale / 1e9 : 0;
    }
    return -1;
}

}  // namespace

void ReadFirstFramesPastHead(MediaFile& f, MkvState& s) {
    if (s.walk_end == 0 || s.audio_block_checked_count >= s.audio_count) return;
    ReadWindow w(f);
    uint64_t pos = s.walk_end;
    for (int n = 0; n < kFarElements && pos - s.walk_end < kFarSpan && s.audio_block_checked_count < s.audio_count; ++n) {
        EbmlElement e;
        if (!ReadElementHeader(BytesAt(w, pos, 16), 0, e)) break;
        if (e.value == kMkvCluster || e.value == 0xA0) {
            // Clusters and BlockGroups are entered; their sizes may be unknown.
            pos += e.data;
            continue;
        }
        if (e.unknown_size || !(e.value == 0xA3 || e.value == 0xA1 || e.value == 0xE7 || e.value == 0xA7 ||
                                e.value == 0xAB || e.value == 0x9B || e.value == 0xFB || e.value == 0xBF ||
                                e.value == kMkvVoid))
            break;  // no cluster's element: the Clusters end here
        if (e.value == 0xA3 || e.value == 0xA1) OnFarBlock(s, w, pos);
        pos += e.end();
    }
    Trace("matroska: first frames past the head, walk from %llu to %llu", static_cast<unsigned long long>(s.walk_end),
          static_cast<unsigned long long>(pos));
}

double LastClusterSpan(MediaFile& f, const MkvState& s) {
    // The first block's time: its Cluster's time stamp and its own.
    EbmlElement cluster;
    if (s.first_cluster == 0 || !ReadElementHeader(s.head, s.first_cluster, cluster)) return 0;
    int64_t first = -1, cluster_time = 0;
    for (uint64_t pos = cluster.data; pos < s.head.size() && first < 0;) {
        EbmlElement e;
        if (!ReadElementHeader(s.head, pos, e) || e.unknown_size) break;
        if (e.value == 0xE7) cluster_time = ReadEbmlUnsigned(s.head, e);
        BlockProperty p;
        if (e.value == 0xA0) {
            pos = e.data;
            continue;
        }
        if ((e.value == 0xA3 || e.value == 0xA1) && GetBlockGroupProperty(s.head, e, p))
            first = cluster_time + static_cast<int16_t>(static_cast<uint16_t>(p.timecode));
        pos = e.end();
    }
    if (first < 0) return 0;

    // The last Cluster in the tail whose time stamp can be read, and the
    // latest block time in it; the tail is read from the end in growing parts.
    TailWindow tail;
    if (tail.Init(f, f.size, std::min<uint64_t>(kTailBytes, f.size), kFirstTailBytes, 4) != 0) return 0;
    while (tail.Grow()) {
        const double span = LastClusterIn(ByteView(tail.data(), tail.held()), first, s);
        if (span >= 0) return span;
    }
    return 0;
}

}  // namespace kvx
