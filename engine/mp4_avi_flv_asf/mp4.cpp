// SPDX-License-Identifier: MIT
// QuickTime and ISO media files: the box walk, the pass over movie and track
// headers, sample sizes, chunk offsets and movie fragments, the play time and
// rates, and the report.
#include "mp4.h"

#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "codec_ids.h"
#include "cp932.h"
#include "frame_rate.h"
#include "makeformat.h"
#include "mediafile.h"
#include "record.h"
#include "riff_formats.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr size_t kMaxBoxes = 1u << 20;       // boxes walked
constexpr int kMaxDepth = 12;                // levels of nested boxes

// A box type as a number, compared without a call per type: files of
// hundreds of thousands of boxes are walked.
constexpr uint32_t Type(const char (&name)[5]) {
    return uint32_t{static_cast<uint8_t>(name[0])} << 24 | uint32_t{static_cast<uint8_t>(name[1])} << 16 |
           uint32_t{static_cast<uint8_t>(name[2])} << 8 | static_cast<uint8_t>(name[3]);
}

// The kind of a box from its parent's kind and its type: the boxes the pass
// acts on and the containers on the way to them; anything else, and
// everything under it, is kOther.
Mp4Box ChildKind(Mp4Box parent, uint32_t type) {
    static constexpr struct {
        Mp4Box parent;
        uint32_t type;
        Mp4Box kind;
    } kPlaces[] = {
        {Mp4Box::kFile, Type("ftyp"), Mp4Box::kFtyp}, {Mp4Box::kFile, Type("moov"), Mp4Box::kMoov},
        {Mp4Box::kFile, Type("moof"), Mp4Box::kMoof}, {Mp4Box::kMoov, Type("cmov"), Mp4Box::kCmov},
        {Mp4Box::kMoov, Type("mvhd"), Mp4Box::kMvhd}, {Mp4Box::kMoov, Type("trak"), Mp4Box::kTrak},
        {Mp4Box::kMoov, Type("udta"), Mp4Box::kUdta}, {Mp4Box::kMoov, Type("mvex"), Mp4Box::kMvex},
        {Mp4Box::kTrak, Type("tkhd"), Mp4Box::kTkhd}, {Mp4Box::kTrak, Type("mdia"), Mp4Box::kMdia},
        {Mp4Box::kMdia, Type("mdhd"), Mp4Box::kMdhd}, {Mp4Box::kMdia, Type("hdlr"), Mp4Box::kHdlr},
        {Mp4Box::kMdia, Type("minf"), Mp4Box::kMinf}, {Mp4Box::kMinf, Type("stbl"), Mp4Box::kStbl},
        {Mp4Box::kStbl, Type("stts"), Mp4Box::kStts}, {Mp4Box::kStbl, Type("stsz"), Mp4Box::kStsz},
        {Mp4Box::kStbl, Type("stsd"), Mp4Box::kStsd},
        {Mp4Box::kStbl, Type("stco"), Mp4Box::kStco}, {Mp4Box::kStbl, Type("co64"), Mp4Box::kCo64},
        {Mp4Box::kStbl, Type("stsc"), Mp4Box::kStsc}, {Mp4Box::kTrak, Type("tref"), Mp4Box::kTref},
        {Mp4Box::kTref, Type("chap"), Mp4Box::kChap}, {Mp4Box::kMdia, Type("elng"), Mp4Box::kElng},
        {Mp4Box::kUdta, Type("meta"), Mp4Box::kMeta}, {Mp4Box::kUdta, Type("chpl"), Mp4Box::kChpl},
        {Mp4Box::kMvex, Type("mehd"), Mp4Box::kMehd}, {Mp4Box::kMvex, Type("trex"), Mp4Box::kTrex},
        {Mp4Box::kMoof, Type("traf"), Mp4Box::kTraf},
        {Mp4Box::kTraf, Type("tfhd"), Mp4Box::kTfhd}, {Mp4Box::kTraf, Type("trun"), Mp4Box::kTrun},
    };
    if (parent == Mp4Box::kOther) return Mp4Box::kOther;
    for (const auto& p : kPlaces)
        if (p.parent == parent && p.type == type) return p.kind;
    return Mp4Box::kOther;
}

