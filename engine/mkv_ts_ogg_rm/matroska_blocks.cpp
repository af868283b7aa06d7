// SPDX-License-Identifier: MIT
// Matroska clusters and blocks: the first frame of every track in the first
// Cluster (lacing included), the time stamps and sizes of the blocks read,
// the tracks' content encodings and the rebuilt start of a frame that was
// header-stripped or zlib-compressed.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "buffer.h"
#include "cp932.h"
#include "frame_rate.h"
#include "matroska.h"
#include "record.h"

namespace kvx {
namespace {

bool AllFound(const MkvState& s) {
    return s.video_block_checked_count == s.video_count && s.audio_block_checked_count == s.audio_count;
}

// Records the block as the first frame of its track when that track has none
// yet; the track, or null.
template <typename Track>
Track* TakeFirstFrame(const MkvState& s, Track* tracks, int count, int& found, const EbmlElement& block,
                      const BlockProperty& p, bool simple) {
    const uint64_t frame = block.position + p.data_pos;
    if (frame >= s.head.size()) return nullptr;
    for (int i = 0; i < count; ++i) {
        Track& t = tracks[i];
        if (t.track_number != p.track || t.first_frame_pos != 0) continue;
        t.first_frame_pos = frame;
        t.first_frame_end = std::min<uint64_t>(block.end(), s.head.size());
        t.simple_block = simple;
        ++found;
        return &t;
    }
    return nullptr;
}

// A SimpleBlock, or a Block of a BlockGroup (searched only while some track
// of its kind lacks its first frame).
void OnBlock(MkvState& s, const EbmlElement& block, bool simple) {
    BlockProperty p;
    if (!GetBlockGroupProperty(s.head, block, p)) return;
    if (simple || s.video_block_checked_count < s.video_count)
        TakeFirstFrame(s, s.video, s.video_count, s.video_block_checked_count, block, p, simple);
    if (simple || s.audio_block_checked_count < s.audio_count)
        TakeFirstFrame(s, s.audio, s.audio_count, s.audio_block_checked_count, block, p, simple);
}

// One BlockGroup: its Blocks until an element other than BlockDuration, Block
// or ReferenceBlock.  True when every track then has its first frame.
bool Parse_InBlockGroup_Element(MkvState& s, const EbmlElement& group) {
    uint64_t pos = group.data;
    const uint64_t end = std::min<uint64_t>(group.end(), s.head.size());
    while (pos < end) {
        EbmlElement e;
        if (!ReadElementHeader(s.head, pos, e) || e.unknown_size || e.end() > group.end()) break;
        if (e.value != 0x9B && e.value != 0xA1 && e.value != 0xFB) break;
        if (e.value == 0xA1) {
            OnBlock(s, e, false);
            if (AllFound(s)) return true;
        }
        pos = e.end();
    }
    return false;
}

bool ClusterChild(uint32_t id) {
    switch (id) {
        case 0xA0: case 0xA1: case 0xA3: case 0xA7: case 0xBF: case 0xDD: case 0xE7:
        case 0x4282: case 0x4285: case 0x4287: case 0x61A7:
            return true;
        default:
            return false;
    }
}

// The Clusters' blocks in the head, one Cluster after another, until every
// track has its first frame; a Cluster's walk ends at the first element that
// a cluster does not hold.  Where the head ends first, the walk's place is
// kept (`walk_end`) for the blocks past the head.
void ParseCluster_Element(MkvState& s) {
    constexpr uint64_t kLongestHeader = 12;  // a 4-byte ID and an 8-byte size
    uint64_t at = s.first_cluster;
    while (at != 0) {
        EbmlElement cluster;
        if (!ReadElementHeader(s.head, at, cluster)) {
            if (at + kLongestHeader >= s.head.size()) s.walk_end = at;
            return;
        }
        if (cluster.value != kMkvCluster) return;
        const uint64_t declared_end = cluster.unknown_size ? UINT64_MAX : cluster.end();
        const uint64_t end = std::min<uint64_t>(declared_end, s.head.size());
        uint64_t pos = cluster.data;
        while (pos < end) {
            EbmlElement e;
            if (!ReadElementHeader(s.head, pos, e)) {
                if (pos + kLongestHeader >= s.head.size()) s.walk_end = pos;
                return;
            }
            if (e.value == kMkvCluster && cluster.unknown_size) break;  // the next Cluster of a live file
            if (!ClusterChild(e.value) || e.unknown_size || e.end() > declared_end) return;
            if (e.value == 0xA0) {
                if (Parse_InBlockGroup_Element(s, e)) return;
            } else if (e.value == 0xA3) {
                OnBlock(s, e, true);
                if (AllFound(s)) return;
            }
            pos = e.end();
        }
        if (pos >= s.head.size()) {
            s.walk_end = pos;  // the Cluster runs on past the head
            return;
        }
        at = pos;
    }
}

// One ContentEncodings element: the compression algorithm and settings of
// its ContentEncodings, a later one replacing an earlier one.
void ReadContentEncodings(ByteView head, uint64_t position, MkvCompression& r) {
    EbmlElement encodings;
    if (!ReadElementHeader(head, position, encodings) || encodings.unknown_size) return;
    r.compalgo = -2;
    uint64_t pos = encodings.data;
    while (pos < std::min<uint64_t>(encodings.end(), head.size())) {
        EbmlElement encoding;
        if (!ReadElementHeader(head, pos, encoding) || encoding.value != 0x6240 || encoding.unknown_size ||
            encoding.end() > encodings.end())
            break;
        uint64_t at = encoding.data;
        while (at < std::min<uint64_t>(encoding.end(), head.size())) {
            EbmlElement e;
            if (!ReadElementHeader(head, at, e) || e.unknown_size || e.end() > encoding.end()) break;
            if (e.value == 0x5034) {  // ContentCompression, entered
                r.compalgo = 0;          // zlib unless it names another algorithm
                at = e.data;
                continue;
            }
            if (e.value == 0x4254) {
                // An unsigned number: held to what the signed field holds, so
                // that no value reads as one of the "none" marks below 0.
                r.compalgo = static_cast<int32_t>(std::min<uint64_t>(ReadEbmlUnsigned(head, e), INT32_MAX));
            } else if (e.value == 0x4255) {
                if (DataWithin(head, e)) {
                    r.settings_pos = e.data;
                    r.strip = static_cast<uint32_t>(e.size);
                }
            } else {
                break;
            }
            at = e.end();
        }
        pos = encoding.end();
    }
}

const char* AlgorithmName(int32_t algo, std::string& unknown) {
    switch (algo) {
        case -2: return SJIS("指定なし");
        case 0: return "zlib";
        case 1: return "bzlib";
        case 2: return "lzo1x";
        case 3: return "Header Stripper";
        default:
            unknown = Sprintf("Unknown(%d)", algo);
            return unknown.c_str();
    }
}

// The algorithm of the first track of a group that has ContentEncodings.
template <typename Track>
int32_t GroupAlgorithm(const Track* tracks) {
    for (int i = 0; i < kMkvSlots; ++i)
        if (tracks[i].compression.compalgo != -1) return tracks[i].compression.compalgo;
    return -1;
}

// Video block time stamps kept per track: enough for a steady rate, and a
// bound on the memory whatever the file holds.
constexpr size_t kMaxBlockTimes = 2048;

uint32_t TimecodeScale(const MkvState& s) { return s.timecodescale != 0 ? s.timecodescale : 1000000; }

bool IsAac(const MkvAudioTrack& a) { return a.codecidname.starts_with("A_AAC"); }

// One block of the measuring walk, at `cluster_time` plus its own signed
// relative time stamp.
void MeasureBlock(MkvState& s, const EbmlElement& block, int64_t cluster_time) {
    BlockProperty p;
    if (!GetBlockGroupProperty(s.head, block, p)) return;
    const int64_t time = cluster_time + static_cast<int16_t>(static_cast<uint16_t>(p.timecode));
    for (int i = 0; i < s.video_count; ++i) {
        MkvVideoTrack& v = s.video[i];
        if (v.track_number != p.track || v.default_duration != 0) continue;
        if (v.block_times.size() < kMaxBlockTimes && TryReserve(v.block_times, kMaxBlockTimes)) v.block_times.push_back(time);
        return;
    }
    for (int i = 0; i < s.audio_count; ++i) {
        MkvAudioTrack& a = s.audio[i];
        if (a.track_number != p.track || !IsAac(a)) continue;
        if (a.blocks++ == 0) a.first_time = time;
        a.last_time = time;
        a.block_bytes += p.datasize;
        a.last_block_bytes = p.datasize;
        return;
    }
}

}  // namespace

void MeasureBlocks(MkvState& s) {
    bool wanted = false;
    for (int i = 0; i < s.video_count; ++i) wanted |= s.video[i].default_duration == 0;
    for (int i = 0; i < s.audio_count; ++i) wanted |= IsAac(s.audio[i]);
    if (!wanted || s.first_cluster == 0) return;
    // One flat walk from the first Cluster: Clusters and BlockGroups are
    // entered (their size may be unknown, as live recordings write them),
    // every other element is passed over by its size.
    int64_t cluster_time = 0;
    uint64_t pos = s.first_cluster;
    while (pos < s.head.size()) {
        EbmlElement e;
        if (!ReadElementHeader(s.head, pos, e)) break;
        if (e.value == kMkvCluster || e.value == 0xA0) {
            if (e.value == kMkvCluster) cluster_time = 0;
            pos = e.data;
            continue;
        }
        if (e.unknown_size) break;
        if (e.value == 0xE7) cluster_time = ReadEbmlUnsigned(s.head, e);
        if (e.value == 0xA3 || e.value == 0xA1) MeasureBlock(s, e, cluster_time);
        pos = e.end();
    }
    const uint32_t scale = TimecodeScale(s);
    for (int i = 0; i < s.video_count; ++i) {
        MkvVideoTrack& v = s.video[i];
        if (v.default_duration == 0) v.fps = FrameRateOfTimes(std::move(v.block_times), scale);
    }
}

double MeasuredBitRate(const MkvAudioTrack& a, uint32_t scale) {
    if (a.blocks < 2 || a.last_time <= a.first_time) return 0;
    const double seconds = static_cast<double>(a.last_time - a.first_time) * scale / 1e9;
    return static_cast<double>(a.block_bytes - a.last_block_bytes) * 8 / seconds;
}

bool GetBlockGroupProperty(ByteView head, const EbmlElement& block, BlockProperty& p) {
    p = BlockProperty{};
    if (block.unknown_size || block.size > UINT32_MAX) return false;
    uint64_t track = 0;
    int track_length = 0;
    if (!ReadVint(head, block.data, track, track_length)) return false;
    const uint64_t flags_pos = block.data + track_length + 2;
    if (static_cast<uint64_t>(track_length) + 3 > block.size || flags_pos >= head.size()) return false;
    p.track = track > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(track);
    p.timecode = (uint32_t{head[block.data + track_length]} << 8) | head[block.data + track_length + 1];
    p.lacing = head[flags_pos] >> 1 & 3;
    const uint64_t block_end = std::min<uint64_t>(block.end(), head.size());
    uint64_t at = flags_pos + 1;
    if (p.lacing != 0) {
        if (at >= block_end) return false;
        p.count = head[at] + 1u;
        ++at;
        for (uint32_t lace = 0; lace + 1 < p.count && p.lacing != 2; ++lace) {
            if (p.lacing == 1) {  // Xiph: a run of 255s ended by a smaller byte
                while (at < block_end && head[at] == 255) ++at;
                if (at >= block_end) return false;
                ++at;
            } else {  // EBML: variable-length numbers
                if (at >= block_end) return false;
                const int n = ReadVintLength(head[at]);
                if (n == 0) return false;
                at += n;
            }
        }
        if (at > block_end) return false;
        p.lacingbyte = static_cast<uint32_t>(at - (flags_pos + 1));
    }
    const uint64_t header = at - block.data;
    if (header > block.size) return false;
    p.datasize = static_cast<uint32_t>(block.size - header);
    p.data_pos = static_cast<uint32_t>(at - block.position);
    return true;
}

void ParseClusterAndEncodings(MkvState& s) {
    ParseCluster_Element(s);
    for (int i = 0; i < s.video_count; ++i)
        if (s.video[i].contentencodings_pos != 0)
            ReadContentEncodings(s.head, s.video[i].contentencodings_pos, s.video[i].compression);
    for (int i = 0; i < s.audio_count; ++i)
        if (s.audio[i].contentencodings_pos != 0)
            ReadContentEncodings(s.head, s.audio[i].contentencodings_pos, s.audio[i].compression);
    if (s.subtitle_contentencodings_pos != 0)
        ReadContentEncodings(s.head, s.subtitle_contentencodings_pos, s.subtitle_compression);
    // An MPEG audio block may begin with zero bytes before the first frame
    // (stored frames only: a compressed frame's bytes are not the frame's).
    for (int i = 0; i < s.audio_count; ++i) {
        MkvAudioTrack& a = s.audio[i];
        if (!a.codecidname.starts_with("A_MPEG/L") || a.first_frame_pos == 0 || a.compression.compalgo != -1) continue;
        while (a.first_frame_pos + 1 < s.head.size() && s.head[a.first_frame_pos] == 0) ++a.first_frame_pos;
    }
}

std::string ContentEncodingInfo(const MkvState& s) {
    if (s.video[0].contentencodings_pos == 0 && s.audio[0].contentencodings_pos == 0 &&
        s.subtitle_contentencodings_pos == 0)
        return "";
    std::string text = "[ContentEncodings", unknown;
    const int32_t video = GroupAlgorithm(s.video);
    const int32_t audio = GroupAlgorithm(s.audio);
    const int32_t subtitle = s.subtitle_compression.compalgo;
    if (video != -1) text += Sprintf("(video:%s)", AlgorithmName(video, unknown));
    if (audio != -1) text += Sprintf("(Audio:%s)", AlgorithmName(audio, unknown));
    if (subtitle != -1) text += Sprintf(SJIS("(字幕:%s)"), AlgorithmName(subtitle, unknown));
    return text + "]";
}

std::vector<uint8_t> FrameStart(const MkvState& s, const MkvTrack& t, size_t n) {
    std::vector<uint8_t> out(n, 0);
    const bool far = !t.far_frame.empty();
    if (n == 0 || (!far && (t.first_frame_pos == 0 || t.first_frame_pos >= s.head.size()))) return out;
    const uint8_t* frame = far ? t.far_frame.data() : s.head.data() + t.first_frame_pos;
    const size_t available = far ? t.far_frame.size() : s.head.size() - t.first_frame_pos;
    const int32_t algo = t.contentencodings_pos != 0 ? t.compression.compalgo : -1;
    if (algo == 3) {
        const size_t strip = std::min<size_t>(t.compression.strip, n);
        if (strip != 0) std::memcpy(out.data(), s.head.data() + t.compression.settings_pos, strip);
        std::memcpy(out.data() + strip, frame, std::min(n - strip, available));
    } else if (algo == 0) {
        // Only the start is wanted: inflate stops when the output is full.
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return out;
        const uint64_t end = std::max(t.first_frame_end, t.first_frame_pos);
        z.next_in = const_cast<Bytef*>(frame);
        z.avail_in = static_cast<uInt>(far ? available : std::min<uint64_t>(end - t.first_frame_pos, available));
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(n);
        inflate(&z, Z_SYNC_FLUSH);
        inflateEnd(&z);
    } else {
        std::memcpy(out.data(), frame, std::min(n, available));
    }
    return out;
}

}  // namespace kvx
