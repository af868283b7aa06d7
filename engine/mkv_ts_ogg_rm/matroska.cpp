// SPDX-License-Identifier: MIT
// Matroska and WebM parser: the top-level scan of the first mebibyte, the
// walks of Chapters, Info and Tracks, and the report's assembly.
#include "matroska.h"

#include "codec_ids.h"

#include <algorithm>

#include "buffer.h"
#include "cp932.h"
#include "mediafile.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

// Real files nest a few levels deep; a hostile one could nest hundreds of
// thousands of two-byte headers in one mebibyte.
constexpr int kMaxWalkDepth = 8;

// Where the top-level elements lie; position 0 means not found.
struct TopLevelPositions {
    EbmlElement ebml, segment, seekhead, info, tracks, chapters;
    uint64_t first_cluster = 0;
};

// Scans the elements that follow one another from `start` up to `end`,
// recording the top-level ones, until the first Cluster.
void FlatElementID(ByteView head, uint64_t start, uint64_t end, TopLevelPositions& t) {
    uint64_t pos = start;
    while (pos < end) {
        EbmlElement e;
        if (!ReadElementHeader(head, pos, e)) return;
        if (e.value == kMkvCluster) {
            t.first_cluster = pos;
            return;
        }
        switch (e.value) {
            case kMkvEbml: t.ebml = e; break;
            case kMkvSegment: t.segment = e; break;
            case kMkvSeekHead: t.seekhead = e; break;
            case kMkvInfo: t.info = e; break;
            case kMkvTracks: t.tracks = e; break;
            case kMkvChapters: t.chapters = e; break;
            default: break;
        }
        if (e.unknown_size) return;  // nothing after it can be found
        pos = e.end();
    }
}

void OnChapterElement(MkvState& s, const EbmlElement& e, int level) {
    if (e.value == 0x98 && e.size >= 1 && DataWithin(s.head, e) && s.head[e.data] == 1) ++s.chapter_minus_count;
    if (ActiveFields() == nullptr) return;
    // Top-level atoms: start time and first name, hidden ones left out.
    if (e.value == 0xB6 && level == 2) {
        if (s.chapter_hidden) s.chapters.pop_back();
        s.chapter_hidden = false;
        s.chapter_open = s.chapters.size() < KVX_FIELD_CHAPTERS;
        if (s.chapter_open) s.chapters.push_back({});
        return;
    }
    if (!s.chapter_open || s.chapter_hidden) return;
    if (e.value == 0x98 && level == 3 && ReadEbmlUnsigned(s.head, e) == 1) s.chapter_hidden = true;
    else if (e.value == 0x91 && level == 3) s.chapters.back().start = static_cast<double>(ReadEbmlUnsigned64(s.head, e)) / 1e9;
    else if (e.value == 0x85 && level == 4 && s.chapters.back().name.empty())
        s.chapters.back().name = CopyEbmlString(s.head, e, 256);
}

void OnInfoElement(MkvState& s, const EbmlElement& e) {
    switch (e.value) {
        case 0x2AD7B1:
            s.timecodescale = ReadEbmlUnsigned(s.head, e);
            break;
        case 0x4489:
            // The scale in force when the Duration is met.
            if (s.timecodescale == 0) s.timecodescale = 1000000;
            s.playtime = ByteToDuration(s.head, e, s.timecodescale);
            break;
        case 0x5741:
            s.wapp = CopyEbmlString(s.head, e, 256);
            break;
        default:
            break;
    }
}

// Whether the walk enters the element.  Which elements are entered depends
// on their first child for TrackEntry (TrackNumber) and Info; editions,
// top-level chapter atoms and the Video and Audio settings are entered
// whatever they start with, since muxers order those children differently.
bool Descends(MkvState& s, const EbmlElement& e, int level) {
    const uint32_t c = e.child_id;
    switch (s.context) {
        case kMkvChapters:
            if (c == 0x45B9 || c == 0x45BC || c == kMkvCrc32 || e.value == 0x45B9) return true;
            if (e.value == 0xB6 && level == 2) {
                ++s.chapter_count;  // nested atoms are neither counted nor entered
                return true;
            }
            return e.value == 0x80 && level == 3;  // the atom's ChapterDisplay
        case kMkvInfo:
            return c == kMkvCrc32 || c == 0x4489 || c == 0x4D80 || c == 0x6DEF || c == 0x73A4 || c == 0x2AD7B1;
        case kMkvTracks:
            // Colour, its mastering metadata and block addition mappings hold
            // only elements of their own, which the track walk reads as the
            // entry's naming and colour.
            return c == 0xAE || c == kMkvCrc32 || (e.value == 0xAE && c == 0xD7) || e.value == 0xE0 ||
                   e.value == 0xE1 || e.value == 0x55B0 || e.value == 0x55D0 || e.value == 0x41E4;
        default:
            return false;
    }
}

