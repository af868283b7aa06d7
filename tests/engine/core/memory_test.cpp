// SPDX-License-Identifier: MIT
// Memory shortages and sparse files: a parser that cannot have the memory a
// file asks for gives its memory-error result and no lines; holes of sparse
// files are passed without being read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "buffer.h"
#include "mediafile.h"
#include "tags.h"
#include "test_support.h"

using kvxtest::Bytes;
using kvxtest::TempDir;

namespace {

// Allocations by file data above `bytes` fail on this thread while it lives.
struct AllocationLimit {
    explicit AllocationLimit(size_t bytes) { kvx::SetAllocationLimitForTests(bytes); }
    ~AllocationLimit() { kvx::SetAllocationLimitForTests(0); }
};

int InfoResult(const std::string& sample, FileInfo& fi) {
    fi = kvxtest::Record(kvxtest::SamplePath(sample));
    GetFileFormat(&fi);
    AllocationLimit limit(16 * 1024);
    return GetInfo(&fi);
}

}  // namespace

TEST(MemoryShortage, ParsersGiveTheirMemoryErrorResult) {
    FileInfo fi;
    EXPECT_EQ(InfoResult("wav_pcm16_stereo.wav", fi), 1);
    EXPECT_EQ(fi.audio_count + fi.extra_count, 0);
    EXPECT_EQ(fi.filesize, 529278u);

    EXPECT_EQ(InfoResult("mp3_cbr128_id3v2_id3v1.mp3", fi), 1);
    EXPECT_EQ(fi.audio_count + fi.extra_count, 0);

    // The program stream's head block: error 2 in place of the format lines.
    InfoResult("dvd_ntsc_169_ac3.vob", fi);
    EXPECT_EQ(kvxtest::Lines(fi.format_line, fi.format_count), (std::vector<std::string>{"2 error あり"}));
    EXPECT_EQ(fi.video_count + fi.audio_count, 0);

    // Tag scanning asks for no memory by the file's size: every tag is
    // still measured under the limit.
    kvx::MediaFile f;
    ASSERT_EQ(kvx::OpenMediaFile(f, kvxtest::Wide(kvxtest::SamplePath("mp3_cbr128_id3v2_id3v1.mp3"))), 0);
    kvx::TagSizes tags;
    {
        AllocationLimit limit(16 * 1024);
        EXPECT_EQ(kvx::osd_gettagsize(f, tags), 0);
    }
    EXPECT_EQ(tags.id3v2, 150);
    EXPECT_EQ(tags.id3v1, 128);
    kvx::CloseMediaFile(f);
}

TEST(SparseFiles, HolesAreSkippedUnread) {
    TempDir dir;
    // A WAV whose short data chunk is followed by a 3 GB hole.
    std::vector<uint8_t> wav = Bytes().Text("RIFF").U32LE(0).Text("WAVEfmt ").U32LE(16).U16LE(1).U16LE(2)
                                   .U32LE(44100).U32LE(176400).U16LE(4).U16LE(16).Text("data").U32LE(4000).Fill(4000, 7).data;
    std::string path = dir.File("holes.wav");
    kvxtest::WriteFile(path, wav);
    ASSERT_EQ(::truncate(path.c_str(), 3'000'000'000LL), 0);
    uint64_t before = kvx::ThreadBytesRead();
    FileInfo fi = kvxtest::Analyze(path);
    uint64_t read = kvx::ThreadBytesRead() - before;
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[0]), "[fmt ][data]");
    EXPECT_EQ(fi.extra_count, 1);  // the walk met the end of the file, not the 2 GB bound
    EXPECT_NEAR(fi.playtime, 1000 / 44100.0, 1e-9);
    EXPECT_LT(read, 4u << 20);

    // Zeros written out (no hole) are still read and counted the same way.
    kvx::MediaFile f;
    std::string written = dir.File("zeros.bin");
    kvxtest::WriteFile(written, Bytes().Zeros(300000).Raw({9}).data);
    ASSERT_EQ(kvx::OpenMediaFile(f, kvxtest::Wide(written)), 0);
    EXPECT_EQ(kvx::SkipZeroBytes(f), 300000);
    EXPECT_EQ(f.position, 300000u);
    kvx::CloseMediaFile(f);
    // A hole between data: skipped to the byte after it.
    std::string holed = dir.File("hole.bin");
    int fd = ::open(holed.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::pwrite(fd, "\0\0\0", 3, 0), 3);
    ASSERT_EQ(::pwrite(fd, "X", 1, 50'000'000), 1);
    ::close(fd);
    ASSERT_EQ(kvx::OpenMediaFile(f, kvxtest::Wide(holed)), 0);
    before = kvx::ThreadBytesRead();
    EXPECT_EQ(kvx::SkipZeroBytes(f), 50'000'000);
    EXPECT_EQ(f.position, 50'000'000u);
    EXPECT_LT(kvx::ThreadBytesRead() - before, 1u << 20);
    EXPECT_EQ(kvx::HoleStartBefore(f, f.size), f.size);  // data right at the end
    kvx::CloseMediaFile(f);
}

// The thread's large blocks remember how far they have been written: a write
// over bytes written before (in this block's life or a former owner's) needs
// no pages made present; fresh bytes, bytes past a gap and memory that is not
// such a block do.
TEST(KeptBlocks, KnowWhichBytesWereWrittenBefore) {
    // A new thread: its kept blocks are all fresh.
    std::thread([] {
        const size_t size = 1 << 20;
        auto* a = static_cast<uint8_t*>(kvx::AllocateBlock(size));
        EXPECT_FALSE(kvx::WrittenBefore(a, 4096));
        EXPECT_TRUE(kvx::WrittenBefore(a, 4096));
        EXPECT_FALSE(kvx::WrittenBefore(a + 8192, 4096));   // past a gap: not noted
        EXPECT_FALSE(kvx::WrittenBefore(a + 4096, 65536));  // continues the run
        EXPECT_TRUE(kvx::WrittenBefore(a + 8192, 4096));
        EXPECT_FALSE(kvx::WrittenBefore(a + 60000, size));  // clipped to the block
        kvx::ReleaseBlock(a, size);
        auto* b = static_cast<uint8_t*>(kvx::AllocateBlock(size));  // the kept block again
        EXPECT_TRUE(kvx::WrittenBefore(b, size));
        kvx::ReleaseBlock(b, size);
        std::vector<uint8_t> other(size);
        EXPECT_FALSE(kvx::WrittenBefore(other.data(), 4096));
        EXPECT_FALSE(kvx::WrittenBefore(other.data(), 4096));
    }).join();
}
