// SPDX-License-Identifier: MIT
// Renames that never replace a file.
#include "rename.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace kvx::desktop {

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only the errors of an unsupported flag or call fall back to link and unlink; any other, such
    // as EEXIST, ends here with its errno.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) == 0) return true;
    // The link cannot stay once unlinking the old name failed, so it is removed and errno is set
    // back to the unlink's reason.
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
}

std::string WithExtension(std::string_view path, std::string_view extension) {
    const size_t slash = path.rfind('/');
    const size_t name = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A dot in a folder name counts as no extension: "a.b/c" with ".txt" gives "a.b/c.txt".
    if (dot == std::string_view::npos || dot < name) dot = path.size();
    return std::string(path.substr(0, dot)) + std::string(extension);
}

}  // namespace kvx::desktop
