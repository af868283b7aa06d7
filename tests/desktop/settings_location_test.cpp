// SPDX-License-Identifier: MIT
// Where the settings files live: beside the programs, or in the user's
// configuration folder for a program folder the user cannot write.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "settings_location.h"

using namespace kvx::desktop;

// A writable program folder wins whatever config_home is. Otherwise an absolute config_home gets
// "kelvara/" added, without doubling its trailing slash. An empty or relative one falls back to
// the home folder's ".config/kelvara/". Every answer ends in "/".
TEST(SettingsFolder, Rule) {
    struct Case {
        const char* program;
        bool writable;
        const char* config_home;
        const char* folder;
    } cases[] = {
        {"/opt/k/lib/kelvara", true, "/cfg", "/opt/k/lib/kelvara/"},
        {"/opt/k/lib/kelvara/", true, "", "/opt/k/lib/kelvara/"},
        {"/usr/lib/kelvara/", false, "/cfg", "/cfg/kelvara/"},
        {"/usr/lib/kelvara/", false, "/cfg/", "/cfg/kelvara/"},
        {"/usr/lib/kelvara/", false, "", "/home/u/.config/kelvara/"},
        {"/usr/lib/kelvara/", false, "relative/cfg", "/home/u/.config/kelvara/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsFolderFor(c.program, c.writable, c.config_home, "/home/u/"), c.folder)
            << c.program << " " << c.writable << " " << c.config_home;
}

// Writability is checked on the real disk here: a fresh temporary folder is writable, so it is
// returned with "/" added.
TEST(SettingsFolder, AWritableProgramFolderKeepsTheFiles) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kvx_settings_folder_test";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(SettingsFolder(folder.string()), folder.string() + "/");
    std::filesystem::remove_all(folder);
}

// The per-user base_user.ini is chosen only when it exists as a regular file (a folder of that
// name does not count), and otherwise base.ini. The folder gives one slash with or without its own
// trailing one, and another base name ignores the user's file.
TEST(SettingsFile, PerUserFileOnlyWhenItExists) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kvx_settings_file_test";
    std::filesystem::create_directories(folder);
    const std::string f = folder.string();
    EXPECT_EQ(ChooseSettingsFile(f, "kelvara_veru", "alice"), f + "/kelvara_veru.ini");
    std::filesystem::create_directories(folder / "kelvara_veru_bob.ini");  // a folder is no settings file
    EXPECT_EQ(ChooseSettingsFile(f + "/", "kelvara_veru", "bob"), f + "/kelvara_veru.ini");
    std::FILE* file = std::fopen((f + "/kelvara_veru_alice.ini").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(ChooseSettingsFile(f, "kelvara_veru", "alice"), f + "/kelvara_veru_alice.ini");
    EXPECT_EQ(ChooseSettingsFile(f, "kelvara", "alice"), f + "/kelvara.ini");
    std::filesystem::remove_all(folder);
}
