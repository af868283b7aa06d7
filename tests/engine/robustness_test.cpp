// Every sample, cut short at several points and with seeded damage, goes
// through the whole analysis in a child process: no crash, no sanitizer
// report, no analysis without an end.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "../fuzz/fuzz_input.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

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

// Inputs the fuzzer once broke the library with, replayed as the fuzz target
// runs them (first byte: options and read sizes).
TEST(FuzzRegressions, KeptInputsAreAnalysedSafely) {
    const fs::path folder = fs::path(KVX_FUZZ_REGRESSIONS_DIR);
    std::vector<fs::path> inputs;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) inputs.push_back(e.path());
    std::sort(inputs.begin(), inputs.end());
    kvxtest::TempDir dir;
    for (const fs::path& input : inputs) {
        std::vector<uint8_t> data = kvxtest::ReadFile(input.string());
        std::string failure = kvxtest::RunIsolated([&] {
            FileInfo fi;
            kvxfuzz::AnalyzeInput(data.data(), data.size(), dir.File("input.bin"), fi);
        });
        EXPECT_EQ(failure, "") << input.filename();
    }
}
