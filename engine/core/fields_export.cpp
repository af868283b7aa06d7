// SPDX-License-Identifier: MIT
// The structured export: the analysis of GetInfo with the fields sink open,
// and the gathered fields written into the caller's KvxFields.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "cp932.h"
#include "fields.h"
#include "kvx.h"
#include "trace.h"

using namespace kvx;

namespace {

// Copies UTF-8 `text` into `field`, cut at a character boundary so that the
// field always holds whole characters and a NUL.
template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
    // Example: a 4-byte field holds 3 bytes of text. For "ab" followed by the two-byte "é" (C3
    // A9), n starts at 3, lands on the continuation byte A9 and backs up to 2, so only "ab" is
    // copied. A text that fits whole is not checked.
    size_t n = std::min(text.size(), N - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// A stable name for each container and file kind.
const char* ContainerName(int filetype) {
    // This name is used only when the parser named no container; a file type not listed gives an
    // empty name.
    switch (filetype) {
        case FILETYPE_AVI: return "avi";
        case FILETYPE_MPEG1:
        case FILETYPE_MPEG1VCD:
        case FILETYPE_MPEG2:
        case FILETYPE_MPEG: return "mpegps";
        case FILETYPE_QUICKTIME: return "mov";
        case FILETYPE_OGGMEDIA:
        case FILETYPE_OGGVORBIS:
        case FILETYPE_OGGSPEEX:
        case FILETYPE_OGGFLAC:
        case FILETYPE_OGGOPUS: return "ogg";
        case FILETYPE_MPEG2_TS: return "mpegts";
        case FILETYPE_MPEG2_M2TS: return "m2ts";
        case FILETYPE_WMV:
        case FILETYPE_WMA: return "asf";
        case FILETYPE_REALMEDIA:
        case FILETYPE_REALAUDIO: return "rm";
        case FILETYPE_3GPP: return "3gp";
        case FILETYPE_3GPP2: return "3g2";
        case FILETYPE_MPEG4: return "mp4";
        case FILETYPE_AMC: return "amc";
        case FILETYPE_MATROSKA: return "matroska";
        case FILETYPE_FLV: return "flv";
        case FILETYPE_BMP: return "bmp";
        case FILETYPE_JPEG: return "jpeg";
        case FILETYPE_GIF: return "gif";
        case FILETYPE_WAV: return "wav";
        case FILETYPE_MID:
        case FILETYPE_RMI: return "midi";
        case FILETYPE_AU: return "au";
        case FILETYPE_AIFF: return "aiff";
        case FILETYPE_MP3:
        case FILETYPE_RMP3:
        case FILETYPE_SHOCKWAVEMP3: return "mp3";
        case FILETYPE_CDA: return "cda";
        case FILETYPE_AC3: return "ac3";
        case FILETYPE_MONKEY: return "ape";
        case FILETYPE_MUSEPACK: return "mpc";
        case FILETYPE_FLAC: return "flac";
        case FILETYPE_AAC: return "aac";
        case FILETYPE_TTA: return "tta";
        case FILETYPE_DTS14LE:
        case FILETYPE_DTS14BE:
        case FILETYPE_DTS16LE:
        case FILETYPE_DTS16BE: return "dts";
        case FILETYPE_WAVPACK: return "wavpack";
        case FILETYPE_OPTIMFROG: return "ofr";
        case FILETYPE_VQ: return "vqf";
        case FILETYPE_TAK: return "tak";
        case FILETYPE_DSDIFF: return "dff";
        case FILETYPE_DSF: return "dsf";
        case FILETYPE_WSD: return "wsd";
        case FILETYPE_MSF: return "msf";
        default: return "";
    }
}

// The presence bit is set only when the optional holds a value, so a figure the file does not
// state leaves both the bit and the field at zero.
template <typename T, typename U>
void Put(uint64_t& present, uint64_t bit, const std::optional<T>& from, U& to) {
    if (!from) return;
    present |= bit;
    to = static_cast<U>(*from);
}

void PutStream(const StreamFields& s, KvxStream& out) {
    // The kind is written as its enum value: 1 video, 2 audio, 3 subtitle, 4 data.
    out.kind = static_cast<int32_t>(s.kind);
    uint64_t& p = out.present;
    Put(p, KVX_HAS_ID, s.id, out.id);
    PutText(out.codec, s.codec);
    PutText(out.profile, s.profile);
    PutText(out.level, s.level);
    // Size, aspect and frame rate are pairs: one half without the other sets neither the bit nor
    // the fields.
    if (s.width && s.height) {
        p |= KVX_HAS_SIZE;
        out.width = *s.width;
        out.height = *s.height;
    }
    if (s.dar_num && s.dar_den) {
        p |= KVX_HAS_ASPECT;
        out.dar_num = *s.dar_num;
        out.dar_den = *s.dar_den;
    }
    if (s.fps_num && s.fps_den) {
        p |= KVX_HAS_FRAME_RATE;
        out.fps_num = *s.fps_num;
        out.fps_den = *s.fps_den;
    }
    Put(p, KVX_HAS_SCAN, s.interlaced, out.interlaced);
    Put(p, KVX_HAS_BIT_DEPTH, s.bit_depth, out.bit_depth);
    PutText(out.chroma, s.chroma);
    // Code 2 is "unspecified" in each table: it states nothing.
    auto stated = [](const std::optional<int>& code) { return code && *code != 2 ? code : std::nullopt; };
    Put(p, KVX_HAS_PRIMARIES, stated(s.colour.primaries), out.primaries);
    Put(p, KVX_HAS_TRANSFER, stated(s.colour.transfer), out.transfer);
    Put(p, KVX_HAS_MATRIX, stated(s.colour.matrix), out.matrix);
    // The range flag is a bool with no unspecified code, so it passes unfiltered.
    Put(p, KVX_HAS_RANGE, s.colour.full_range, out.full_range);
    PutText(out.hdr_format, s.hdr_format);
    if (s.mastering) {
        p |= KVX_HAS_MASTERING;
        std::copy(s.mastering->begin(), s.mastering->end(), out.mastering);
    }
    Put(p, KVX_HAS_MAX_CLL, s.max_cll, out.max_cll);
    Put(p, KVX_HAS_MAX_FALL, s.max_fall, out.max_fall);
    Put(p, KVX_HAS_SAMPLE_RATE, s.sample_rate, out.sample_rate);
    Put(p, KVX_HAS_CHANNELS, s.channels, out.channels);
    PutText(out.channel_layout, s.channel_layout);
    if (s.bit_rate) {
        p |= KVX_HAS_BIT_RATE;
        out.bit_rate = *s.bit_rate;
        // The measured flag is written only together with a bit rate.
        out.bit_rate_measured = s.bit_rate_measured ? 1 : 0;
    }
    Put(p, KVX_HAS_DURATION, s.duration, out.duration);
    Put(p, KVX_HAS_FRAMES, s.frames, out.frames);
    PutText(out.language, s.language);
    PutText(out.title, s.title);
    Put(p, KVX_HAS_DEFAULT, s.is_default, out.is_default);
    Put(p, KVX_HAS_FORCED, s.is_forced, out.is_forced);
    Put(p, KVX_HAS_CAPTIONS, s.captions, out.captions);
    Put(p, KVX_HAS_JOC, s.joc, out.joc);
}

// `out.present` is only ORed into, so this relies on GetInfoFields having cleared the file part of
// the record first.
void PutFields(const FileInfo& info, const FileFields& f, KvxFields& out) {
    out.version = KVX_FIELDS_VERSION;
    PutText(out.container, f.container.empty() ? ContainerName(info.filetype) : f.container);
    out.size = info.filesize;
    if (info.playtime > 0) {
        out.present |= KVX_HAS_PLAYTIME;
        out.playtime = info.playtime;
    }
    // A rate the parser stated wins. Otherwise the rate is the whole file over its play time:
    // 100,000,000 bytes over 100 s gives 8,000,000 bit/s. With neither, no bit is set.
    const double bit_rate = f.bit_rate ? *f.bit_rate : info.playtime > 0 ? info.filesize * 8.0 / info.playtime : 0;
    if (bit_rate > 0) {
        out.present |= KVX_HAS_FILE_BIT_RATE;
        out.bit_rate = bit_rate;
    }
    // Most applications name themselves in ASCII, which is the same in CP932
    // and UTF-8: the converter is needed only for the others.
    const std::string_view app(info.writing_app, strnlen(info.writing_app, KVX_LINE_BYTES));
    const bool ascii = std::all_of(app.begin(), app.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    PutText(out.writing_app, ascii ? std::string(app) : Cp932ToUtf8(app));
    PutText(out.title, f.title);
    int n = 0;
    // Entries are written video first, then audio, then subtitles and data, so an index in the
    // export differs from the same stream's index in its own list.
    for (const auto* list : {&f.video, &f.audio, &f.other})
        for (const StreamFields& s : *list) {
            // Once KVX_FIELD_STREAMS entries are written, every later stream is dropped; the outer
            // loop still runs, but each inner loop stops at once.
            if (n >= KVX_FIELD_STREAMS) break;
            // Each entry is cleared before it is filled, because PutStream only sets bits and
            // writes the fields that are stated.
            std::memset(&out.streams[n], 0, sizeof out.streams[n]);
            PutStream(s, out.streams[n++]);
        }
    out.stream_count = n;
    int c = 0;
    for (const ChapterFields& ch : f.chapters) {
        // Chapters past KVX_FIELD_CHAPTERS are dropped the same way.
        if (c >= KVX_FIELD_CHAPTERS) break;
        std::memset(&out.chapters[c], 0, sizeof out.chapters[c]);
        out.chapters[c].start = ch.start;
        PutText(out.chapters[c++].name, ch.name);
    }
    out.chapter_count = c;
}

}  // namespace

extern "C" KVX_EXPORT int32_t GetInfoFields(FileInfo* info, KvxFields* fields) {
    // Without a record to fill, this call is plain GetInfo.
    if (fields == nullptr) return GetInfo(info);
    // The file's fields and each entry written are cleared; the entries past
    // the counts are left as they are (most of the record's 66 KiB).
    std::memset(fields, 0, offsetof(KvxFields, streams));
    // The file part of the record is cleared even when info is null, so the caller never reads
    // stale counts.
    if (info == nullptr) return FILETYPE_ERROR;
    // The code stays at the failure value when an exception escapes before GetInfo returns.
    int32_t code = FILETYPE_OPENFAILED;
    try {
        FileFields gathered;
        // Room for the usual counts is reserved up front, so typical files do not regrow the
        // lists.
        gathered.video.reserve(2);
        gathered.audio.reserve(4);
        {
            // Parsers running inside GetInfo reach `gathered` through ActiveFields. The inner
            // block closes the scope as soon as GetInfo returns or throws, which restores the
            // thread's previous sink before the export.
            FieldsScope scope(gathered);
            code = GetInfo(info);
        }
        // An exception thrown here keeps the code GetInfo returned, and the record may then hold a
        // partial export.
        PutFields(*info, gathered, *fields);
    } catch (...) {
        Trace("GetInfoFields: exception caught");
    }
    return code;
}