// Whether the pass has a rule for boxes of this kind.
bool ActedOn(Mp4Box kind) { return kind != Mp4Box::kOther && kind < Mp4Box::kFile; }

bool IsContainer(uint32_t type) {
    switch (type) {
        case Type("moov"): case Type("trak"): case Type("clip"): case Type("matt"): case Type("edts"):
        case Type("tref"): case Type("mdia"): case Type("minf"): case Type("dinf"): case Type("udta"):
        case Type("stbl"): case Type("cmov"): case Type("rmra"): case Type("rmda"): case Type("moof"):
        case Type("traf"): case Type("mvex"):
            return true;
        default:
            return false;
    }
}

struct Walker {
    Mp4Reader& r;
    QtStruct& q;
    std::vector<AtomEntry>& entries;
    bool wide = false;
    bool full = false;               // the walk reached its bound, or the entry list could not grow
    size_t boxes = 0;                // boxes walked
    uint32_t last_tfhd_track = 0;
};

// The fragment counters kept by the walk itself; fields beyond the box read 0.
void CountFragment(Walker& w, const AtomEntry& e, uint64_t header) {
    if (e.kind != Mp4Box::kTfhd && e.kind != Mp4Box::kTrun) return;
    uint8_t b[16] = {};
    w.r.Read(e.position + header, b, static_cast<size_t>(std::min<uint64_t>(sizeof b, e.length - header)), true);
    const uint32_t value = ReadU32BE(b + 4);
    if (e.kind == Mp4Box::kTfhd) w.last_tfhd_track = value;
    else if (w.last_tfhd_track >= 1 && w.last_tfhd_track <= 21) w.q.walk_frames[w.last_tfhd_track] += value;
}

// Lists the boxes of [start, end) in file order, descending into containers.
// A size that reaches past the range ends the walk of the range, and the box
// is taken up to the range's end; a size smaller than its header ends it
// too; size 0 reaches to the end.
void Walk(Walker& w, uint64_t start, uint64_t end, int depth, Mp4Box parent) {
    uint64_t pos = start;
    while (pos < end && end - pos >= 8) {
        if (w.boxes >= kMaxBoxes) {
            w.full = true;
            return;
        }
        ++w.boxes;
        uint8_t h[16];
        const size_t got = w.r.Read(pos, h, static_cast<size_t>(std::min<uint64_t>(sizeof h, end - pos)), true);
        if (got < 8) break;
        const uint32_t size32 = ReadU32BE(h);
        uint64_t header = 8, length = size32;
        if (size32 == 1) {
            if (got < 16) break;
            length = ReadU64BE(h + 8);
            header = 16;
            w.wide = true;
        } else if (size32 == 0) {
            length = end - pos;
        }
        if (length < header) break;
        const bool past = length > end - pos;
        if (past) length = end - pos;

        AtomEntry e;
        e.position = pos;
        e.length = length;
        const uint32_t type = ReadU32BE(h + 4);
        e.kind = ChildKind(parent, type);
        if (TraceEnabled())
            Trace("mp4: %llu %*s%.4s %llu%s", static_cast<unsigned long long>(pos), 2 * depth, "",
                  reinterpret_cast<const char*>(h + 4), static_cast<unsigned long long>(length), past ? " (cut)" : "");
        if (ActedOn(e.kind)) {
            if (w.entries.size() == w.entries.capacity() &&
                !TryReserve(w.entries, std::max<size_t>(256, w.entries.size() * 2))) {
                w.full = true;
                return;
            }
            w.entries.push_back(e);
        }

        if (type == Type("moof")) ++w.q.moof_count;
        CountFragment(w, e, header);
        const bool stepped_over = type == Type("udta") && size32 == 12;
        if (IsContainer(type) && !stepped_over && depth + 1 < kMaxDepth) {
            if (depth == 0) w.r.Hold(pos, length);
            Walk(w, pos + header, pos + length, depth + 1, e.kind);
            if (w.full) return;
        }
        if (past || size32 == 0) break;
        pos += length;
    }
}

