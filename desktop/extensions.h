// SPDX-License-Identifier: MIT
// What both programs and kvxinfo decide from a file's extension: which files
// a folder scan lists, and the notice for an extension that does not fit the
// content.
#pragma once

#include <string>
#include <string_view>

#include "kvx.h"

namespace kvx::desktop {

// The extension of a file name with its dot ("" when it has none).
std::u16string ExtensionOf(std::u16string_view name);

// Whether a folder scan lists a file of this name: one of the media
// extensions, or any extension starting with ".of".
bool IsListedExtension(std::u16string_view name);

// Whether a record's label is that of a bare AAC stream (ADTS or LOAS),
// which shares FILETYPE_AAC with MPEG-4 audio files.
bool IsAacStreamLabel(const char* label);

// "[EXT .mpg->.avi]" when the extension does not fit the detected content,
// "" otherwise.  An ASF file without video named ".wmv" gets the ".wma"
// notice, and its code becomes FILETYPE_WMA.  A bare AAC stream fits ".aac",
// ".adts", ".loas" and ".latm", an MPEG-4 audio file ".m4a".
std::u16string ExtensionNotice(FileInfo& fi, std::u16string_view extension);

// The extension a notice names (".avi" for "[EXT .mpg->.avi]"); "" for none.
std::u16string NoticeTarget(std::u16string_view notice);

}  // namespace kvx::desktop
