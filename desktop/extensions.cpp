// SPDX-License-Identifier: MIT
#include "extensions.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "cp932.h"

namespace kvx::desktop {
namespace {

// Exact matches only; callers lower the extension first.
bool OneOf(std::u16string_view ext, std::initializer_list<std::u16string_view> list) {
    return std::find(list.begin(), list.end(), ext) != list.end();
}

}  // namespace

bool IsAacStreamLabel(const char* label) {
    return std::strcmp(label, "[AAC(ADTS)]") == 0 || std::strcmp(label, "[AAC(LOAS)]") == 0;
}

std::u16string ExtensionOf(std::u16string_view name) {
    size_t slash = name.rfind(u'/');
    size_t dot = name.rfind(u'.');
    // A dot before the last slash belongs to a folder name, so "a.b/c" has no extension, while
    // "dir/.hidden" gives ".hidden" and "name." gives ".".
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return {};
    return std::u16string(name.substr(dot));
}

bool IsListedExtension(std::u16string_view name) {
    std::u16string ext = LowerAscii(ExtensionOf(name));
    // Matches ".of" and anything longer that starts with it; an empty extension compares unequal
    // and falls through to the list.
    if (ext.compare(0, 3, u".of") == 0) return true;
    return OneOf(ext, {u".mpeg", u".mpg", u".ts",   u".m2ts", u".m2p",  u".m2v", u".m1v", u".vob", u".avi",
                       u".ogm",  u".ogg", u".wmv",  u".wma",  u".asf",  u".mkv", u".rm",  u".rmvb", u".mp3",
                       u".mp2",  u".ac3", u".dts",  u".wav",  u".rmp",  u".ape", u".wv",  u".tta", u".mpc",
                       u".flac", u".tak", u".opus", u".m2t",  u".mov",  u".m4a", u".mp4", u".qt",  u".3gp",
                       u".3g2",  u".flv", u".dff",  u".dsf",  u".wsd",  u".msf", u".aac",  u".ec3", u".eac3",
                       u".loas", u".latm"});
}

std::u16string ExtensionNotice(FileInfo& fi, std::u16string_view extension) {
    // The notice shows the lowered extension, so "CLIP.AVI" read as MPEG gives "[EXT .avi->.mpg]".
    const std::u16string ext = LowerAscii(extension);
    const char16_t* target = nullptr;
    // A file type without a case here, FILETYPE_UNKNOWN included, leaves target null and yields no
    // notice.
    switch (fi.filetype) {
        case FILETYPE_MPEG1:
        case FILETYPE_MPEG1VCD:
        case FILETYPE_MPEG2:
        case FILETYPE_MPEG:
            if (!OneOf(ext, {u".mpg", u".mpeg", u".vob", u".m2p"})) target = u".mpg";
            break;
        case FILETYPE_AVI:
            if (ext != u".avi") target = u".avi";
            break;
        case FILETYPE_OGGMEDIA:
            if (ext != u".ogm") target = u".ogm";
            break;
        case FILETYPE_WMV:
            // Without video, only a ".wmv" name is flagged; ".wma", ".asf" or any other extension
            // passes, and the type changes to FILETYPE_WMA only in that one case, which is why
            // `fi` is taken by reference.
            if (fi.video_count > 0) {
                if (ext != u".wmv") target = u".wmv";
            } else if (ext == u".wmv") {
                target = u".wma";
                fi.filetype = FILETYPE_WMA;
            }
            break;
        case FILETYPE_MATROSKA:
            if (ext != u".mkv") target = u".mkv";
            break;
        case FILETYPE_REALMEDIA:
            if (ext != u".rm") target = u".rm";
            break;
        case FILETYPE_QUICKTIME:
            if (!OneOf(ext, {u".mov", u".m4a", u".mp4", u".qt"})) target = u".mov";
            break;
        case FILETYPE_AAC:
            // A bare ADTS or LOAS stream shares the code with MPEG-4 audio files.
            if (IsAacStreamLabel(fi.label)) {
                if (!OneOf(ext, {u".aac", u".adts", u".loas", u".latm"})) target = u".aac";
            } else if (ext != u".m4a") {
                target = u".m4a";
            }
            break;
        case FILETYPE_3GPP2:
            if (ext != u".3g2" && ext != u".3gp") target = u".3gp";
            break;
        case FILETYPE_MPEG4:
            if (ext != u".mp4") target = u".mp4";
            break;
        case FILETYPE_MPEG2_TS:
            if (ext != u".ts") target = u".ts";
            break;
        case FILETYPE_MPEG2_M2TS:
            if (ext != u".m2ts") target = u".m2ts";
            break;
    }
    if (target == nullptr) return {};
    return u"[EXT " + ext + u"->" + target + u"]";
}

std::u16string NoticeTarget(std::u16string_view notice) {
    size_t arrow = notice.rfind(u"->");
    // Anything that does not start with "[EXT ", lacks "->" or does not end in ']' gives ""; an
    // empty view fails the first test before back() is read.
    if (notice.compare(0, 5, u"[EXT ") != 0 || arrow == std::u16string_view::npos || notice.back() != u']')
        return {};
    // The target runs from after the last "->" to before the closing bracket: in "[EXT
    // .mpg->.avi]" (16 units) the arrow sits at 9, so 4 units from 11 give ".avi".
    return std::u16string(notice.substr(arrow + 2, notice.size() - arrow - 3));
}

}  // namespace kvx::desktop