// The first chunk offset of every track that has one, each offset once.
void CollectStartOffsets(Mp4Reader& r, const std::vector<AtomEntry>& entries, QtStruct& q) {
    for (const AtomEntry& e : entries) {
        if (e.kind != Mp4Box::kStco && e.kind != Mp4Box::kCo64) continue;
        const bool wide = e.kind == Mp4Box::kCo64;
        uint8_t b[24];
        ReadBoxHead(r, e, b, sizeof b);
        if (ReadU32BE(b + 12) == 0 || e.length < (wide ? 24u : 20u)) continue;  // no chunk
        const uint64_t offset = wide ? ReadU64BE(b + 16) : ReadU32BE(b + 16);
        if (q.start_offsets.size() < kMp4Tracks &&
            std::find(q.start_offsets.begin(), q.start_offsets.end(), offset) == q.start_offsets.end())
            q.start_offsets.push_back(offset);
    }
}

Mp4Track* CurrentTrack(QtStruct& q) {
    return q.tkhd_count >= 1 && q.tkhd_count <= kMp4Tracks ? &q.tracks[q.tkhd_count - 1] : nullptr;
}

Mp4Track* FindTrack(QtStruct& q, uint32_t id) {
    for (int i = 0; i < std::min(q.tkhd_count, kMp4Tracks); ++i)
        if (q.tracks[i].id == id) return &q.tracks[i];
    return nullptr;
}

uint32_t BitRate(uint64_t bytes, double playtime) {
    const double rate = static_cast<double>(bytes) * 8 / playtime;
    return rate >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(rate);
}

// The time scale and duration of a movie or media header (after the
// creation and modification times, 64-bit in version 1); a duration of all
// ones means the writer did not know it, and reads 0.
void ReadScaleAndDuration(const uint8_t* b, uint32_t& scale, uint64_t& duration) {
    if (b[8] == 1) {
        scale = ReadU32BE(b + 28);
        duration = ReadU64BE(b + 32);
        if (duration == UINT64_MAX) duration = 0;
    } else {
        scale = ReadU32BE(b + 20);
        duration = ReadU32BE(b + 24);
        if (duration == UINT32_MAX) duration = 0;
    }
}

void OnMovieHeader(Mp4Reader& r, const AtomEntry& e, QtStruct& q) {
    uint8_t b[40];
    ReadBoxHead(r, e, b, sizeof b);
    ReadScaleAndDuration(b, q.time_scale, q.duration);
    q.playtime = q.time_scale != 0 ? static_cast<double>(q.duration) / q.time_scale : 0;
}

void OnMediaHeader(Mp4Reader& r, const AtomEntry& e, QtStruct& q) {
    uint8_t b[40];
    ReadBoxHead(r, e, b, sizeof b);
    Mp4Track* t = CurrentTrack(q);
    if (t == nullptr) return;
    ReadScaleAndDuration(b, t->media_scale, t->media_duration);
    // The language: three letters of five bits each, offset by 0x60.
    const uint16_t code = ReadU16BE(b + (b[8] == 1 ? 36 : 28));
    const char letters[3] = {static_cast<char>((code >> 10 & 31) + 0x60), static_cast<char>((code >> 5 & 31) + 0x60),
                             static_cast<char>((code & 31) + 0x60)};
    if (code != 0 && code != 0x7FFF && letters[0] >= 'a' && letters[1] >= 'a' && letters[2] >= 'a')
        t->language.assign(letters, 3);
}

// The whole length of a fragmented movie, in the movie's time scale.
void OnMovieExtendsHeader(Mp4Reader& r, const AtomEntry& e, QtStruct& q) {
    uint8_t b[20];
    ReadBoxHead(r, e, b, sizeof b);
    const uint64_t duration = b[8] == 1 ? ReadU64BE(b + 12) : ReadU32BE(b + 12);
    q.mehd_duration = duration == UINT64_MAX || (b[8] != 1 && duration == UINT32_MAX) ? 0 : duration;
}

