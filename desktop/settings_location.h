// SPDX-License-Identifier: MIT
// Where the programs keep their settings files: beside the programs, or, for
// an installed copy in a folder the user cannot write, in the user's
// configuration folder.
#pragma once

#include <string>

namespace kvx::desktop {

// The folder, with a trailing '/', that holds the settings files of the
// programs in `program_folder`: that folder itself when the user may write
// there, otherwise $XDG_CONFIG_HOME/kelvara/ (~/.config/kelvara/ when the
// variable is unset or not an absolute path), which is made when missing.
std::string SettingsFolder(const std::string& program_folder);

// The rule of SettingsFolder, given whether the program folder is writable,
// the value of $XDG_CONFIG_HOME and the home folder; makes nothing.
std::string SettingsFolderFor(const std::string& program_folder, bool writable, const std::string& config_home,
                              const std::string& home);

// stem + "_" + user + ".ini" in `folder` when that file exists (a per-user
// file is only ever made by the user), otherwise stem + ".ini" there, whether
// or not it exists.
std::string ChooseSettingsFile(const std::string& folder, const std::string& stem, const std::string& user);

}  // namespace kvx::desktop
