// SPDX-License-Identifier: MIT
// Transport stream parser: packet layout, the head and tail windows, the
// last video PTS under a time limit, play time and the report lines.
#include "mpegts.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>

#include "buffer.h"
#include "cp932.h"
#include "makeformat.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr uint32_t kHeadBytes = 10 * 1024 * 1024;
constexpr uint32_t kTailPackets = 10000;
constexpr uint32_t kFirstTailPackets = 512;  // the part of the tail window read first
constexpr uint64_t kTailSearchMs = 5000;

uint64_t SteadyMilliseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

thread_local TsClock t_clock = nullptr;

uint64_t Now() { return t_clock != nullptr ? t_clock() : SteadyMilliseconds(); }

// Ends the analysis with one format line.
int Fail(FileInfo* fi, const char* utf8) {
    fi->format_count = 1;
    SetText(fi->format_line[0], Utf8ToCp932(utf8).c_str());
    return 1;
}

// The lines that describe the recording, after the walk and the tail search.
void WriteReport(const TsParse& t, FileInfo* fi) {
    const TsPat& pat = t.pat;
    std::string pmt;
    if (pat.pmt_count == 1) {
        size_t lowest = 0;
        while (lowest < kTsPids && !pat.pmt_pid.test(lowest)) ++lowest;
        pmt = Sprintf("PMT 0x%.4X", static_cast<unsigned>(lowest));
    } else {
        pmt = Sprintf("PMT(%d)", pat.pmt_count);
    }
    if (pat.pmt_pid.test(0x1FC8)) AppendText(pmt, "1seg", kJoinSpace);

    int subtitles = 0, others = 0;
    for (int pid = 0; pid < kTsPids; ++pid) {
        subtitles += t.private_kind[pid] == kTsSubtitle;
        others += t.other_type[pid] == 0x0D;
    }
    std::string notes;
    if (subtitles != 0) AppendText(notes, Sprintf(SJIS("字幕(%d)"), subtitles), kJoinSpace);
    if (others != 0) AppendText(notes, Sprintf(SJIS("その他(%d)"), others), kJoinSpace);

    const std::string service = Sprintf("%s(%d)", t.service_name.c_str(), pat.first_program);
    const char* table = t.bd_recorder ? "SIT" : "EIT";
    const std::string tables = t.sit_pos == 0 && t.eit_pos == 0
                                   ? Sprintf("%s(-)", table)
                                   : Sprintf("%s(0x%llX)", table,
                                             static_cast<unsigned long long>(t.bd_recorder ? t.sit_pos : t.eit_pos));
    AddExtraLine(fi, Sprintf("%s/%s/%s/%s/%s", t.bd_recorder ? "BDRip" : "PCRec", service.c_str(), pmt.c_str(),
                             notes.c_str(), tables.c_str()).c_str());

    const int pcr = t.pcrpid != 0 ? t.pcrpid : t.oneseg;
    const std::string pcr_text = pcr != 0 ? Sprintf("PCR PID 0x%.4X", pcr) : std::string();
    AddExtraLine(fi, Sprintf("%s / %s", t.first_packet_text.c_str(), pcr_text.c_str()).c_str());

    AddExtraLine(fi, fi->playtime != 0 ? Sprintf(SJIS("総平均bitrate %.3fkbps"), Figure(fi->filesize * 8 / fi->playtime / 1000)).c_str()
                                       : SJIS("総平均bitrate ---fkbps"));
    if (t.sync_lost)
        AddExtraLine(fi, Sprintf(SJIS("Syncが壊れています(0x%llxByte)"), static_cast<unsigned long long>(t.sync_lost_at)).c_str());
    const std::string sps = SpsNotesText(t.sps);
    if (!sps.empty()) AddExtraLine(fi, sps.c_str());
    SetText(fi->label, Sprintf("[MPEG2-TS(%u)]", t.props.packet_size).c_str());
}

}  // namespace

int FindTsSync(const uint8_t* b, size_t n) {
    for (size_t i = 0; i + 192 < n; ++i) {
        if (b[i] != 0x47) continue;
        if (b[i + 188] == 0x47) return static_cast<int>(i);
        if (b[i + 192] == 0x47 && i > 3) return static_cast<int>(i - 4);
    }
    return -1;
}