// The sum of the track's sample durations listed in the movie box.
void OnSampleTimes(Mp4Reader& r, const AtomEntry& e, QtStruct& q, ByteBlock& scratch) {
    Mp4Track* t = CurrentTrack(q);
    if (t == nullptr || e.length < 16) return;
    uint8_t head[16];
    ReadBoxHead(r, e, head, sizeof head);
    uint64_t ticks = 0;
    ForEachRecord(r, e, 16, ReadU32BE(head + 12), 8, scratch,
                  [&](const uint8_t* b) { ticks += uint64_t{ReadU32BE(b)} * ReadU32BE(b + 4); });
    t->sample_ticks = ticks;
}

void OnHandler(Mp4Reader& r, const AtomEntry& e, QtStruct& q) {
    uint8_t b[20];
    ReadBoxHead(r, e, b, sizeof b);
    if (std::memcmp(b + 16, "vide", 4) == 0) {
        q.handler = 0;
        if (q.track_types.size() < 20) q.track_types += 'v';
    } else if (std::memcmp(b + 16, "soun", 4) == 0) {
        q.handler = 1;
        if (q.track_types.size() < 20) q.track_types += 'a';
    } else {
        q.handler = -2;
        // Subtitle and caption tracks: named by their sample entry.
        if (Mp4Track* t = CurrentTrack(q); t != nullptr && (std::memcmp(b + 16, "sbtl", 4) == 0 ||
                                                             std::memcmp(b + 16, "text", 4) == 0 ||
                                                             std::memcmp(b + 16, "subt", 4) == 0 ||
                                                             std::memcmp(b + 16, "clcp", 4) == 0))
            t->subtitle_fourcc = "?";
    }
}

// Sample sizes: the track's byte total, and for video its frame count.
void OnSampleSizes(Mp4Reader& r, const AtomEntry& e, QtStruct& q, ByteBlock& scratch) {
    Mp4Track* t = CurrentTrack(q);
    if ((q.handler != 0 && q.handler != 1) || t == nullptr) return;
    uint8_t head[20];
    ReadBoxHead(r, e, head, sizeof head);
    const uint32_t sample_size = ReadU32BE(head + 12);
    const uint32_t count = ReadU32BE(head + 16);
    uint64_t total = 0;
    if (sample_size != 0) {
        total = uint64_t{sample_size} * count;  // every sample has that size
    } else {
        ForEachRecord(r, e, 20, count, 4, scratch, [&](const uint8_t* b) { total += ReadU32BE(b); });
    }
    t->bytes = total;
    if (q.handler == 0) {
        if (q.video_id_count < kMp4Tracks) q.video_ids[q.video_id_count++] = t->id;
        t->frames = count;
    } else if (q.audio_id_count < kMp4Tracks) {
        q.audio_ids[q.audio_id_count++] = t->id;
    }
}

void OnTrackDefaults(Mp4Reader& r, const AtomEntry& e, QtStruct& q) {
    uint8_t b[28];
    ReadBoxHead(r, e, b, sizeof b);
    const uint32_t id = ReadU32BE(b + 12);
    int i = 0;
    while (i < q.defaults_count && q.defaults[i].id != id) ++i;
    if (i == kMp4Tracks) return;
    if (i == q.defaults_count) ++q.defaults_count;
    q.defaults[i] = {id, ReadU32BE(b + 20), ReadU32BE(b + 24)};
}

// A track fragment header: the track, and the default duration and size of
// its samples (its own, else the movie's defaults for the track).
void OnFragmentHeader(Mp4Reader& r, const AtomEntry& e, QtStruct& q) {
    uint8_t b[40];
    ReadBoxHead(r, e, b, sizeof b);
    const uint32_t flags = ReadU24BE(b + 9);
    q.traf_track = ReadU32BE(b + 12);
    q.traf_duration = q.traf_size = 0;
    for (int i = 0; i < q.defaults_count; ++i)
        if (q.defaults[i].id == q.traf_track) {
            q.traf_duration = q.defaults[i].duration;
            q.traf_size = q.defaults[i].size;
        }
    size_t p = 16;
    if (flags & 0x01) p += 8;  // base data offset
    if (flags & 0x02) p += 4;  // sample description index
    if (flags & 0x08) {
        q.traf_duration = ReadU32BE(b + p);
        p += 4;
    }
    if (flags & 0x10) q.traf_size = ReadU32BE(b + p);
    if (q.track_id_duration < 0) {
        // The durations of the first video track count, or of the first
        // audio track in a file without video.
        q.track_id_duration = q.video_id_count > 0 ? q.video_ids[0] : q.audio_id_count > 0 ? q.audio_ids[0] : 0;
    }
}

