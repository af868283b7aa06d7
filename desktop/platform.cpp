// SPDX-License-Identifier: MIT
#include "platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace kvx::desktop {

std::string UserName() {
    std::string name;
    // The passwd entry of the effective user comes first; USER is read only when it gives no name.
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) name = pw->pw_name;
    else if (const char* user = std::getenv("USER")) name = user;
    // At most 64 characters (UTF-8 sequences are kept whole).
    size_t chars = 0, i = 0;
    // Each step takes a lead byte and its following continuation bytes (10xxxxxx), so `i` ends on
    // a character boundary after at most 64 characters.
    while (i < name.size() && chars < 64) {
        ++i;
        while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    return name.substr(0, i);
}

std::string DefaultFolder() {
    std::string home;
    // HOME counts only when it is an absolute path.
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') home = env;
    else if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
    else home = "/";
    if (home.back() != '/') home += '/';
    return home;
}

}  // namespace kvx::desktop
