// SPDX-License-Identifier: MIT
// Every sample, cut short at several points and with seeded damage, and
// every input kept from fuzzing go through the whole analysis in a child
// process: no crash, no sanitizer report, no analysis without an end, no
// control character in a record line, a finite play time; the kept inputs
// also within a CPU limit and a read budget.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "../fuzz/fuzz_input.h"
#include "mediafile.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// What an analysis may not leave in a record, whatever the file: a control
// character in a text, a play time that is not a finite, plausible figure.
// Empty when the record is sound.
std::string RecordFaults(const FileInfo& fi) {
    std::string faults;
    for (const auto& [field, text] : kvxtest::RecordTexts(fi)) {
        const auto control = std::find_if(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
        if (control != text.end())
            faults += field + " holds byte " + std::to_string(static_cast<unsigned char>(*control)) + "; ";
    }
    if (!std::isfinite(fi.playtime) || std::fabs(fi.playtime) > 4294967295.0)
        faults += "play time " + std::to_string(fi.playtime) + "; ";
    return faults;
}

// Stops the child with the faults of its record, when it has any.
void ExitOnFaults(const FileInfo& fi) {
    const std::string faults = RecordFaults(fi);
    if (faults.empty()) return;
    std::fprintf(stderr, "%s\n", faults.c_str());
    std::fflush(stderr);
    _exit(3);
}

std::vector<std::string> SampleNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kvxtest::SamplesDir()))
        if (e.path().filename() != "ffprobe.tsv") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Variant {
    std::string what;
    std::vector<uint8_t> data;
};

std::vector<Variant> Variants(const std::vector<uint8_t>& original) {
    std::vector<Variant> out;
    const size_t n = original.size();
    for (size_t cut : {size_t{16}, size_t{300}, size_t{4096}, n / 3, n * 2 / 3, n - 1}) {
        if (cut == 0 || cut >= n) continue;
        out.push_back({"cut at " + std::to_string(cut), {original.begin(), original.begin() + cut}});
    }
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        std::vector<uint8_t> damaged = original;
        // Damage concentrated in the headers, plus some anywhere.
        size_t head = std::min<size_t>(n, 4096);
        for (int i = 0; i < 24; ++i) damaged[rng() % head] = static_cast<uint8_t>(rng());
        for (size_t i = 0; i < 1 + n / 2000; ++i) damaged[rng() % n] = static_cast<uint8_t>(rng());
        out.push_back({"damage seed " + std::to_string(seed), damaged});
    }
    // Size fields and counts at their extremes.
    std::vector<uint8_t> ff = original;
    for (size_t i = 8; i < std::min<size_t>(n, 600); i += 7) ff[i] = 0xFF;
    out.push_back({"0xFF every 7th byte of the head", ff});
    return out;
}

class Robustness : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(Robustness, DamagedCopiesAreAnalysedSafely) {
    const std::string name = GetParam();
    std::vector<uint8_t> original = kvxtest::ReadFile(kvxtest::SamplePath(name));
    ASSERT_GT(original.size(), 0u);
    kvxtest::TempDir dir;
    // The copies keep the sample's name, so companion-file lookups behave alike.
    std::string path = dir.File(name);
    for (const Variant& v : Variants(original)) {
        kvxtest::WriteFile(path, v.data);
        std::string failure = kvxtest::RunIsolated([&] {
            FileInfo fi = kvxtest::Analyze(path, OPT_DELAY_MS | OPT_DELAY_PTS | OPT_DELAY_SAMPLES |
                                                     OPT_WAVPACK_METASEEK | OPT_FLV_FORCE_PLAYTIME);
            kvxtest::Report(fi);
            ExitOnFaults(fi);
        });
        EXPECT_EQ(failure, "") << name << ", " << v.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, Robustness, testing::ValuesIn(SampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// Inputs that once broke the library or kept it busy, replayed as the fuzz
// target runs them (first byte: options and read sizes).  Each must finish
// within a CPU limit (real files take milliseconds) and read no more than
// the file itself plus the fixed windows: detection's head twice (once for
// GetFileFormat, once in GetInfo), a parser's head and tail windows and the
// largest read size an option asks for.
TEST(FuzzRegressions, KeptInputsAreAnalysedSafely) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kCpuSeconds = 10;
#else
    constexpr int kCpuSeconds = 1;
#endif
    constexpr uint64_t kWindows = uint64_t{32} << 20;
    const fs::path folder = fs::path(KVX_FUZZ_REGRESSIONS_DIR);
    std::vector<fs::path> inputs;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) inputs.push_back(e.path());
    std::sort(inputs.begin(), inputs.end());
    kvxtest::TempDir dir;
    for (const fs::path& input : inputs) {
        std::vector<uint8_t> data = kvxtest::ReadFile(input.string());
        std::string failure = kvxtest::RunIsolated(
            [&] {
                FileInfo fi{};
                const uint64_t before = kvx::ThreadBytesRead();
                kvxfuzz::AnalyzeInput(data.data(), data.size(), dir.File("input.bin"), fi);
                const uint64_t read = kvx::ThreadBytesRead() - before;
                if (read > data.size() + kWindows) {
                    std::fprintf(stderr, "read %llu bytes of a %zu-byte file\n", static_cast<unsigned long long>(read),
                                 data.size() - 1);
                    _exit(4);
                }
                ExitOnFaults(fi);
            },
            10 * kCpuSeconds, kCpuSeconds);
        EXPECT_EQ(failure, "") << input.filename();
    }
}