// A track fragment run: sample durations and sizes, listed or by default.
void OnFragmentRun(Mp4Reader& r, const AtomEntry& e, QtStruct& q, ByteBlock& scratch) {
    if (e.length < 16) return;
    uint8_t head[16];
    ReadBoxHead(r, e, head, sizeof head);
    const uint32_t flags = ReadU24BE(head + 9);
    const uint32_t count = ReadU32BE(head + 12);
    size_t p = 16;
    if (flags & 0x001) p += 4;  // data offset
    if (flags & 0x004) p += 4;  // first sample flags
    const size_t record = 4 * ((flags >> 8 & 1) + (flags >> 9 & 1) + (flags >> 10 & 1) + (flags >> 11 & 1));
    uint64_t durations = 0, sizes = 0;
    if (record == 0) {
        durations = uint64_t{count} * q.traf_duration;
        sizes = uint64_t{count} * q.traf_size;
    } else {
        ForEachRecord(r, e, p, count, record, scratch, [&](const uint8_t* b) {
            size_t f = 0;
            if (flags & 0x100) durations += ReadU32BE(b + f), f += 4;
            else durations += q.traf_duration;
            if (flags & 0x200) sizes += ReadU32BE(b + f);
            else sizes += q.traf_size;
        });
    }
    Mp4Track* t = FindTrack(q, q.traf_track);
    if (t != nullptr) t->fragment_ticks += durations;  // in the track's own time scale
    else if (q.tkhd_count > 0) t = &q.tracks[0];
    if (t == nullptr) return;
    t->bytes += sizes;
    t->frames += count;
}

// Applies to each entry, in file order, the rule of its path.
void EntryPass(Mp4Reader& r, const std::vector<AtomEntry>& entries, QtStruct& q, FileInfo* fi) {
    ByteBlock scratch;
    for (const AtomEntry& e : entries) {
        uint8_t b[32];
        switch (e.kind) {
        case Mp4Box::kFtyp:
            ReadBoxHead(r, e, b, 12);
            q.brand = FourccText(b + 8);
            break;
        case Mp4Box::kMoov:
            q.missing &= ~1;
            q.moov_position = e.position;
            break;
        case Mp4Box::kCmov: q.compressed = true; break;
        case Mp4Box::kMvhd: OnMovieHeader(r, e, q); break;
        case Mp4Box::kTrak: q.missing &= ~2; break;
        case Mp4Box::kTkhd:
            ReadBoxHead(r, e, b, 32);
            if (q.tkhd_count < kMp4Tracks) q.tracks[q.tkhd_count].id = ReadU32BE(b + (b[8] == 1 ? 28 : 20));
            ++q.tkhd_count;
            break;
        case Mp4Box::kMdhd: OnMediaHeader(r, e, q); break;
        case Mp4Box::kHdlr: OnHandler(r, e, q); break;
        case Mp4Box::kStts: OnSampleTimes(r, e, q, scratch); break;
        case Mp4Box::kStsz: OnSampleSizes(r, e, q, scratch); break;
        case Mp4Box::kStsd:
            if (Mp4Track* t = CurrentTrack(q); t != nullptr && q.handler == -2 && !t->subtitle_fourcc.empty()) {
                ReadBoxHead(r, e, b, 24);
                t->subtitle_fourcc.assign(reinterpret_cast<const char*>(b + 20), 4);
            }
            if (q.video_count + q.audio_count + q.other_count >= kMp4Tracks) return;
            ReadSampleDescriptions(r, e, q);
            if (q.handler == 0) ++q.video_count;
            else if (q.handler == 1) ++q.audio_count;
            else if (q.handler == -2) ++q.other_count;
            break;
        case Mp4Box::kMeta: ReadMetadata(r, e, q, fi); break;
        case Mp4Box::kChpl: ReadChapters(r, e, q); break;
        case Mp4Box::kElng:
            // A BCP 47 tag after the full box header, ended by a zero byte.
            if (Mp4Track* t = CurrentTrack(q); t != nullptr && ActiveFields() != nullptr) {
                ReadBoxHead(r, e, b, sizeof b);
                const size_t end = static_cast<size_t>(std::min<uint64_t>(e.length, sizeof b));
                for (size_t at = 12; at < end && b[at] > 0x20 && b[at] < 0x7F; ++at) t->extended_language += static_cast<char>(b[at]);
            }
            break;
        case Mp4Box::kChap:
            // Track IDs, four bytes each, after the box header.
            ReadBoxHead(r, e, b, sizeof b);
            for (size_t at = 8; at + 4 <= std::min<uint64_t>(e.length, sizeof b); at += 4)
                if (q.chapter_track_ids.size() < 4) q.chapter_track_ids.push_back(ReadU32BE(b + at));
            break;
        case Mp4Box::kMehd: OnMovieExtendsHeader(r, e, q); break;
        case Mp4Box::kTrex: OnTrackDefaults(r, e, q); break;
        case Mp4Box::kTfhd: OnFragmentHeader(r, e, q); break;
        case Mp4Box::kTrun: OnFragmentRun(r, e, q, scratch); break;
        default: break;
        }
    }
}

