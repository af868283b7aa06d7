// SPDX-License-Identifier: MIT
// File access: 64-bit positions, files that are not regular, zero skipping,
// wildcards and path parts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mediafile.h"
#include "test_support.h"

using namespace kvx;
using kvxtest::Bytes;
using kvxtest::TempDir;
using kvxtest::Wide;

// Four bytes go 10 bytes past 4 GiB into an otherwise empty file, so the size, the seeks and the
// read below come out right only if every position is kept in 64 bits.
TEST(MediaFile, ReadsAtTrueOffsetsBeyondFourGiB) {
    TempDir dir;
    std::string path = dir.File("sparse.bin");
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const uint64_t where = (4ull << 30) + 10;
    ASSERT_EQ(::pwrite(fd, "KVX!", 4, static_cast<off_t>(where)), 4);
    ::close(fd);

    MediaFile f;
    ASSERT_EQ(OpenMediaFile(f, Wide(path)), 0);
    EXPECT_EQ(f.size, where + 4);
    EXPECT_EQ(GetFileSize64(Wide(path)), where + 4);
    // SeekMediaFile returns the position it ends on, here where = 4 × 2^30 + 10 = 4294967306.
    EXPECT_EQ(SeekMediaFile(f, static_cast<int64_t>(where), kSeekBegin), where);
    char got[4] = {};
    EXPECT_EQ(ReadMediaFile(f, got, 4), 4u);
    EXPECT_EQ(std::string(got, 4), "KVX!");
    // The read moves the position on by the 4 bytes it returned.
    EXPECT_EQ(f.position, where + 4);
    // kSeekEnd counts from f.size: (where + 4) − 4 = where.
    EXPECT_EQ(SeekMediaFile(f, -4, kSeekEnd), where);
    // A seek past the end is accepted: the position becomes where + 100 although the file ends at
    // where + 4.
    EXPECT_EQ(SeekMediaFile(f, 100, kSeekCurrent), where + 100);
    EXPECT_EQ(ReadMediaFile(f, got, 4), 0u);                    // beyond the end
    // The refused seek leaves the position as it was and returns it.
    EXPECT_EQ(SeekMediaFile(f, -1, kSeekBegin), where + 100);  // before the start: refused
    CloseMediaFile(f);
}

// OpenMediaFile gives 0 for an opened file and 1 for each kind of path here, so the result does
// not tell these cases apart.
TEST(MediaFile, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    std::string fifo = dir.File("pipe.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    MediaFile f;
    EXPECT_EQ(OpenMediaFile(f, Wide(fifo)), 1);           // never blocks waiting for a writer
    EXPECT_EQ(OpenMediaFile(f, Wide(dir.path())), 1);     // a folder
    EXPECT_EQ(OpenMediaFile(f, Wide("/dev/null")), 1);    // a device
    EXPECT_EQ(OpenMediaFile(f, Wide(dir.File("missing"))), 1);
    EXPECT_EQ(OpenMediaFile(f, u""), 1);
    // A missing file's size reads as 0, the same as an empty file's.
    EXPECT_EQ(GetFileSize64(Wide(dir.File("missing"))), 0u);
}

// The writer's descriptor stays open while the file is opened and closed, so opening must not need
// the file to be free of other writers.
TEST(MediaFile, OpensAFileAnotherProcessWrites) {
    TempDir dir;
    std::string path = dir.File("growing.bin");
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    MediaFile f;
    EXPECT_EQ(OpenMediaFile(f, Wide(path)), 0);
    CloseMediaFile(f);
    ::close(fd);
}

// Layout: "A" at 0, zeros at 1 to 70000, "B" at 70001, then five zeros, 70007 bytes in all.
TEST(MediaFile, SkipZeroBytes) {
    TempDir dir;
    std::string path = dir.File("zeros.bin");
    kvxtest::WriteFile(path, Bytes().Text("A").Zeros(70000).Text("B").Zeros(5).data);
    MediaFile f;
    ASSERT_EQ(OpenMediaFile(f, Wide(path)), 0);
    SeekMediaFile(f, 1, kSeekBegin);
    // SkipZeroBytes returns how many zeros it passed and stops on the first non-zero byte: 1 +
    // 70000 = 70001.
    EXPECT_EQ(SkipZeroBytes(f), 70000);
    EXPECT_EQ(f.position, 70001u);
    EXPECT_EQ(SkipZeroBytes(f), 0);  // already on a non-zero byte
    SeekMediaFile(f, 1, kSeekCurrent);
    // From 70002 only the five trailing zeros remain; running into the end gives -1, not 5.
    EXPECT_EQ(SkipZeroBytes(f), -1);  // the file ends in zeros
    CloseMediaFile(f);
}

// FileExists returns 0 when some name matches and 1 when none does; * and ? act as wildcards.
TEST(MediaFile, FileExistsWithWildcards) {
    TempDir dir;
    kvxtest::WriteFile(dir.File("movie.avi"), std::string("x"));
    kvxtest::WriteFile(dir.File("[a].wvc"), std::string("x"));
    EXPECT_EQ(FileExists(Wide(dir.File("movie.avi"))), 0);
    EXPECT_EQ(FileExists(Wide(dir.File("*.avi"))), 0);
    EXPECT_EQ(FileExists(Wide(dir.File("mov?e.*"))), 0);
    EXPECT_EQ(FileExists(Wide(dir.File("*.mkv"))), 1);
    EXPECT_EQ(FileExists(Wide(dir.File("[a].*"))), 0);  // brackets are literal
    // "[a].wvc" does not match "a.*", which also shows the brackets are not a character set.
    EXPECT_EQ(FileExists(Wide(dir.File("a.*"))), 1);
}

// The extension is taken from the last dot of the final path part only: a dot in a folder name
// gives none, and of two dots only the last counts.
TEST(MediaFile, PathParts) {
    EXPECT_EQ(FileNameOfPath(u"/dir/movie.avi"), u"movie.avi");
    EXPECT_EQ(PathWithoutExtension(u"/dir/movie.avi"), u"/dir/movie");
    EXPECT_EQ(ExtensionOfPath(u"/dir/movie.avi"), u".avi");
    EXPECT_EQ(ExtensionOfPath(u"/dir.d/movie"), u"");
    EXPECT_EQ(PathWithoutExtension(u"/dir.d/movie"), u"/dir.d/movie");
    EXPECT_EQ(ExtensionOfPath(u"/dir/a.tar.wv"), u".wv");
}
