// SPDX-License-Identifier: MIT
// Renaming a file without ever replacing another one, and the name a file
// takes when its extension is corrected.
#pragma once

#include <string>
#include <string_view>

namespace kvx::desktop {

// Renames `from` to `to` unless something is at `to` (renameat2 with
// RENAME_NOREPLACE; on a file system that does not know the flag, a hard link
// and an unlink, which never replace a file either).  False when nothing was
// renamed; errno tells why.
bool RenameNoReplace(const std::string& from, const std::string& to);

// The path with the last extension of its file name replaced by `extension`
// (with its dot); a name without an extension gets it appended.
std::string WithExtension(std::string_view path, std::string_view extension);

}  // namespace kvx::desktop
