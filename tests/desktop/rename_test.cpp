// SPDX-License-Identifier: MIT
// Renames that never replace a file, and the name an extension fix gives.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rename.h"

using namespace kvx::desktop;
namespace fs = std::filesystem;

namespace {

// Small text helpers; the ofstream truncates any earlier file.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
std::string Read(const fs::path& path) {
    std::ostringstream out;
    out << std::ifstream(path).rdbuf();
    return out.str();
}

}  // namespace

// Only the text after the last dot of the final name is replaced. A dot in a folder name
// ("/a.b/x") is ignored, so the extension is appended, and a trailing dot gives "x.wma", not
// "x..wma".
TEST(WithExtension, ReplacesTheLastExtensionOfTheName) {
    EXPECT_EQ(WithExtension("/a/x.mpg", ".avi"), "/a/x.avi");
    EXPECT_EQ(WithExtension("/a/x.tar.mpg", ".avi"), "/a/x.tar.avi");
    EXPECT_EQ(WithExtension("/a.b/x", ".avi"), "/a.b/x.avi");
    EXPECT_EQ(WithExtension("x", ".mpg"), "x.mpg");
    EXPECT_EQ(WithExtension("/a/x.", ".wma"), "/a/x.wma");
}

// remove_all first, so files left by an earlier run do not change the outcome.
TEST(RenameNoReplace, RenamesButNeverReplaces) {
    const fs::path dir = fs::temp_directory_path() / "kvx_rename_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Write(dir / "a.mpg", "movie");
    Write(dir / "taken.avi", "other");
    EXPECT_TRUE(RenameNoReplace(dir / "a.mpg", dir / "a.avi"));
    EXPECT_FALSE(fs::exists(dir / "a.mpg"));
    EXPECT_EQ(Read(dir / "a.avi"), "movie");

    // errno is reset so that EEXIST can only come from this call; both files keep their contents
    // after the refusal.
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(dir / "a.avi", dir / "taken.avi"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read(dir / "a.avi"), "movie");
    EXPECT_EQ(Read(dir / "taken.avi"), "other");

    // A missing source fails without creating the target.
    EXPECT_FALSE(RenameNoReplace(dir / "missing", dir / "b.avi"));
    EXPECT_FALSE(fs::exists(dir / "b.avi"));
    fs::remove_all(dir);
}