// A track's own length in seconds: its media header's duration, or the sum
// of its sample durations in the movie box and in the fragments when that is
// longer; 0 when its time scale is unknown.
double TrackSeconds(const Mp4Track& t) {
    if (t.media_scale == 0) return 0;
    return static_cast<double>(std::max(t.media_duration, t.sample_ticks + t.fragment_ticks)) / t.media_scale;
}

// The seconds of the samples a track's movie box and fragments list.
double SampleSeconds(const Mp4Track& t, uint32_t movie_scale) {
    const uint32_t scale = t.media_scale != 0 ? t.media_scale : movie_scale;
    return scale != 0 ? static_cast<double>(t.sample_ticks + t.fragment_ticks) / scale : 0;
}

// The track's own length, or `movie` seconds when the track states none.  In
// a file whose fragments end early, what its samples span.
double TrackSecondsOr(const QtStruct& q, const Mp4Track& t, double movie) {
    const double seconds = q.fragments_cut ? SampleSeconds(t, q.time_scale) : TrackSeconds(t);
    return seconds > 0 ? seconds : movie;
}

// A fragmented file cut short keeps the extends header of the whole movie
// (a recording, a download that stopped): the fragments' span, when every
// fragment of the file was walked and they end more than half a second (and
// 1 %) before that length; else 0.
double CutFragmentsSpan(const QtStruct& q, double mehd_seconds) {
    if (!q.walk_complete) return 0;
    double span = 0;
    for (int i = 0; i < std::min(q.tkhd_count, kMp4Tracks); ++i) span = std::max(span, SampleSeconds(q.tracks[i], q.time_scale));
    return span > 0 && span < mehd_seconds - std::max(0.5, mehd_seconds * 0.01) ? span : 0;
}

// The play time of a fragmented movie: the length its extends header gives
// for the whole movie; without one, the movie header's duration or the
// durations of the track that counts, whichever is longer (the movie header
// of most packagers already covers the fragments).  Then the rates: bytes
// over the play time, and frames over the track's own length.
void Timing(QtStruct& q) {
    if (q.moof_count > 0 && q.time_scale != 0) {
        const Mp4Track* t = FindTrack(q, static_cast<uint32_t>(q.track_id_duration));
        const double mehd = static_cast<double>(q.mehd_duration) / q.time_scale;
        const double cut_span = q.mehd_duration != 0 ? CutFragmentsSpan(q, mehd) : 0;
        q.fragments_cut = cut_span > 0;
        if (q.fragments_cut) {
            q.playtime = cut_span;
        } else if (q.mehd_duration != 0) {
            q.playtime = mehd;
        } else if (t != nullptr) {
            q.playtime = std::max(q.playtime, SampleSeconds(*t, q.time_scale));
        }
    }
    for (int i = 0; i < std::min(q.tkhd_count, kMp4Tracks); ++i) {
        Mp4Track& t = q.tracks[i];
        const double seconds = TrackSecondsOr(q, t, q.playtime);
        if (seconds > 0) t.frame_rate = t.frames / seconds;
        // A video track's rate over its own length (it may start late or end
        // early); the other tracks' over the movie's.
        const bool video = std::find(q.video_ids, q.video_ids + q.video_id_count, t.id) != q.video_ids + q.video_id_count;
        const double span = video ? seconds : q.playtime;
        if (span > 0) t.bitrate = BitRate(t.bytes, span);
    }
}