int ReadTsProperties(MediaFile& f, TsProperties& p) {
    uint8_t b[1024 + 192] = {};
    SeekMediaFile(f, 0, kSeekBegin);
    const uint32_t n = ReadMediaFile(f, b, 1024);
    if (n == 0) return 2;
    if (n < 192) return 3;
    const int at = FindTsSync(b, n);
    if (at < 0) return 4;
    // The bytes from the pattern on are already in the block (FindTsSync
    // looked 192 bytes past it); past the bytes read they are zero.
    const uint8_t* q = b + at;
    if (q[0] == 0x47 && q[188] == 0x47) {
        p.packet_size = 188;
        p.dummylength = 0;
    } else if (q[0] != 0x47 && q[4] == 0x47) {
        p.packet_size = 192;
        p.dummylength = 4;
    } else {
        return 4;
    }
    p.file_size = f.size;
    p.headerdummy = static_cast<uint32_t>(at);
    p.tailfummy = static_cast<uint32_t>((p.file_size - p.headerdummy) % p.packet_size);
    p.packet_count = static_cast<uint32_t>((p.file_size - p.headerdummy - p.tailfummy) / p.packet_size);
    return 0;
}

void SetTsClockForTests(TsClock clock) { t_clock = clock; }

namespace {

// The backward search of the tail window, run over a growing part of it:
// `searched` packets at the end are done, the rest of the `size` bytes (the
// last packets of the window, all of them once it has grown whole) go next.
// The clock started once for the whole search.  Sets `found` or `time_limit`
// when the search has ended.
uint32_t SearchTail(const uint8_t* tail, size_t size, size_t searched, const TsProperties& props, uint64_t start,
                    int pid, bool& found, bool& time_limit) {
    const size_t ps = props.packet_size;
    uint8_t padded[188];
    const size_t packets = size / ps;
    for (size_t k = packets > searched ? packets - searched : 0; k-- > 0;) {
        if (Now() - start > kTailSearchMs) {
            time_limit = true;
            return 0;
        }
        size_t pos = k * ps + props.dummylength;
        if (pos >= size - 16 || !SeekTsSync(tail, size, pos)) continue;
        const uint8_t* p = TsPacketAt(tail, size, pos, padded);
        const TsPacketHeader h = ReadTsPacketHeader(p);
        uint32_t pts = 0;
        if (!h.unit_start || (h.adaptation & 1) == 0) continue;
        // The first found is the last in file order: the search ends there.
        if (pid < 0 ? FindVideoPts(p, pts) : h.pid == pid && FindPayloadPts(p, pts)) {
            found = true;
            return pts;
        }
    }
    return 0;
}

// The last video PTS of a tail window held whole, searched from its last
// packet back for at most 5,000 ms; 0 when none (`time_limit` tells why).
// With `pid` given, the last PTS of a PES of that PID instead.
uint32_t FindLastPts(const uint8_t* tail, size_t size, const TsProperties& props, bool& time_limit, int pid) {
    time_limit = false;
    if (size <= 16) return 0;
    bool found = false;
    return SearchTail(tail, size, 0, props, Now(), pid, found, time_limit);
}

}  // namespace

