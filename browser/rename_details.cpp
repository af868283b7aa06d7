// SPDX-License-Identifier: MIT
// Rename layouts per file kind (the file row's icon index), the details tag
// and the trim of the last bracketed group.
#include "rename_details.h"

#include <initializer_list>
#include <vector>

#include "qtext.h"
#include "text_fields.h"

namespace kelvara {
namespace {

// One detail of a layout: its option and the field it takes.
struct Detail {
    // option is a RenameBit index into the options array, or kCodecOrFourcc; field is the field
    // number passed to DetailField.
    int option;
    int field;
};
// Every RenameBit lies in 0..12, so -1 cannot clash with a real option; Details treats this detail
// as checked when either kCodec or kFourcc is.
constexpr int kCodecOrFourcc = -1;  // Matroska: one detail for both boxes

// kNotEmpty lets the audio details in only for a non-empty audio text; kNotStar only for one not
// starting with "*", so an empty text passes it.
enum class AudioGuard { kNotStar, kNotEmpty };
enum class Extension { kOwn, kAvi, kMpeg, kOgm, kRealMedia, kMatroska, kTransportStream };

// kinds holds the file_icon values that choose this layout. Details come out in vector order, not
// field order: in the MPEG layout, frame rate (field 4) is written before video bit rate (field
// 3).
struct Layout {
    std::vector<int> kinds;
    bool video_needs_text;   // the video guard: the text is not empty
    std::vector<Detail> video;
    bool star_drops_video;   // a video text starting with "*" drops the video details
    AudioGuard audio_guard;
    std::vector<Detail> audio;
    bool bang_bit_rate_left_out;  // an audio bit rate field "!" is not appended
    Extension extension;
};

const std::vector<Layout>& Layouts() {
    // The audio fields of most kinds: kind, sampling rate, mode, bit rate.
    static const std::vector<Detail> kPlainAudio = {
        {kAudioKind, 0}, {kSamplingRate, 1}, {kAudioMode, 2}, {kAudioBitRate, 3}};
    // Built once, on the first call; each file_icon value appears in at most one layout.
    static const std::vector<Layout> layouts = {
        {{7}, false,
         {{kVideoKind, 0}, {kFrameSize, 1}, {kFrameRate, 3}, {kFrameCount, 4}, {kVideoBitRate, 5}, {kCodec, 6}, {kFourcc, 7}},
         false, AudioGuard::kNotStar, kPlainAudio, false, Extension::kAvi},
        {{6}, false,
         {{kVideoKind, 0}, {kFrameSize, 1}, {kAspect, 2}, {kFrameRate, 4}, {kVideoBitRate, 3}},
         false, AudioGuard::kNotStar, kPlainAudio, false, Extension::kMpeg},
        {{8}, false,
         {{kVideoKind, 0}, {kFrameSize, 1}, {kFrameRate, 3}, {kFrameCount, 4}, {kCodec, 5}, {kFourcc, 6}},
         false, AudioGuard::kNotEmpty, kPlainAudio, false, Extension::kOgm},
        {{9}, true,
         {{kVideoKind, 0}, {kCodec, 1}, {kFrameSize, 2}, {kFourcc, 4}, {kFrameRate, 5}, {kVideoBitRate, 6}},
         false, AudioGuard::kNotEmpty, kPlainAudio, false, Extension::kOwn},
        {{11}, true,
         {{kVideoKind, 0}, {kCodec, 1}, {kFrameSize, 2}, {kFrameRate, 4}, {kVideoBitRate, 5}},
         false, AudioGuard::kNotEmpty,
         {{kAudioKind, 0}, {kSamplingRate, 1}, {kAudioMode, 3}, {kAudioBitRate, 4}}, false, Extension::kRealMedia},
        {{10}, true,
         {{kVideoKind, 0}, {kFrameSize, 2}, {kFrameRate, 4}, {kCodecOrFourcc, 1}},
         false, AudioGuard::kNotEmpty, kPlainAudio, true, Extension::kMatroska},
        {{13, 19, 21, 22, 23}, true,
         {{kVideoKind, 0}, {kFrameSize, 1}, {kCodec, 2}, {kFrameRate, 4}, {kVideoBitRate, 5}, {kFrameCount, 6}},
         true, AudioGuard::kNotEmpty,
         {{kAudioKind, 0}, {kSamplingRate, 1}, {kAudioMode, 2}, {kAudioBitRate, 4}}, false, Extension::kOwn},
        {{16}, true,
         {{kVideoKind, 0}, {kFrameSize, 1}, {kCodec, 2}, {kVideoBitRate, 3}, {kFrameRate, 4}},
         true, AudioGuard::kNotEmpty,
         {{kAudioKind, 0}, {kSamplingRate, 1}, {kAudioMode, 3}, {kAudioBitRate, 4}}, true, Extension::kOwn},
        {{18}, false,
         {{kVideoKind, 0}, {kCodec, 2}, {kFrameSize, 3}, {kAspect, 4}, {kFrameRate, 5}, {kVideoBitRate, 6}},
         false, AudioGuard::kNotStar,
         {{kAudioKind, 1}, {kAudioMode, 3}, {kSamplingRate, 2}, {kAudioBitRate, 4}}, false, Extension::kTransportStream},
    };
    return layouts;
}

// A kind in no layout gives nullptr; Details then falls back to the whole audio text, and
// NameWithDetails keeps the name's own extension.
const Layout* LayoutOf(int kind) {
    for (const Layout& layout : Layouts())
        for (int k : layout.kinds)
            if (k == kind) return &layout;
    return nullptr;
}

// The extension of a name as written, dot included ("" when none).
QString OwnExtension(const QString& name) {
    // The last dot counts: "a.b.avi" gives ".avi", "readme" gives "", and ".x" is all extension.
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

bool AudioGuardHolds(const Layout& layout, const QString& audio) {
    return layout.audio_guard == AudioGuard::kNotEmpty ? !audio.isEmpty() : !audio.startsWith('*');
}

// The AVI case keys on the audio guard, the RealMedia case on "(VBR)" anywhere in the video text,
// and the transport stream case on the packet size written in video field 0.
QString NewExtension(const Layout& layout, const FileEntry& e) {
    const QString own = OwnExtension(e.name());
    const QString& video = e.cells[kFileRow][kStreamColumn];
    const QString v0 = DetailField(video, 0);
    switch (layout.extension) {
        case Extension::kOwn: return own;
        case Extension::kAvi: return AudioGuardHolds(layout, e.cells[kFolderRow][kStreamColumn]) ? ".avi" : own;
        case Extension::kMpeg: {
            QString ext = ".mpg";
            // The comparison is case-sensitive, so ".VOB" still becomes ".mpg".
            for (const char* kept : {".m2p", ".vob", ".m2v", ".m1v"})  // compared as written
                if (own == kept) ext = own;
            // This check runs after the kept list, so ".ts" wins even over a kept ".vob".
            if (v0.contains("TS")) ext = ".ts";
            return ext;
        }
        case Extension::kOgm: return ".ogm";
        case Extension::kRealMedia: return video.contains("(VBR)") ? ".rmvb" : ".rm";
        case Extension::kMatroska: return ".mkv";
        case Extension::kTransportStream:
            if (v0 == "[MPEG2-TS(192)]") return ".m2ts";
            if (v0 == "[MPEG2-TS(188)]") return ".ts";
            return own;
    }
    return own;
}

// Each detail is added with a leading space; DetailsTag trims the blanks at the ends.
QString Details(const FileEntry& e, const bool (&options)[13]) {
    const QString& video = e.cells[kFileRow][kStreamColumn];
    const QString& audio = e.cells[kFolderRow][kStreamColumn];
    const Layout* layout = LayoutOf(e.file_icon);
    if (layout == nullptr) {
        // Other kinds: the whole audio text, when any option is checked.
        bool any = false;
        for (bool on : options) any |= on;
        // Play time is not added for these kinds, because this branch returns before that step.
        return any && !audio.isEmpty() && !audio.startsWith('*') ? audio : QString();
    }
    QString details;
    if (!layout->video_needs_text || !video.isEmpty()) {
        for (const Detail& d : layout->video) {
            // Matroska: field 1 is used unless it reads "[MS-VFW]", and then field 5 is taken. It
            // is added once, even when both options are checked.
            if (d.option == kCodecOrFourcc) {
                if (!options[kCodec] && !options[kFourcc]) continue;
                const QString v1 = DetailField(video, 1);
                details += ' ' + (v1 == "[MS-VFW]" ? DetailField(video, 5) : v1);
            } else if (options[d.option]) {
                details += ' ' + DetailField(video, d.field);
            }
        }
        // The clear comes before the audio step, so it drops only the video details; audio and
        // play time are still added after it.
        if (layout->star_drops_video && video.startsWith('*')) details.clear();
    }
    if (AudioGuardHolds(*layout, audio)) {
        for (const Detail& d : layout->audio) {
            if (!options[d.option]) continue;
            const QString field = DetailField(audio, d.field);
            // Only for layouts with the flag: a missing bit-rate field ("!") is skipped instead of
            // written into the tag.
            if (d.option == kAudioBitRate && layout->bang_bit_rate_left_out && field == "!") continue;
            details += ' ' + field;
        }
    }
    // Play time is the folder row's size column; it is not taken from the stream texts.
    if (options[kPlayTime]) details += ' ' + e.cells[kFolderRow][kSizeColumn];
    return details;
}

// Trims only spaces; tabs and other whitespace stay.
QString WithoutBlanksAround(const QString& text) {
    int from = 0, to = static_cast<int>(text.size());
    while (from < to && text[from] == ' ') ++from;
    while (to > from && text[to - 1] == ' ') --to;
    return text.mid(from, to - from);
}

}  // namespace

QString DetailField(const QString& text, int k) {
    const std::u16string wide = kvx::desktop::ToU16(text);
    if (k >= 1) {
        const auto blank = kvx::desktop::SeparatingBlank(wide, k - 1);
        // For k = 1, the text "a b" gives "b", but "a " gives "!": its one separating blank is the
        // last character.
        if (blank == std::u16string::npos || blank + 1 == wide.size()) return "!";
    }
    return kvx::desktop::FromU16(kvx::desktop::RawField(wide, k));
}

QString DetailsTag(const FileEntry& entry, const bool (&options)[13]) {
    QString details = Details(entry, options);
    // "/" and ":" become ".", so the tag can stand inside a file name; for example "1:30" becomes
    // "1.30".
    details.replace('/', '.').replace(':', '.');
    return '[' + WithoutBlanksAround(details) + ']';
}

QString NameWithDetails(const FileEntry& entry, const bool (&options)[13]) {
    const QString tag = DetailsTag(entry, options);
    // "[]" means no option gave anything, so the entry is left alone.
    if (tag == "[]") return {};
    const QString& name = entry.name();
    const Layout* layout = LayoutOf(entry.file_icon);
    const QString own = OwnExtension(name);
    // Example: "movie.avi" with the AVI layout, the tag "[DivX 640x480]" and audio passing the
    // guard gives "movie[DivX 640x480].avi". A name without a dot gets the tag at its end.
    const QString renamed = name.left(name.size() - own.size()) + tag + (layout ? NewExtension(*layout, entry) : own);
    // An unchanged result is reported as "" too, so the caller renames nothing.
    return renamed == name ? QString() : renamed;
}

// Scans from the end: end is the last "]", and each "]" and each "[" before it are counted until
// they balance. Example "a[b[c]d]e": "]" at 7 and 5, then "[" at 3 and 1, so start = 1 and the
// result is "ae".
QString TrimmedName(const QString& name) {
    int end = -1, start = -1, opened = 0, closed = 0;
    for (int i = static_cast<int>(name.size()) - 1; i >= 0; --i) {
        if (name[i] == ']') {
            if (end < 0) end = i;
            ++closed;
        } else if (name[i] == '[' && end >= 0) {  // a "[" after the last "]" opens no group
            start = i;
            if (++opened == closed) break;
        }
    }
    // No "]", or no "[" before the last "]", gives "".
    if (end < 0 || start < 0) return {};
    return name.left(start) + name.mid(end + 1);
}

}  // namespace kelvara
