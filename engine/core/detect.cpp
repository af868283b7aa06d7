// SPDX-License-Identifier: MIT
#include "detect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bytes.h"
#include "cp932.h"
#include "makeformat.h"
#include "messages.h"
#include "names.h"
#include "mpeg/aac.h"
#include "mpeg/ac3.h"
#include "mpeg/latm.h"
#include "mpeg/mpeg_audio.h"
#include "record.h"
#include "tags.h"
#include "trace.h"

namespace kvx {

// ---- DetectBuffer ---------------------------------------------------------

void DetectBuffer::Free::operator()(uint8_t* p) const { std::free(p); }

namespace {

// A zero-filled block of kLimit + kPad bytes, so any byte past what a read has stored reads as 0.
// Null when the allocation fails; Restart, Prime, All and Find then do nothing or report failure.
uint8_t* NewStorage() { return static_cast<uint8_t*>(std::calloc(DetectBuffer::kLimit + DetectBuffer::kPad, 1)); }

// The block a thread lends to one DetectBuffer at a time, allocated at first use and kept for the
// thread's life; `in_use` marks it lent.
struct ThreadStorage {
    std::unique_ptr<uint8_t, DetectBuffer::Free> bytes;
    bool in_use = false;
};

}  // namespace

// The first live DetectBuffer on a thread borrows the shared block; one made while that one lives
// gets a block of its own, freed by owned_. When the shared allocation fails, the block is not
// marked lent.
DetectBuffer::DetectBuffer(MediaFile& f, uint64_t start) : file_(&f) {
    thread_local ThreadStorage shared;
    if (!shared.in_use) {
        if (!shared.bytes) shared.bytes.reset(NewStorage());
        storage_ = shared.bytes.get();
        if (storage_ != nullptr) {
            in_use_ = &shared.in_use;
            *in_use_ = true;
        }
    } else {
        owned_.reset(NewStorage());
        storage_ = owned_.get();
    }
    Restart(start);
}

// Wraps bytes already in memory: at most kLimit are copied and all of them count as loaded, so
// Load, which returns once loaded_ reaches n_, never reads.
DetectBuffer::DetectBuffer(const uint8_t* data, size_t n) : owned_(NewStorage()), storage_(owned_.get()) {
    if (!storage_) return;
    n_ = loaded_ = std::min(n, kLimit);
    std::memcpy(storage_, data, n_);
}

// Only a borrowed block is handed back, cleared over its loaded part so that the next borrower
// again finds zeros past its own reads; an owned block is freed by owned_.
DetectBuffer::~DetectBuffer() {
    if (in_use_ != nullptr) {
        std::memset(storage_, 0, loaded_);
        *in_use_ = false;
    }
}

// Zeros what the last window loaded, then opens a window on the file from `start` with n_ the
// bytes left, capped at kLimit: a 1000-byte file restarted at 100 has n_ = 900, and a start at or
// past the end gives an empty window.
void DetectBuffer::Restart(uint64_t start) {
    if (!storage_ || file_ == nullptr) return;
    std::memset(storage_, 0, loaded_);
    start_ = start;
    loaded_ = 0;
    n_ = start < file_->size ? static_cast<size_t>(std::min<uint64_t>(file_->size - start, kLimit)) : 0;
}

// Reads on from loaded_ to at least `end`, growing by doubling and by at least 64 KiB, never past
// n_. The first Load(1) reads 64 KiB; with 64 KiB loaded, Load(70000) reads to 128 KiB.
void DetectBuffer::Load(size_t end) {
    if (file_ == nullptr || loaded_ >= n_) return;
    size_t target = std::min(n_, std::max({end, loaded_ * 2, size_t{64 * 1024}}));
    SeekMediaFile(*file_, static_cast<int64_t>(start_ + loaded_), kSeekBegin);
    uint32_t want = static_cast<uint32_t>(target - loaded_);
    uint32_t got = ReadMediaFile(*file_, storage_ + loaded_, want);
    loaded_ += got;
    if (got < want) n_ = loaded_;  // the file ended early or a read failed
}

bool DetectBuffer::Prime() {
    if (!storage_) return false;
    Load(1);
    return loaded_ > 0;
}

uint8_t DetectBuffer::SlowAt(uint64_t i) {
    if (i >= n_) return 0;
    Load(static_cast<size_t>(i) + 1);
    return i < loaded_ ? storage_[i] : 0;
}

// Loads through i + len when it can but returns the pointer either way; bytes that could not be
// loaded read as the zeros the block holds.
const uint8_t* DetectBuffer::span(size_t i, size_t len) {
    if (i + len > loaded_) Load(i + len);
    return storage_ + i;
}

const uint8_t* DetectBuffer::All() {
    if (storage_ == nullptr) return nullptr;
    Load(n_);
    return storage_;
}

// Each round scans only what is loaded and loads more only when the scan reaches the loaded end,
// so an early hit costs no further reads. With 64 KiB loaded and no hit, the next round loads
// through byte 65537 but scans just that one byte, and the round after scans the rest. The result
// counts from the window's start.
int64_t DetectBuffer::Find(size_t from, size_t limit, uint8_t byte) {
    if (!storage_) return -1;
    limit = std::min(limit, n_);
    while (from < limit) {
        size_t to = std::min(limit, std::max(loaded_, from + 1));
        if (to > loaded_) Load(to);
        to = std::min(to, loaded_);
        if (to <= from) break;
        if (const void* hit = std::memchr(storage_ + from, byte, to - from))
            return static_cast<const uint8_t*>(hit) - storage_;
        from = to;
    }
    return -1;
}

bool DetectBuffer::HasZero(size_t limit) { return Find(0, limit, 0) >= 0; }

// ---- searches -------------------------------------------------------------

namespace {

// How many start positions the MPEG audio and AAC searches try, and a bound on the MPEG audio
// frame length they accept.
constexpr size_t kAudioWindow = 5120;

bool IsFrameAt(DetectBuffer& b, size_t at, MpegAudioHeader& h) {
    return IsMpegAudioFrame(b.span(at, 4), h);
}

// Packet size of two packets from `at` (188 or 192), or 0.
int TwoPacketCheck(DetectBuffer& b, size_t at) {
    // 0x47 is the transport stream sync byte; 188-byte packets are tried before 192-byte ones, so
    // data fitting both counts as 188.
    if (b.at(at) != 0x47) return 0;
    if (b.at(at + 188) == 0x47) return 188;
    if (b.at(at + 192) == 0x47) return 192;
    return 0;
}

bool StartsWith(DetectBuffer& b, size_t at, const char* text) {
    size_t len = std::strlen(text);
    return std::memcmp(b.span(at, len), text, len) == 0;
}

// Whether a video stream's first page (Theora, or an OGM video header)
// stands among the pages that begin logical streams at the start of an Ogg
// file: every stream's first page comes before any other page, in whatever
// order the streams were muxed.
bool OggStartsVideoStream(DetectBuffer& b) {
    // At most 32 first pages are walked, and only while the largest possible page header plus the
    // 8 compared packet bytes still fit below the buffer's limit.
    constexpr int kMaxStreams = 32;
    size_t page = 0;
    for (int n = 0; n < kMaxStreams && page + 27 + 255 + 8 <= DetectBuffer::kLimit; ++n) {
        const uint8_t* h = b.span(page, 27);
        // The 0x02 bit of byte 5 is Ogg's beginning-of-stream flag; the first page without it ends
        // the run of first pages.
        if (std::memcmp(h, "OggS", 4) != 0 || (h[5] & 2) == 0) return false;  // no further first page
        const size_t segments = h[26];
        const uint8_t* lacing = b.span(page + 27, segments);
        size_t body = 0;
        // Byte 26 counts the lacing values, and their sum is the body's length, so the next page
        // starts 27 + segments + body bytes on.
        for (size_t i = 0; i < segments; ++i) body += lacing[i];
        const uint8_t* packet = b.span(page + 27 + segments, 8);
        if (std::memcmp(packet, "\x80theora", 7) == 0 || std::memcmp(packet + 1, "video", 5) == 0) return true;
        page += 27 + segments + body;
    }
    return false;
}

// Fixed signatures at the start.  1 when none matches.
int HeaderFix(DetectBuffer& b) {
    // A start code with 0x47 at both byte 4 and byte 196 is taken as 192-byte packets and left to
    // the packet checks below. A pack header (0xBA) is MPEG-2 when the top two bits of byte 4 are
    // 01 and MPEG-1 when the top four are 0010; any other start code is plain MPEG.
    const uint8_t* p = b.span(0, 40);
    if (p[0] == 0 && p[1] == 0 && p[2] == 1) {
        if (p[4] == 0x47 && b.at(196) == 0x47) return 1;
        if (p[3] == 0xBA) {
            if ((p[4] >> 6) == 1) return FILETYPE_MPEG2;
            if ((p[4] >> 4) == 2) return FILETYPE_MPEG1;
        }
        return FILETYPE_MPEG;
    }
    // Compares without the NUL; every offset plus text length below stays within the 40 bytes
    // spanned.
    auto at = [&](size_t off, const char* text) { return std::memcmp(p + off, text, std::strlen(text)) == 0; };
    bool riff = at(0, "RIFF");
    bool ogg = at(0, "OggS");
    static const uint8_t kAsf[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                     0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    if (riff && at(8, "WAV")) return FILETYPE_WAV;
    if (riff && at(8, "RMP")) return FILETYPE_RMP3;
    if (riff && at(8, "CDXA")) return FILETYPE_MPEG1VCD;
    if (p[0] == 0x0B && p[1] == 0x77) return FILETYPE_AC3;
    if (at(0, "\x7F\xFE\x80\x01")) return FILETYPE_DTS16BE;
    if (at(0, "\xFE\x7F\x01\x80")) return FILETYPE_DTS16LE;
    if (at(0, "OFR")) return FILETYPE_OPTIMFROG;
    if (at(0, "fLaC")) return FILETYPE_FLAC;
    if (at(0, "MP+") || at(0, "MPCK")) return FILETYPE_MUSEPACK;  // stream versions 7 and 8
    if (at(0, "TTA")) return FILETYPE_TTA;
    if (at(0, "wvpk")) return FILETYPE_WAVPACK;
    if (at(0, "MAC")) return FILETYPE_MONKEY;
    if (riff && at(8, "AVI")) return FILETYPE_AVI;
    // The Ogg media tests stand before the Vorbis, Speex and FLAC ones, so a file with both video
    // and audio streams is classed by its video.
    if (ogg && (at(29, "video") || at(29, "audio"))) return FILETYPE_OGGMEDIA;
    if (ogg && at(28, "\x80" "theora")) return FILETYPE_OGGMEDIA;  // Theora video first, audio beside it
    if (ogg && OggStartsVideoStream(b)) return FILETYPE_OGGMEDIA;  // video after an audio stream's first page
    if (ogg && at(29, "vorbi")) return FILETYPE_OGGVORBIS;
    if (ogg && at(28, "Speex")) return FILETYPE_OGGSPEEX;
    if (ogg && at(28, "fLaC")) return FILETYPE_OGGFLAC;
    if (ogg && at(28, "\x7F" "FLAC")) return FILETYPE_OGGFLAC;  // the mapping of FLAC 1.1 and later
    if (ogg && at(28, "OpusHead")) return FILETYPE_OGGOPUS;
    if (std::memcmp(p, kAsf, sizeof kAsf) == 0) return FILETYPE_WMV;
    if (at(0, "\x1A\x45\xDF\xA3")) return FILETYPE_MATROSKA;
    if (at(0, ".RMF")) return FILETYPE_REALMEDIA;
    if (at(0, "FLV")) return FILETYPE_FLV;
    if (at(0, "tBaK")) return FILETYPE_TAK;
    if (at(0, "FRM8")) return FILETYPE_DSDIFF;
    if (at(0, "DSD ")) return FILETYPE_DSF;
    if (at(0, "1bit")) return FILETYPE_WSD;
    if (at(0, "MSF")) return FILETYPE_MSF;
    return 1;
}

// ISO media / QuickTime: a known first box type, then the brand.  1 when not.
int BoxCheck(DetectBuffer& b) {
    // The type at bytes 4-7 must be a known box; the brand at bytes 8-11 is then lowered for A-Z
    // only, so "MP42" gives MPEG-4, "3gp5" gives 3GPP2, and any brand not listed gives QuickTime.
    const uint8_t* p = b.span(0, 12);
    if (!IsBoxStart(p)) return 1;
    char brand[5] = {};
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>(p[8 + i]);
        brand[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    std::string_view br(brand, 4);
    if (br == "avc1" || br == "mp42" || br == "isom") return FILETYPE_MPEG4;
    if (br == "m4a " || br == "mp4a") return FILETYPE_AAC;
    if (br == "mmp4" || br.substr(0, 2) == "3g") return FILETYPE_3GPP2;
    return FILETYPE_QUICKTIME;
}

// The default status -6 means no check matched; DetectInto turns it into FILETYPE_ERROR.
struct Outcome {
    int filetype = FILETYPE_ERROR;
    int status = -6;   // no check matched
    std::string line;  // refusal or error text (one line at most)
    int64_t offset = -1;
};

Outcome Refuse(int filetype, int status, std::string line) {
    Outcome o;
    o.filetype = filetype;
    o.status = status;
    o.line = std::move(line);
    return o;
}

Outcome Match(int filetype, int64_t offset) {
    Outcome o;
    o.filetype = filetype;
    o.status = 0;
    o.offset = offset;
    return o;
}

// Refusals come first, then leading ID3v2 tags are skipped, then fixed signatures are tried before
// the searches that scan for sync patterns. Match offsets are positions in the buffer, which after
// skipped tags starts behind them.
Outcome Detect(const std::u16string& path, uint64_t& filesize) {
    filesize = 0;
    if (path.size() > KVX_PATH_UNITS)
        return Refuse(FILETYPE_LONGPATH, -1, LongPathMessage(static_cast<int>(path.size())));
    MediaFile f;
    if (OpenMediaFile(f, path) != 0) return Refuse(FILETYPE_OPENFAILED, -1, OpenFailedMessage());
    MediaFileCloser closer{f};
    filesize = f.size;

    DetectBuffer b(f, 0);
    if (!b.ok()) return Refuse(FILETYPE_ERROR, -2, SJIS("バッファ確保エラー"));
    if (f.size == 0) return Refuse(FILETYPE_UNKNOWN, -4, SJIS("解析不可(ファイルサイズ=0)"));
    if (!b.Prime()) return Refuse(FILETYPE_ERROR, -3, SJIS("バッファリードエラー"));
    if (TraceEnabled()) {
        const uint8_t* p = b.span(0, 16);
        std::string dump;
        for (int i = 0; i < 16; ++i) dump += Sprintf("%02X ", p[i]);
        for (int i = 0; i < 16; ++i) dump += !IsControlChar(static_cast<char>(p[i])) ? static_cast<char>(p[i]) : '.';
        Trace("detect: %s", dump.c_str());
    }

    // A file without a single zero byte in its first MiB is text.
    if (!b.HasZero(std::min<uint64_t>(f.size, 1 << 20)))
        return Refuse(FILETYPE_UNKNOWN, -5, SJIS("解析不可(テキストファイル=0)"));
    if (StartsWith(b, 0, "MZ")) return Refuse(FILETYPE_UNKNOWN, -5, SJIS("解析不可(EXEファイル)"));
    if (StartsWith(b, 0, "PK")) return Refuse(FILETYPE_UNKNOWN, -5, SJIS("解析不可(ZIPファイル)"));

    // ID3v2 tags at the start are skipped: everything below looks after them.
    uint64_t tags = 0;
    // Tags that follow one another are all skipped, each sized from its own 10-byte header, while
    // a whole header lies inside the window.
    while (tags + 10 <= b.n() && StartsWith(b, static_cast<size_t>(tags), "ID3"))
        tags += Id3v2TagSize(b.span(static_cast<size_t>(tags), 10));
    if (tags > 0) {
        Trace("detect: ID3v2 tags, %llu bytes", static_cast<unsigned long long>(tags));
        // Every offset tested below counts from the first byte behind the tags.
        b.Restart(tags);
        if (!b.Prime()) return Refuse(FILETYPE_ERROR, -3, SJIS("バッファリードエラー"));
    }

    const uint8_t* p = b.span(0, 8);
    bool start_code = p[0] == 0 && p[1] == 0 && p[2] == 1;
    // MPEG audio behind a length prefix.
    if (!(p[4] == 0x47 && b.at(196) == 0x47) && start_code && p[3] != 0xBA && p[3] != 0xB3) {
        uint64_t len = ReadU32BE(p);
        if (b.at(len + 4) == 0xFF && (b.at(len + 5) & 0xE0) == 0xE0) return Match(FILETYPE_SHOCKWAVEMP3, len + 4);
    }
    int code = HeaderFix(b);
    if (code != 1) return Match(code, 0);
    code = BoxCheck(b);
    if (code != 1) return Match(code, 0);
    if (MpegAudioCheck(b, 0, true) >= 0) return Match(FILETYPE_MP3, 0);
    if (AacStreamCheck(b, 0, true) >= 0) return Match(FILETYPE_AAC, 0);
    // MpegTsCheck only tries sync bytes with 192 bytes after them, so shorter files fall to the
    // two-packet check from offset 0.
    int packet = 0;
    int64_t at = MpegTsCheck(b, &packet);
    if (at >= 0) return Match(packet == 188 ? FILETYPE_MPEG2_TS : FILETYPE_MPEG2_M2TS, at);
    packet = TwoPacketCheck(b, 0);
    if (packet != 0) return Match(packet == 188 ? FILETYPE_MPEG2_TS : FILETYPE_MPEG2_M2TS, 0);
    // A file of exactly one packet.  A 188-byte file has no byte 188, so its
    // one sync byte at the start is enough.
    if ((b.at(0) == 0x47 && b.at(188) == 0x47) || (b.at(0) != 0x47 && b.at(4) == 0x47) ||
        (f.size == 188 && b.at(0) == 0x47)) {
        if (f.size == 188) return Match(FILETYPE_MPEG2_TS, 0);
        if (f.size == 192) return Match(FILETYPE_MPEG2_M2TS, 0);
    }
    if (start_code) return Match(FILETYPE_MPEG, 0);

    // Zero filler, then the searches from its end.
    size_t zeros = 0;
    while (zeros <= 2048 && zeros < b.n() && b.at(zeros) == 0) ++zeros;
    // More than 2048 zero bytes at the start are refused with status 0; fewer are skipped and the
    // searches start after them.
    if (zeros > 2048) return Refuse(FILETYPE_UNKNOWN, 0, SJIS("解析不可(ID3V2以降dummyデータover)"));
    if ((at = MpegAudioCheck(b, zeros, false)) >= 0) return Match(FILETYPE_MP3, at);
    if ((at = MpegSequenceCheck(b, zeros)) >= 0) return Match(FILETYPE_MPEG, at);
    if (TwoPacketCheck(b, zeros) != 0) return Match(FILETYPE_MPEG2_TS, static_cast<int64_t>(zeros));
    if ((at = Ac3Check(b, zeros)) >= 0) return Match(FILETYPE_AC3, at);
    if ((at = AacStreamCheck(b, zeros, false)) >= 0) return Match(FILETYPE_AAC, at);
    return Outcome{};
}

}  // namespace

// Bytes 4-7 must spell one of the eight box types packed four letters each into kTypes; a zero at
// byte 4 is rejected before any compare.
bool IsBoxStart(const uint8_t* p) {
    if (p[4] == 0) return false;
    static const char kTypes[] = "cmovfreeftypmdatmoovpnotskipwide";
    bool known = false;
    for (size_t i = 0; i + 4 <= sizeof kTypes - 1; i += 4) known |= std::memcmp(kTypes + i, p + 4, 4) == 0;
    return known;
}

// A frame counts only when another frame header stands exactly frame_length bytes on, and frames
// of kAudioWindow - 4 bytes or more are passed over; with only_offset0 just `start` is tried.
int64_t MpegAudioCheck(DetectBuffer& b, size_t start, bool only_offset0) {
    MpegAudioHeader h;
    for (size_t i = 0; i + 3 < kAudioWindow; ++i) {
        if (IsFrameAt(b, start + i, h) && h.frame_length + 4 < kAudioWindow) {
            MpegAudioHeader next;
            if (IsFrameAt(b, start + i + h.frame_length, next)) return static_cast<int64_t>(start + i);
        }
        if (only_offset0) break;
    }
    return -1;
}

// The searches below walk the whole buffer with memchr-class scans; every
// position they try is one the byte-by-byte rules would try, in the same order.

int64_t MpegTsCheck(DetectBuffer& b, int* packet_size) {
    // Only the first five sync bytes are tried: the buffer is loaded as far
    // as they lie, not whole.
    int candidates = 0;
    // Find jumps to the next 0x47 below n - 192, so both partner positions lie inside the window;
    // after each candidate the loop's ++p resumes one byte on.
    for (size_t p = 0; p + 192 < b.n(); ++p) {
        const int64_t sync = b.Find(p, b.n() - 192, 0x47);
        if (sync < 0) break;
        p = static_cast<size_t>(sync);
        if (++candidates > 4) break;
        if (b.at(p + 188) == 0x47) {
            *packet_size = 188;
            return static_cast<int64_t>(p);
        }
        if (b.at(p + 192) == 0x47) {
            *packet_size = 192;
            return static_cast<int64_t>(p);
        }
    }
    return -1;
}

int64_t MpegSequenceCheck(DetectBuffer& b, size_t start) {
    // The first sequence header followed, 76 bytes on, by the next start code
    // (a 12-byte header with a loaded intra quantiser matrix) decides.
    const uint8_t* d = b.All();
    if (d == nullptr) return -1;
    const size_t n = b.n();
    // The whole window is loaded so FindStartCode can scan it in one pass; only codes whose fourth
    // byte is 0xB3 are weighed.
    for (size_t i = FindStartCode(d, n, start); i + 3 < n; i = FindStartCode(d, n, i + 1)) {
        if (d[i + 3] != 0xB3) continue;
        if (b.at(i + 76) == 0 && b.at(i + 77) == 0 && b.at(i + 78) == 1) return static_cast<int64_t>(i);
    }
    return -1;
}

// 0x0B 0x77 is the AC-3 sync word. For plain AC-3, byte 4 holds a two-bit sample-rate code over a
// six-bit frame-size code, which give the frame length; a second sync exactly that far on confirms
// the stream.
int64_t Ac3Check(DetectBuffer& b, size_t start) {
    if (b.n() <= start) return -1;
    const uint8_t* d = b.All();
    if (d == nullptr) return -1;
    const uint64_t m = b.n() - start;
    for (uint64_t i = 0; i + 5 < m; ++i) {
        const void* sync = std::memchr(d + start + i, 0x0B, m - 5 - i);
        if (sync == nullptr) break;
        i = static_cast<uint64_t>(static_cast<const uint8_t*>(sync) - d) - start;
        if (d[start + i + 1] != 0x77) continue;
        uint8_t code = d[start + i + 4];
        // E-AC-3 frames (bsid 11-16) state their own length.
        const int bsid = Ac3Bsid(d + start + i);
        int len = bsid > 10 && bsid <= 16 ? Eac3FrameBytes(d + start + i) : Ac3FrameBytes(code >> 6, code & 0x3F);
        if (len == 0) continue;
        // A length beyond the rest of the window ends the whole search, not just this candidate.
        if (static_cast<uint64_t>(len) > m) return -1;
        if (b.at(start + i + len) == 0x0B && b.at(start + i + len + 1) == 0x77)
            return static_cast<int64_t>(start + i);
    }
    return -1;
}

int64_t AacStreamCheck(DetectBuffer& b, size_t start, bool only_offset0) {
    // ADTS: two frames, each header's length leading to the next sync.
    // LOAS, whose sync word is shorter: three.
    for (size_t i = 0; i + 8 < kAudioWindow; ++i) {
        const size_t at = start + i;
        const int adts = AdtsFrameBytes(b.span(at, 8));
        if (adts != 0 && AdtsFrameBytes(b.span(at + static_cast<size_t>(adts), 8)) != 0)
            return static_cast<int64_t>(at);
        const int loas = LoasFrameBytes(b.span(at, 3));
        if (loas != 0) {
            const size_t second = at + static_cast<size_t>(loas);
            const int next = LoasFrameBytes(b.span(second, 3));
            if (next != 0 && LoasFrameBytes(b.span(second + static_cast<size_t>(next), 3)) != 0)
                return static_cast<int64_t>(at);
        }
        if (only_offset0) break;
    }
    return -1;
}

// A refusal's text becomes the record's one format line, and a match leaves none. The status
// returned is 0 for a match or the zero-filler refusal, negative otherwise.
int DetectInto(FileInfo* fi) {
    std::u16string path = PathOf(fi);
    uint64_t filesize = 0;
    Outcome o = Detect(path, filesize);
    fi->filesize = filesize;
    fi->filetype = o.filetype;
    if (!o.line.empty()) {
        fi->format_count = 1;
        SetText(fi->format_line[0], o.line.c_str());
    } else {
        fi->format_count = 0;
    }
    if (o.status == -6) {
        SetText(fi->format_line[0], SJIS("未対応の形式"));
        fi->format_count = 1;
        fi->filetype = FILETYPE_ERROR;
    }
    Trace("detect: %s (%d), status %d, offset %lld", FileTypeName(fi->filetype), fi->filetype, o.status,
          static_cast<long long>(o.offset));
    return o.status;
}

}  // namespace kvx