// Walks the elements from `start` up to `end`, the end of their parent.  An
// element larger than its parent, of unknown size, or a Void ends the level.
void Matroska_Parse_ElementID1(MkvState& s, uint64_t start, uint64_t end, int level) {
    if (level > kMaxWalkDepth) return;
    uint64_t pos = start;
    while (pos < end) {
        EbmlElement e;
        if (!ReadElementHeader(s.head, pos, e) || e.value == kMkvVoid) return;
        if (e.unknown_size || e.end() > end) return;
        if (e.value != kMkvEbml && e.value != kMkvSeekHead) {
            switch (s.context) {
                case kMkvChapters:
                    OnChapterElement(s, e, level);
                    break;
                case kMkvInfo:
                    OnInfoElement(s, e);
                    s.element_passed |= 1;
                    break;
                case kMkvTracks:
                    OnTrackElement(s, e, level);
                    if (s.track_pass == 1) s.element_passed |= 2;
                    break;
                default:
                    break;
            }
            if (Descends(s, e, level)) Matroska_Parse_ElementID1(s, e.data, e.end(), level + 1);
        }
        if (e.value == kMkvCluster && s.element_passed == 3) return;
        pos = e.end();
    }
}

// Walks one top-level element, starting at its own header.
void WalkTopLevel(MkvState& s, uint32_t context, const EbmlElement& e) {
    if (e.value == 0) return;  // not found
    s.context = context;
    Matroska_Parse_ElementID1(s, e.position, e.end(), 0);
}

// Subtitle and other entries, and the chapters, for the structured view.
void NoteMkvOthers(const MkvState& s) {
    if (ActiveFields() == nullptr) return;
    for (int i = 0; i < s.entry_count; ++i) {
        const uint32_t type = s.entry_types[i];
        if (type == 1 || type == 2) continue;
        StreamFields f;
        f.kind = type == 17 ? StreamKind::kSubtitle : StreamKind::kData;
        f.codec = CodecIdOfMatroska(s.entries[i].codec);
        ApplyMkvEntry(s, i + 1, f);
        NoteStream(std::move(f));
    }
    for (const ChapterFields& c : s.chapters) NoteChapter(c.start, c.name);
}

void AssembleReport(const MkvState& s, FileInfo* fi) {
    SetText(fi->writing_app, s.wapp.c_str());
    if (s.ssa_count + s.ass_count + s.vobsub_count + s.utf8_count != 0)
        AddExtraLine(fi, Sprintf(SJIS("字幕 SSA(%d) ASS(%d) VOBSUB(%d) UTF8(%d) %s"), s.ssa_count, s.ass_count,
                                 s.vobsub_count, s.utf8_count, s.subtitle_languages.c_str())
                             .c_str());
    if (s.chapter_count - s.chapter_minus_count != 0)
        AddExtraLine(fi, Sprintf(SJIS("チャプター(%d)"), s.chapter_count - s.chapter_minus_count).c_str());
    if (s.video_count != 0 && (!s.video[0].simple_block || !s.audio[0].simple_block))
        AddExtraLine(fi, SJIS("Blockが使われています"));
    const std::string encodings = ContentEncodingInfo(s);
    if (!encodings.empty()) AddExtraLine(fi, encodings.c_str());
    fi->playtime = s.playtime;
    SetText(fi->label, "[matroska]");
}

}  // namespace

int ParseMatroska(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) {
        Trace("matroska: cannot open");
        return 1;
    }
    MediaFileCloser closer{f};
    ByteBlock buffer;
    if (!ReadFileHead(f, kMkvHeadBytes, buffer)) {
        Trace("matroska: no memory for the head, or nothing read");
        return 1;
    }
    const uint32_t got = static_cast<uint32_t>(buffer.size());  // at most the mebibyte

    MkvState s;
    s.head = ByteView(buffer.data(), got);
    TopLevelPositions top;
    FlatElementID(s.head, 0, got, top);
    if (top.segment.value != 0) {
        // A Segment larger than the head (unfinished, or of unknown size) is
        // scanned as far as the bytes read.
        const uint64_t end = top.segment.unknown_size ? got : std::min<uint64_t>(top.segment.end(), got);
        FlatElementID(s.head, top.segment.data, end, top);
    }
    s.first_cluster = top.first_cluster;
    Trace("matroska: %u bytes, info %llu tracks %llu chapters %llu cluster %llu", got,
          static_cast<unsigned long long>(top.info.position), static_cast<unsigned long long>(top.tracks.position),
          static_cast<unsigned long long>(top.chapters.position), static_cast<unsigned long long>(top.first_cluster));

    WalkTopLevel(s, kMkvChapters, top.chapters);
    if (s.chapter_hidden) s.chapters.pop_back();
    WalkTopLevel(s, kMkvInfo, top.info);
    s.track_pass = 0;
    WalkTopLevel(s, kMkvTracks, top.tracks);
    s.track_pass = 1;
    s.track_entry_index = 0;
    WalkTopLevel(s, kMkvTracks, top.tracks);

    ParseClusterAndEncodings(s);
    ReadFirstFramesPastHead(f, s);
    MeasureBlocks(s);
    // A live recording states no Duration.
    if (s.playtime == 0) s.playtime = LastClusterSpan(f, s);
    ReportMkvVideo(s, fi);
    ReportMkvAudio(s, fi);
    NoteMkvOthers(s);
    AssembleReport(s, fi);
    return 0;
}

}  // namespace kvx
