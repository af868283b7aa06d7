// SPDX-License-Identifier: MIT
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "cp932.h"

namespace kvxtest {

// KVX_SAMPLES_DIR and KVX_BIN_DIR are macros defined when the tests are compiled.
std::string SamplesDir() { return KVX_SAMPLES_DIR; }
std::string BinDir() { return KVX_BIN_DIR; }
std::string SamplePath(const std::string& name) { return SamplesDir() + "/" + name; }

// mkdtemp replaces the XXXXXX in place, so it needs a writable NUL-terminated copy. path_ is set
// only when the folder was created.
TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/kvxtest-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

// The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

Bytes& Bytes::Text(const std::string& s) {
    data.insert(data.end(), s.begin(), s.end());
    return *this;
}
// Each int keeps only its low 8 bits, so 0x1FF becomes 0xFF. Every builder returns *this for
// chaining.
Bytes& Bytes::Raw(std::initializer_list<int> bytes) {
    for (int b : bytes) data.push_back(static_cast<uint8_t>(b));
    return *this;
}
Bytes& Bytes::U16LE(uint32_t v) { return Raw({int(v & 0xFF), int(v >> 8 & 0xFF)}); }
Bytes& Bytes::U32LE(uint32_t v) { return Raw({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); }
Bytes& Bytes::U16BE(uint32_t v) { return Raw({int(v >> 8 & 0xFF), int(v & 0xFF)}); }
// `v >> 24` needs no mask because v is 32 bits.
Bytes& Bytes::U32BE(uint32_t v) { return Raw({int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)}); }
Bytes& Bytes::Zeros(size_t n) { return Fill(n, 0); }
Bytes& Bytes::Fill(size_t n, uint8_t value) {
    data.insert(data.end(), n, value);
    return *this;
}
Bytes& Bytes::Append(const std::vector<uint8_t>& more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
}

// The low `bits` bits of `value` are written most significant first, and higher bits are ignored.
// A new byte starts whenever used_ wraps to 0. For example, Put(5, 3) on an empty writer gives
// 0xA0 with used_ 3. `bits` must be at most 32, and 0 writes nothing.
BitWriter& BitWriter::Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        if (used_ == 0) data_.push_back(0);
        if (value >> i & 1) data_.back() |= static_cast<uint8_t>(0x80 >> used_);
        used_ = (used_ + 1) % 8;
    }
    return *this;
}

// The unused low bits of the last byte are already zero. Padding only grows the output and never
// truncates it.
std::vector<uint8_t> BitWriter::Bytes(size_t at_least) const {
    std::vector<uint8_t> out = data_;
    if (out.size() < at_least) out.resize(at_least, 0);
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // This throws when the file could not be opened or the write failed.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A missing or unreadable file yields an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::u16string Wide(const std::string& utf8) {
    std::u16string out;
    if (!kvx::Utf8ToUtf16(utf8, out)) throw std::runtime_error("not UTF-8");
    return out;
}

std::string Utf8(const std::string& cp932) { return kvx::Cp932ToUtf8(cp932); }
std::string Cp932(const std::string& utf8) { return kvx::Utf8ToCp932(utf8); }

// Paths longer than KVX_PATH_UNITS throw rather than being cut. The rest of the record is zero.
FileInfo Record(const std::string& utf8_path) {
    FileInfo fi;
    std::memset(&fi, 0, sizeof fi);
    std::u16string wide = Wide(utf8_path);
    if (wide.size() > KVX_PATH_UNITS) throw std::runtime_error("path too long for a record");
    std::memcpy(fi.path, wide.data(), wide.size() * sizeof(char16_t));
    return fi;
}

// Options and the read limit are set after GetFileFormat and before GetInfo.
FileInfo Analyze(const std::string& utf8_path, uint32_t options, uint32_t max_read_size) {
    // The program folder's codec table, set for every analysis: a test may
    // have pointed the library elsewhere.
    const std::u16string folder = Wide(BinDir() + "/");
    SetPath(folder.c_str());
    FileInfo fi = Record(utf8_path);
    GetFileFormat(&fi);
    fi.options = options;
    fi.max_read_size = max_read_size;
    GetInfo(&fi);
    return fi;
}

