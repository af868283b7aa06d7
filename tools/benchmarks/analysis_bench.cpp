// SPDX-License-Identifier: MIT
// How long one analysis takes and how many bytes it reads, for every sample,
// for detection alone, with the structured view filled (GetInfoFields), and
// for a large file (sparse, made here).
//
//   build/tools/benchmarks/kvx_bench [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cp932.h"
#include "kvx.h"
#include "mediafile.h"

namespace fs = std::filesystem;

namespace {

FileInfo Record(const std::string& path) {
    FileInfo fi;
    std::memset(&fi, 0, sizeof fi);
    std::u16string wide;
    kvx::Utf8ToUtf16(path, wide);
    std::memcpy(fi.path, wide.data(), std::min<size_t>(wide.size(), 256) * 2);
    return fi;
}

enum class Call { kDetect, kInfo, kFields };

void Analyze(benchmark::State& state, const std::string& path, Call call, uint32_t options = 0) {
    uint64_t bytes = 0;
    static KvxFields fields;
    for (auto _ : state) {
        FileInfo fi = Record(path);
        fi.options = options;
        const uint64_t before = kvx::ThreadBytesRead();
        if (call == Call::kDetect) GetFileFormat(&fi);
        else if (call == Call::kInfo) GetInfo(&fi);
        else GetInfoFields(&fi, &fields);
        bytes = kvx::ThreadBytesRead() - before;
        benchmark::DoNotOptimize(fi);
    }
    state.counters["bytes_read"] = static_cast<double>(bytes);
}

// A 4 GiB file whose first bytes are a sample and the rest a sparse hole.
std::string LargeFile(const std::string& sample) {
    static std::string path = [&] {
        std::string p = (fs::temp_directory_path() / "kvx_bench_large.mpg").string();
        std::ifstream in(sample, std::ios::binary);
        std::vector<char> head((std::istreambuf_iterator<char>(in)), {});
        int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (fd >= 0) {
            if (::write(fd, head.data(), head.size()) < 0) head.clear();
            if (::ftruncate(fd, 4LL << 30) != 0) head.clear();
            if (::pwrite(fd, head.data(), head.size(), (4LL << 30) - static_cast<off_t>(head.size())) < 0) head.clear();
            ::close(fd);
        }
        return p;
    }();
    return path;
}

// A 1 GiB FLV with a video tag header every 256 KiB and holes between them,
// for the forced play time, which walks every tag header of a file.
std::string LargeFlv() {
    static std::string path = [] {
        std::string p = (fs::temp_directory_path() / "kvx_bench_large.flv").string();
        constexpr uint64_t kStride = 256 << 10, kTags = (uint64_t{1} << 30) / kStride;
        int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (fd < 0) return p;
        const uint8_t header[13] = {'F', 'L', 'V', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0};
        bool ok = ::pwrite(fd, header, sizeof header, 0) == sizeof header;
        for (uint64_t i = 0; ok && i < kTags; ++i) {
            const uint32_t prev = i == 0 ? 0 : kStride - 4, size = kStride - 15, time = static_cast<uint32_t>(i * 40);
            const uint8_t tag[16] = {uint8_t(prev >> 24), uint8_t(prev >> 16), uint8_t(prev >> 8), uint8_t(prev), 9,
                                     uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size), uint8_t(time >> 16),
                                     uint8_t(time >> 8), uint8_t(time), 0, 0, 0, 0, 0x22};
            ok = ::pwrite(fd, tag, sizeof tag, static_cast<off_t>(9 + i * kStride)) == sizeof tag;
        }
        if (!ok || ::ftruncate(fd, static_cast<off_t>(9 + kTags * kStride + 4)) != 0) p.clear();
        ::close(fd);
        return p;
    }();
    return path;
}

void Register() {
    const std::string samples = KVX_SAMPLES_DIR;
    std::u16string folder;
    kvx::Utf8ToUtf16(std::string(KVX_BIN_DIR) + "/", folder);
    SetPath(folder.c_str());
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(samples))
        if (e.path().filename() != "ffprobe.tsv") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        benchmark::RegisterBenchmark(("GetInfo/" + p.filename().string()).c_str(),
                                     [p](benchmark::State& s) { Analyze(s, p.string(), Call::kInfo); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("GetInfoFields/" + p.filename().string()).c_str(),
                                     [p](benchmark::State& s) { Analyze(s, p.string(), Call::kFields); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Detect/" + p.filename().string()).c_str(),
                                     [p](benchmark::State& s) { Analyze(s, p.string(), Call::kDetect); })
            ->Unit(benchmark::kMicrosecond);
    }
    const std::string large = LargeFile(samples + "/dvd_ntsc_169_ac3.vob");
    benchmark::RegisterBenchmark("GetInfo/4GiB_program_stream", [large](benchmark::State& s) { Analyze(s, large, Call::kInfo); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Detect/4GiB_program_stream", [large](benchmark::State& s) { Analyze(s, large, Call::kDetect); })
        ->Unit(benchmark::kMicrosecond);
    const std::string flv = LargeFlv();
    benchmark::RegisterBenchmark("GetInfo/1GiB_flv_forced_playtime",
                                 [flv](benchmark::State& s) { Analyze(s, flv, Call::kInfo, OPT_FLV_FORCE_PLAYTIME); })
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove(fs::temp_directory_path() / "kvx_bench_large.mpg", ec);
    fs::remove(fs::temp_directory_path() / "kvx_bench_large.flv", ec);
    return 0;
}