// A track's id, language, length and measured rate.
void NoteTrackFields(const QtStruct& q, const Mp4Track& t, StreamFields& f) {
    f.id = t.id;
    // The ISO 639-2 code as other containers give it; the extended tag where
    // the header states none ("und").
    if (!t.language.empty() && t.language != "und") f.language = t.language;
    else if (!t.extended_language.empty()) f.language = t.extended_language;
    const double seconds = TrackSecondsOr(q, t, 0);
    if (seconds > 0) f.duration = seconds;
    if (!f.bit_rate && t.bitrate > 0) {
        f.bit_rate = t.bitrate;
        f.bit_rate_measured = true;
    }
}

void WriteVideoLines(QtStruct& q, FileInfo* fi) {
    // The last AVC SPS speaks for the tracks whose entry states no scan.
    const char* avc_scan = q.sps_parsed && q.sps.frame_mbs_only != 0 ? "Progressive" : "interlace";
    for (int i = 0; i < q.video_count; ++i) {
        const Mp4Track* t = i < q.video_id_count ? FindTrack(q, q.video_ids[i]) : nullptr;
        uint32_t frames = t != nullptr ? t->frames : 0;
        if (frames == 0 && q.moof_count > 0) {
            // The walk's count for the track whose place holds the (i+1)-th 'v'.
            int seen = 0;
            for (size_t j = 0; j < q.track_types.size(); ++j) {
                if (q.track_types[j] != 'v' || seen++ != i) continue;
                if (j + 1 <= 21) frames = q.walk_frames[j + 1];
                break;
            }
        }
        const Mp4Video& v = q.video[i];
        const char* scan = v.scan.empty() ? avc_scan : v.scan.c_str();
        StreamFields f;
        if (ActiveFields() != nullptr) {
            f = v.fields;
            if (!f.width && v.width > 0 && v.height > 0) {
                f.width = v.width;
                f.height = v.height;
            }
            if (!f.dar_num && f.width) SetDisplayAspect(f, *f.width, *f.height, q.pasp_h != 0 ? q.pasp_h : 1,
                                                         q.pasp_v != 0 ? q.pasp_v : 1);
            if (frames > 0) f.frames = frames;
            if (t != nullptr) {
                if (!f.fps_num && PlausibleFrameRate(t->frame_rate)) SetFrameRate(f, t->frame_rate);
                NoteTrackFields(q, *t, f);
            }
        }
        AddVideoLine(fi, Sprintf("%dx%d [%s] %dBit %.3ffps %.3fkbps %uf %s", v.width, v.height, v.codec.c_str(), v.depth,
                                 Figure(t != nullptr ? t->frame_rate : 0), (t != nullptr ? t->bitrate : 0) * 0.001,
                                 frames, scan)
                             .c_str(),
                     std::move(f));
    }
}