// x is computed in 64 bits so v + 1 cannot wrap. `bits` is floor(log2 x), and that many zeros
// precede x in bits + 1 bits. For example, v = 3 gives x = 4 and writes 00 100.
void Ue(BitWriter& w, uint32_t v) {
    const uint64_t x = uint64_t{v} + 1;
    int bits = 0;
    while ((x >> bits) > 1) ++bits;
    w.Put(0, bits).Put(static_cast<uint32_t>(x), bits + 1);
}

// Aspect ratio 255 is the extended form, with an explicit 16-bit width and height.
void PutVuiStart(BitWriter& w, int aspect_idc, uint32_t sar_w, uint32_t sar_h, uint32_t chroma_loc) {
    w.Put(aspect_idc >= 0, 1);
    if (aspect_idc >= 0) {
        w.Put(static_cast<uint32_t>(aspect_idc), 8);
        if (aspect_idc == 255) w.Put(sar_w, 16).Put(sar_h, 16);
    }
    w.Put(0, 1);                                                  // overscan
    // The video signal is present with format 5 and limited range, and its colour description
    // holds three one-byte codes of 1.
    w.Put(1, 1).Put(5, 3).Put(0, 1).Put(1, 1).Put(0x010101, 24);  // video signal, colour description
    w.Put(1, 1);                                                  // chroma location
    Ue(w, chroma_loc);
    Ue(w, chroma_loc);
}

// zeros resets after an inserted 03, so that 03 breaks the run. For example, 00 00 00 01 becomes
// 00 00 03 00 01.
std::vector<uint8_t> EscapeNal(const std::vector<uint8_t>& rbsp) {
    std::vector<uint8_t> nal;
    int zeros = 0;
    for (uint8_t b : rbsp) {
        if (zeros >= 2 && b <= 3) {
            nal.push_back(3);
            zeros = 0;
        }
        nal.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return nal;
}

// The record is returned by value, so removing the folder when `dir` goes out of scope leaves it
// intact. Companion files sit beside the data file and are empty.
FileInfo AnalyzeBytes(const std::vector<uint8_t>& data, const std::string& name,
                      const std::vector<std::string>& companions, uint32_t options) {
    TempDir dir;
    WriteFile(dir.File(name), data);
    for (const std::string& c : companions) WriteFile(dir.File(c), std::string());
    return Analyze(dir.File(name), options);
}

// The buffer is zero-filled and the capacity passed is one less than its size, so the last byte
// stays NUL when ReFormFull writes within the 1023 it was given. The CP932 text is then converted
// to UTF-8.
std::string Report(const FileInfo& fi) {
    char buffer[1024] = {};
    ReFormFull(&fi, buffer, 1023);
    return Utf8(buffer);
}

// The count is capped at KVX_STREAM_LINES, and a negative count gives an empty list.
std::vector<std::string> Lines(const char (*field)[KVX_LINE_BYTES], int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count && i < KVX_STREAM_LINES; ++i) out.push_back(Utf8(field[i]));
    return out;
}

// Counts are clamped to 0..capacity and texts are measured with strnlen, so a bad count or a field
// without a NUL still stays within the record. Names look like "video 0".
std::vector<std::pair<std::string, std::string>> RecordTexts(const FileInfo& fi) {
    std::vector<std::pair<std::string, std::string>> texts;
    auto field = [](const char* text, size_t size) { return std::string(text, strnlen(text, size)); };
    auto lines = [&](const char* kind, const char (*line)[KVX_LINE_BYTES], int count, int capacity) {
        for (int i = 0; i < std::clamp(count, 0, capacity); ++i)
            texts.emplace_back(kind + std::to_string(i), field(line[i], KVX_LINE_BYTES));
    };
    lines("format ", fi.format_line, fi.format_count, KVX_FORMAT_LINES);
    lines("video ", fi.video_line, fi.video_count, KVX_STREAM_LINES);
    lines("audio ", fi.audio_line, fi.audio_count, KVX_STREAM_LINES);
    lines("extra ", fi.extra_line, fi.extra_count, KVX_STREAM_LINES);
    texts.emplace_back("writing application", field(fi.writing_app, sizeof fi.writing_app));
    texts.emplace_back("label", field(fi.label, sizeof fi.label));
    return texts;
}

