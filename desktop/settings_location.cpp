// SPDX-License-Identifier: MIT
// The settings folder of a program folder and the choice of a settings file.
#include "settings_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform.h"

namespace kvx::desktop {
namespace {

std::string WithSlash(std::string folder) {
    // An empty string becomes "/", so an empty home gives "/.config/" in SettingsFolderFor.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// mkdir -p, private to the user as the configuration folder should be.
void MakeFolders(const std::string& folder) {
    // The search starts at 1 so that the root's slash makes no empty part. Each prefix up to a
    // slash is made in turn, and the folder always ends in '/', so its last part is made too. The
    // first failure other than EEXIST stops the walk.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

}  // namespace

std::string SettingsFolderFor(const std::string& program_folder, bool writable, const std::string& config_home,
                              const std::string& home) {
    if (writable) return WithSlash(program_folder);
    // A relative XDG_CONFIG_HOME is ignored: "cfg" with home "/home/u" gives
    // "/home/u/.config/kelvara/".
    const std::string base = !config_home.empty() && config_home[0] == '/' ? WithSlash(config_home)
                                                                           : WithSlash(home) + ".config/";
    return base + "kelvara/";
}

std::string SettingsFolder(const std::string& program_folder) {
    // access checks write permission on the program folder itself, not on any settings file in it.
    const bool writable = ::access(WithSlash(program_folder).c_str(), W_OK) == 0;
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    std::string folder = SettingsFolderFor(program_folder, writable, config_home != nullptr ? config_home : "",
                                           DefaultFolder());
    // Only the configuration folder is made; a writable program folder is used as it stands.
    if (!writable) MakeFolders(folder);
    return folder;
}

std::string ChooseSettingsFile(const std::string& folder, const std::string& stem, const std::string& user) {
    const std::string base = WithSlash(folder) + stem;
    const std::string personal = base + "_" + user + ".ini";
    struct stat st;
    // A personal name that is a folder or another non-regular file is passed over for the shared
    // file.
    if (::stat(personal.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return personal;
    return base + ".ini";
}

}  // namespace kvx::desktop