void WriteAudioLines(QtStruct& q, FileInfo* fi) {
    for (int i = 0; i < q.audio_count; ++i) {
        const Mp4Audio& a = q.audio[i];
        StreamFields f;
        if (ActiveFields() != nullptr) {
            f = a.fields;
            if (!f.sample_rate && a.samplerate > 0) f.sample_rate = static_cast<int>(a.samplerate);
            if (!f.channels && a.channels > 0) f.channels = a.channels;
            if (!f.bit_depth && a.sample_size > 0 && f.codec.starts_with("pcm")) f.bit_depth = a.sample_size;
            if (const Mp4Track* t = i < q.audio_id_count ? FindTrack(q, q.audio_ids[i]) : nullptr) NoteTrackFields(q, *t, f);
        }
        if (a.aac_form != Mp4AacForm::kNone) {
            // AAC: the esds rate, or the samples' bytes over the track's length.
            const Mp4Track* t = i < q.audio_id_count ? FindTrack(q, q.audio_ids[i]) : nullptr;
            const double seconds = t == nullptr ? 0 : TrackSecondsOr(q, *t, q.playtime);
            AddAudioLine(fi, AacTrackLine(a, seconds > 0 ? BitRate(t->bytes, seconds) : 0).c_str(), std::move(f));
            continue;
        }
        if (!a.line.empty()) {
            AddAudioLine(fi, a.line.c_str(), std::move(f));
            continue;
        }
        const Mp4Track* t = i < q.audio_id_count ? FindTrack(q, q.audio_ids[i]) : nullptr;
        AddAudioLine(fi, Sprintf("[%s] %uHz %dch %dBit %.3fkbps", a.codec.c_str(), a.samplerate,
                                 a.channels, a.sample_size, (t != nullptr ? t->bitrate : 0) * 0.001)
                             .c_str(),
                     std::move(f));
    }
}

// Subtitle and caption tracks, and the chapters, for the structured view.
void NoteOtherTracks(const QtStruct& q) {
    if (ActiveFields() == nullptr) return;
    for (int i = 0; i < std::min(q.tkhd_count, kMp4Tracks); ++i) {
        const Mp4Track& t = q.tracks[i];
        if (t.subtitle_fourcc.size() != 4) continue;
        if (std::find(q.chapter_track_ids.begin(), q.chapter_track_ids.end(), t.id) != q.chapter_track_ids.end()) continue;
        StreamFields f;
        f.kind = StreamKind::kSubtitle;
        f.codec = CodecIdOfFourcc(t.subtitle_fourcc);
        // QuickTime text ('text') is also what chapter tracks are made of:
        // only the subtitle formats count as streams.
        if (f.codec.empty()) continue;
        NoteTrackFields(q, t, f);
        NoteStream(std::move(f));
    }
    for (const ChapterFields& c : q.chapters) NoteChapter(c.start, c.name);
}

void WriteReport(QtStruct& q, bool wide, FileInfo* fi) {
    WriteVideoLines(q, fi);
    WriteAudioLines(q, fi);
    NoteOtherTracks(q);
    const char* error = nullptr;
    if (q.missing == 3) error = SJIS("moov,trakがありません");
    else if (q.missing == 2) error = SJIS("trakがありません");
    else if (q.missing == 1) error = SJIS("moovがありません");
    if (q.compressed) error = SJIS("ヘッダ圧縮がかかっているので解析できません");
    if (error != nullptr) {
        SetText(fi->format_line[0], error);
        fi->format_count = 1;
    }
    if (!q.brand.empty()) {
        AddBrandLines(q, fi);
        if (q.moof_count > 0) AddExtraLine(fi, Sprintf("MovieFragment(%d)", static_cast<int>(q.moof_count)).c_str());
    }
    if (q.moov_position != 0)
        AddExtraLine(fi, ("moov chunk " + FormatThousands(static_cast<int64_t>(q.moov_position))).c_str());
    SetText(fi->label, wide ? "[Quick Time(64BitAtom)]" : "[Quick Time]");
    fi->playtime = q.playtime;
}

}  // namespace

int ParseQuickTime(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    Mp4Reader reader(f);
    QtStruct q;
    std::vector<AtomEntry> entries;
    Walker w{reader, q, entries};
    Walk(w, 0, f.size, 0, Mp4Box::kFile);
    q.walk_complete = !w.full;
    if (w.full) Trace("mp4: the walk stopped after %zu boxes, %zu listed", w.boxes, entries.size());

    CollectStartOffsets(reader, entries, q);
    EntryPass(reader, entries, q, fi);
    if (ActiveFields() != nullptr) ReadChapterTrack(reader, entries, q);
    Timing(q);
    WriteReport(q, w.wide, fi);
    return 0;
}

}  // namespace kvx