std::string RunIsolated(const std::function<void()>& work, int seconds, int cpu_seconds) {
    int pipe_fd[2];
    // Each failure to start returns a message, which callers see as a failed run.
    if (pipe(pipe_fd) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        // The child's error output (a sanitizer report) goes to the parent.
        dup2(pipe_fd[1], STDERR_FILENO);
        close(pipe_fd[0]);
        // The soft limit sends SIGXCPU at `cpu_seconds`, and the hard limit one second later kills
        // the child outright.
        if (cpu_seconds > 0) {
            const rlimit cpu{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds) + 1};
            setrlimit(RLIMIT_CPU, &cpu);
        }
        work();
        // _exit skips the exit handlers and destructors the child copied from the parent, so
        // output is flushed by hand first.
        std::fflush(nullptr);
        _exit(0);
    }
    close(pipe_fd[1]);
    // Non-blocking reads let the loop poll instead of waiting. Draining on every turn keeps a full
    // pipe from stalling the child's error output.
    fcntl(pipe_fd[0], F_SETFL, O_NONBLOCK);
    std::string errors;
    auto drain = [&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(pipe_fd[0], buf, sizeof buf)) > 0) errors.append(buf, static_cast<size_t>(n));
    };
    // The deadline is wall-clock time, so a sleeping or blocked child is caught too.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        drain();
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        // A child past the deadline is killed and reaped so that no zombie remains.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(pipe_fd[0]);
            return "no end within " + std::to_string(seconds) + " s (a loop without progress)";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more drain collects output written between the last read and the child's exit.
    drain();
    close(pipe_fd[0]);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    std::ostringstream why;
    // SIGXCPU comes from the CPU limit set in the child; any other signal is reported by number.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) why << "over " << cpu_seconds << " s of CPU time";
    else if (WIFSIGNALED(status)) why << "killed by signal " << WTERMSIG(status);
    else why << "exit status " << WEXITSTATUS(status);
    return why.str() + "\n" + errors;
}

const std::map<std::string, ProbeRow>& ProbeTable() {
    // The table is built once on first use. A missing file yields an empty table.
    static const std::map<std::string, ProbeRow> table = [] {
        std::map<std::string, ProbeRow> t;
        std::ifstream in(SamplePath("ffprobe.tsv"));
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::stringstream ss(line);
            std::string cell;
            while (std::getline(ss, cell, '\t')) cells.push_back(cell);
            cells.resize(19);
            ProbeRow row;
            // Empty cells give 0, and atoi also gives 0 for text that is not a number.
            auto number = [](const std::string& s) { return s.empty() ? 0 : std::atoi(s.c_str()); };
            row.width = number(cells[1]);
            row.height = number(cells[2]);
            row.frame_rate = cells[3];
            row.sample_rate = number(cells[4]);
            row.channels = number(cells[5]);
            row.duration = cells[6].empty() || cells[6] == "N/A" ? 0 : std::atof(cells[6].c_str());
            row.sample_aspect = cells[7];
            row.display_aspect = cells[8];
            row.video_codec = cells[9];
            row.video_profile = cells[10];
            row.video_bits = cells[11];
            row.video_language = cells[12];
            row.color_primaries = cells[13];
            row.color_transfer = cells[14];
            row.color_space = cells[15];
            row.audio_codec = cells[16];
            row.audio_profile = cells[17];
            row.audio_language = cells[18];
            // Rows are keyed by the first cell, and a repeated name keeps the later row.
            t[cells[0]] = row;
        }
        return t;
    }();
    return table;
}

// For example, "30000/1001" gives 29.97. stod throws when either side is not a number.
double FrameRate(const std::string& fraction) {
    size_t slash = fraction.find('/');
    return std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
}

int ChannelsOf(const std::string& line) {
    const auto has = [&line](const char* text) { return line.find(text) != std::string::npos; };
    // MPEG audio lines are checked first, and only their mode text decides the count: mono is 1
    // and every other mode is 2.
    if (line.rfind("MPEG", 0) == 0 && has("-Layer")) return has("Single Channel(mono)") ? 1 : 2;
    std::smatch m;
    // The ".1" adds the LFE channel, so "5.1Ch" gives 6 and "2ch" gives 2.
    if (std::regex_search(line, m, std::regex(R"((\d+)(\.1)?[cC]h)"))) return std::stoi(m[1]) + (m[2].matched ? 1 : 0);
    if (has("Hz C ") || has("mono") || has("Mono")) return 1;
    if (has("stereo") || has("Stereo")) return 2;
    return -1;
}

}  // namespace kvxtest
