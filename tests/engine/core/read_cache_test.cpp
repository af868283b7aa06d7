// SPDX-License-Identifier: MIT
// The per-analysis read cache: bytes already read are served from memory,
// across opens of the same file, and no analysis of a sample fetches a byte
// twice or more bytes than the file holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "mediafile.h"
#include "test_support.h"

using namespace kvx;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return v;
}

}  // namespace

TEST(ReadCache, ServesWhatWasReadAcrossOpensAndCountsEachByteOnce) {
    kvxtest::TempDir dir;
    const std::vector<uint8_t> data = Counting(100000);
    kvxtest::WriteFile(dir.File("a.bin"), data);
    const std::u16string path = kvxtest::Wide(dir.File("a.bin"));
    const uint64_t before = ThreadBytesRead();
    {
        ReadCacheScope scope;
        MediaFile f, g;
        ASSERT_EQ(OpenMediaFile(f, path), 0);
        ASSERT_EQ(OpenMediaFile(g, path), 0);
        // Overlapping and scattered reads through two handles, then the tail past the end.
        const struct { MediaFile* file; uint64_t at; uint32_t n; } reads[] = {
            {&f, 10, 100}, {&g, 0, 5000}, {&f, 4000, 9000}, {&g, 70000, 20000}, {&f, 3, 99000}, {&g, 99990, 64}};
        for (const auto& r : reads) {
            std::vector<uint8_t> got(r.n);
            SeekMediaFile(*r.file, static_cast<int64_t>(r.at), kSeekBegin);
            const uint32_t n = ReadMediaFile(*r.file, got.data(), r.n);
            const uint32_t expected = static_cast<uint32_t>(std::min<uint64_t>(r.n, data.size() - r.at));
            ASSERT_EQ(n, expected) << r.at;
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, data.begin() + static_cast<long>(r.at))) << r.at;
            EXPECT_EQ(r.file->position, r.at + n);
        }
        CloseMediaFile(f);
        CloseMediaFile(g);
        EXPECT_EQ(ThreadBytesRead() - before, data.size());
        EXPECT_EQ(ThreadBytesFetchedAgain(), 0u);
    }
    // Without a scope every read goes to the file.
    MediaFile f;
    ASSERT_EQ(OpenMediaFile(f, path), 0);
    uint8_t b[16];
    const uint64_t start = ThreadBytesRead();
    for (int i = 0; i < 3; ++i) {
        SeekMediaFile(f, 0, kSeekBegin);
        ReadMediaFile(f, b, sizeof b);
    }
    CloseMediaFile(f);
    EXPECT_EQ(ThreadBytesRead() - start, 3 * sizeof b);
}

// A walk's window prefetched at its final size serves the walk's many small
// reads with one read of the file; a read at the file's end asks the file
// for nothing.
TEST(ReadCache, APrefetchedWindowIsOneRead) {
    kvxtest::TempDir dir;
    const std::vector<uint8_t> data = Counting(3 << 20);  // past the size read whole
    kvxtest::WriteFile(dir.File("a.bin"), data);
    const std::u16string path = kvxtest::Wide(dir.File("a.bin"));
    ReadCacheScope scope;
    MediaFile f;
    ASSERT_EQ(OpenMediaFile(f, path), 0);
    const uint64_t calls = ThreadReadCalls(), bytes = ThreadBytesRead();
    Prefetch(f, 1000, 600000);
    for (uint64_t at = 1000; at + 12 <= 601000; at += 997) {
        uint8_t b[12];
        SeekMediaFile(f, static_cast<int64_t>(at), kSeekBegin);
        ASSERT_EQ(ReadMediaFile(f, b, sizeof b), sizeof b);
        ASSERT_TRUE(std::equal(b, b + sizeof b, data.begin() + static_cast<long>(at))) << at;
    }
    EXPECT_EQ(ThreadReadCalls() - calls, 1u);
    EXPECT_LT(ThreadBytesRead() - bytes, 600000u + 8192);  // whole pages around the window

    SeekMediaFile(f, static_cast<int64_t>(data.size() - 10), kSeekBegin);
    uint8_t b[64];
    const uint64_t before_end = ThreadReadCalls();
    EXPECT_EQ(ReadMediaFile(f, b, sizeof b), 10u);
    EXPECT_EQ(ReadMediaFile(f, b, sizeof b), 0u);
    EXPECT_EQ(ThreadReadCalls() - before_end, 1u);
    CloseMediaFile(f);
}

// One analysis opens its file once: every open of the path within it takes
// the same handle.  What one call leaves to the next (the bytes and the
// handle) is taken only while a stat of the path shows the same file: a file
// changed between the two calls is opened and read again.
TEST(ReadCache, AFileChangedBetweenCallsIsReadAgain) {
    kvxtest::TempDir dir;
    kvxtest::WriteFile(dir.File("a.bin"), std::string(8192, 'a'));
    const std::u16string path = kvxtest::Wide(dir.File("a.bin"));
    uint8_t b[4];
    {
        ReadCacheScope scope(path, ReadCacheScope::kKeepForNextCall);
        MediaFile f, again;
        ASSERT_EQ(OpenMediaFile(f, path), 0);
        ASSERT_EQ(OpenMediaFile(again, path), 0);
        EXPECT_EQ(again.handle, f.handle);
        ASSERT_EQ(ReadMediaFile(f, b, 4), 4u);
        CloseMediaFile(f);
        CloseMediaFile(again);
    }
    kvxtest::WriteFile(dir.File("a.bin"), std::string(9000, 'b'));
    ReadCacheScope scope(path);
    MediaFile f;
    ASSERT_EQ(OpenMediaFile(f, path), 0);
    EXPECT_EQ(f.size, 9000u);
    ASSERT_EQ(ReadMediaFile(f, b, 4), 4u);
    CloseMediaFile(f);
    EXPECT_EQ(b[0], 'b');
}

// Detection, the tag scans and the parser read through one cache: the
// analysis of every sample fetches no byte twice and at most the file's size
// (with the companion files a parser opens beside it).
TEST(ReadCache, EverySampleIsReadAtMostOnce) {
    for (const auto& e : fs::directory_iterator(kvxtest::SamplesDir())) {
        const std::string name = e.path().filename().string();
        if (name == "ffprobe.tsv") continue;
        uint64_t allowed = fs::file_size(e.path());
        if (name.ends_with(".wv") && fs::exists(e.path().string() + "c")) allowed += fs::file_size(e.path().string() + "c");
        FileInfo fi = kvxtest::Record(e.path().string());
        const uint64_t before = ThreadBytesRead();
        GetInfo(&fi);
        EXPECT_LE(ThreadBytesRead() - before, allowed) << name;
        EXPECT_EQ(ThreadBytesFetchedAgain(), 0u) << name;
    }
}
