// SPDX-License-Identifier: MIT
// How long one analysis takes and how many bytes it reads, for every sample,
// for detection alone, with the structured view filled (GetInfoFields), and
// for a large file (sparse, made here).
//
//   build/tools/benchmarks/kvx_bench [--benchmark_filter=REGEX]
//   build/tools/benchmarks/kvx_bench --fields-cost=ROUNDS [--library=LIBKVX] [--before=LIBKVX]
//
// --fields-cost times GetInfo against GetInfoFields on every sample in
// alternating calls (ROUNDS of each, the order swapped every round, so that
// drift of the machine falls on both alike) and prints one JSON line per
// sample with each call's fastest and median time in microseconds.  With
// --library, both calls are those of that shared build rather than the
// linked one; with --before, a third call is GetInfo of another build (the
// build before the fields existed), loaded beside it.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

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

std::vector<fs::path> Samples() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(KVX_SAMPLES_DIR))
        if (e.path().filename() != "ffprobe.tsv") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

void SetFolder(void (*set_path)(const char16_t*)) {
    std::u16string folder;
    kvx::Utf8ToUtf16(std::string(KVX_BIN_DIR) + "/", folder);
    set_path(folder.c_str());
}

double Microseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// GetInfo, GetInfoFields and SetPath of a shared build of the library,
// loaded apart from the linked one and from each other.
struct Library {
    int32_t (*get_info)(FileInfo*) = nullptr;
    int32_t (*get_info_fields)(FileInfo*, KvxFields*) = nullptr;
};

bool Load(const char* path, Library& library) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (handle == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    library.get_info = reinterpret_cast<int32_t (*)(FileInfo*)>(dlsym(handle, "GetInfo"));
    library.get_info_fields = reinterpret_cast<int32_t (*)(FileInfo*, KvxFields*)>(dlsym(handle, "GetInfoFields"));
    auto set_path = reinterpret_cast<void (*)(const char16_t*)>(dlsym(handle, "SetPath"));
    if (library.get_info == nullptr || set_path == nullptr) return false;
    SetFolder(set_path);
    return true;
}

int FieldsCost(int rounds, const char* library_path, const char* before_path) {
    // Both builds are loaded the same way when both are timed, so that
    // neither gains from being linked in.
    Library now{GetInfo, GetInfoFields}, before;
    SetFolder(SetPath);
    if (library_path != nullptr && !Load(library_path, now)) return 1;
    if (now.get_info_fields == nullptr) return 1;
    if (before_path != nullptr && !Load(before_path, before)) return 1;
    static KvxFields fields;
    const std::vector<std::function<void(FileInfo&)>> calls = {
        [now](FileInfo& fi) { now.get_info(&fi); }, [now](FileInfo& fi) { now.get_info_fields(&fi, &fields); },
        [before](FileInfo& fi) { before.get_info(&fi); }};
    const size_t n = before.get_info != nullptr ? 3 : 2;
    for (const fs::path& p : Samples()) {
        const FileInfo record = Record(p.string());
        std::vector<std::vector<double>> times(n);
        for (int round = 0; round < rounds; ++round)
            for (size_t k = 0; k < n; ++k) {
                const size_t call = (k + static_cast<size_t>(round)) % n;
                FileInfo fi = record;
                const double start = Microseconds();
                calls[call](fi);
                times[call].push_back(Microseconds() - start);
            }
        std::printf("{\"name\": \"%s\"", p.filename().c_str());
        const char* names[] = {"GetInfo", "GetInfoFields", "before"};
        for (size_t k = 0; k < n; ++k) {
            std::sort(times[k].begin(), times[k].end());
            std::printf(", \"%s\": [%.3f, %.3f]", names[k], times[k].front(), times[k][times[k].size() / 2]);
        }
        std::printf("}\n");
    }
    return 0;
}

void Register() {
    const std::string samples = KVX_SAMPLES_DIR;
    SetFolder(SetPath);
    const std::vector<fs::path> files = Samples();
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
    const std::string cost = "--fields-cost=";
    if (argc >= 2 && std::string(argv[1]).rfind(cost, 0) == 0) {
        const int rounds = std::max(1, std::atoi(argv[1] + cost.size()));
        const char *library = nullptr, *before = nullptr;
        for (int i = 2; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg.rfind("--library=", 0) == 0) library = argv[i] + 10;
            else if (arg.rfind("--before=", 0) == 0) before = argv[i] + 9;
        }
        return FieldsCost(rounds, library, before);
    }
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove(fs::temp_directory_path() / "kvx_bench_large.mpg", ec);
    fs::remove(fs::temp_directory_path() / "kvx_bench_large.flv", ec);
    return 0;
}