int ParseMpegTs(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return Fail(fi, "[MPEG2-TS]ファイルオープンエラー");
    MediaFileCloser closer{f};
    std::unique_ptr<TsParse> parse(new (std::nothrow) TsParse);
    if (!parse) return Fail(fi, "[MPEG2-TS]バッファ確保エラー");
    TsParse& t = *parse;
    switch (ReadTsProperties(f, t.props)) {
        case 2: return Fail(fi, "[MPEG2-TS]ファイルリードエラー");
        case 3: return Fail(fi, "[MPEG2-TS]ファイルサイズが小さいので処理できません。");
        case 4: return Fail(fi, "[MPEG2-TS]Packetサイズリードエラー");
    }
    const TsProperties& pr = t.props;
    AddExtraLine(fi, Sprintf(SJIS("Header skip %uByte/余剰size %uByte/総パケット数 %u"), pr.headerdummy, pr.tailfummy,
                             pr.packet_count).c_str());

    // The head window, and the tail window (taken from the head when it lies inside).
    const uint64_t data_size = pr.file_size - pr.headerdummy - pr.tailfummy;
    const uint64_t tail_size = std::min<uint64_t>(uint64_t{pr.packet_size} * kTailPackets, data_size);
    const uint64_t tail_at = pr.headerdummy + data_size - tail_size;  // file position
    ByteBlock head;
    if (!TryResize(head, static_cast<size_t>(std::min<uint64_t>(data_size, kHeadBytes))))
        return Fail(fi, "[MPEG2-TS]先頭バッファ確保エラー");
    // The head is this parser's alone unless the tail window, read later,
    // overlaps it without lying inside it: then the cache keeps the head's
    // bytes for the tail, else they go straight into the head block.
    const uint64_t head_end = pr.headerdummy + head.size();
    const bool head_shared = tail_at < head_end && tail_at + tail_size > head_end;
    SeekMediaFile(f, pr.headerdummy, kSeekBegin);
    const uint32_t got = head.empty() ? 0
                                      : ReadMediaFile(f, head.data(), static_cast<uint32_t>(head.size()),
                                                      head_shared ? kKeepInCache : kCallerKeeps);
    if (got == 0) return Fail(fi, "[MPEG2-TS]先頭バッファリードエラー");
    t.head = head.data();
    t.head_size = got;

    const bool tail_in_head = tail_at + tail_size <= pr.headerdummy + t.head_size;
    if (PatSeek(t) != 0) return Fail(fi, "[MPEG2-TS]PATが見つかりません。");
    if (ParsePmts(t) != 0) return Fail(fi, "[MPEG2-TS]PMT Stream Count が0です。");
    ScanTablePositions(t);
    WalkHead(t, fi);

    // Without video time stamps (a radio service, an audio rendition) the
    // first audio stream times the file.
    const int audio = t.first_audio_pid;
    const bool by_audio = !t.start_pts_found && audio >= 0 && t.pts_seen.test(static_cast<size_t>(audio));
    if (by_audio) t.start_pts = t.first_pts[audio];
    const int pts_pid = by_audio ? audio : -1;
    if (tail_in_head) {
        t.last_pts = FindLastPts(t.head + (tail_at - pr.headerdummy), static_cast<size_t>(tail_size), pr,
                                 t.time_limit, pts_pid);
    } else {
        // The tail window is read backwards from its end, in parts four
        // times larger each: the last PTS normally lies in the last packets,
        // and the search goes back from there over the packets each part
        // adds, so the packets searched and the result are those of the
        // whole window.
        TailWindow tail;
        if (tail.Init(f, pr.headerdummy + data_size, static_cast<size_t>(tail_size),
                      size_t{kFirstTailPackets} * pr.packet_size, 4) != 0)
            return 1;
        const uint64_t start = Now();
        size_t searched = 0;
        bool found = false;
        while (!found && !t.time_limit && tail.Grow()) {
            t.last_pts = SearchTail(tail.data(), tail.held(), searched, pr, start, pts_pid, found, t.time_limit);
            searched = tail.held() / pr.packet_size;
        }
        if (!found && !t.time_limit && tail.held() < tail_size) return 1;  // the read came up short
    }
    CloseMediaFile(f);
    if (t.last_pts != 0) {
        fi->playtime = static_cast<uint32_t>(t.last_pts - t.start_pts) / 90000.0;
    } else {
        fi->playtime = 0;
        AddExtraLine(fi, t.time_limit ? SJIS("5秒以内に最終PTSが見つからないので再生時間0になります")
                                      : SJIS("最終PTSが見つからないので再生時間0になります"));
    }
    Trace("mpegts: packets %u of %u bytes, head %zu, tail %llu at %llu, PTS %u..%u", pr.packet_count, pr.packet_size,
          t.head_size, static_cast<unsigned long long>(tail_size), static_cast<unsigned long long>(tail_at),
          t.start_pts, t.last_pts);
    WriteReport(t, fi);
    return 0;
}

}  // namespace kvx
