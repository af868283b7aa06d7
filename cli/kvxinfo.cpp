// SPDX-License-Identifier: MIT
// kvxinfo — the command-line face of the analysis library.
//
//   kvxinfo [options] PATH...
//
// Files are analysed as given; folders are walked recursively with the folder
// browser's extension filter.  Reports print in UTF-8, in input order.
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "analysis.h"
#include "cp932.h"
#include "csv_rows.h"
#include "extensions.h"
#include "fields_json.h"
#include "list_cells.h"
#include "kvx.h"
#include "names.h"

namespace fs = std::filesystem;
using kvx::desktop::ReadOptions;

namespace {

// Printed to stdout for -h with exit 0. It goes to stderr with exit 2 for an unknown option or
// when no path is given.
const char kUsage[] =
    "Usage: kvxinfo [options] PATH...\n"
    "Tells what is inside media files: container, video and audio streams, play time.\n"
    "Folders are walked recursively; only media file extensions are taken from them.\n"
    "\n"
    "Output:\n"
    "  (default)          the full report of each file, after its name in brackets\n"
    "  --json             one JSON object per file and line\n"
    "  --csv              the folder browser's CSV export with all columns\n"
    "  --expand           ... and one more line for each further stream\n"
    "Reading options:\n"
    "  --delay-ms         MPEG-2 program streams: audio delay with decimals\n"
    "  --pts              ... and in 90 kHz clock ticks\n"
    "  --samples          ... and in audio samples\n"
    "  --metaseek         WavPack: also walk the metadata blocks\n"
    "  --flv-force        FLV: note when the play time was worked out from the tags\n"
    "  --mpeg-read-mb N   MPEG program streams: read N MiB from the start (2-100)\n"
    "  --wmv-read-mb N    ASF files: read N MiB from the start (10-100)\n"
    "Other:\n"
    "  -j N               analyse N files at a time (output stays in input order)\n"
    "  -h, --help         this text\n"
    "  --version          the library's version\n"
    "\n"
    "Exit status: 0 when every file was analysed, 1 when some could not be opened,\n"
    "2 for bad usage.\n";

// One input's result. `output` is written by whichever thread analyses it and cleared once
// printed. `opened` feeds the exit status.
struct Item {
    std::string path;  // as given or as found in a folder (bytes from the OS)
    std::string output;
    bool opened = true;
    // Set only by Walk. In CSV mode it lets a file that could not be opened still show its size
    // from stat.
    bool found_in_folder = false;
};

enum class Output { kReport, kJson, kCsv };

// Fills the same KvxApi table the programs fill by name, so the shared analysis code runs
// unchanged on the statically linked library.
kvx::desktop::KvxApi LinkedApi() {
    kvx::desktop::KvxApi api;
    api.GetDllVersion = ::GetDllVersion;
    api.GetInfo = ::GetInfo;
    api.Init = ::Init;
    api.ReFormFull = ::ReFormFull;
    api.GetFileFormat = ::GetFileFormat;
    api.SetPath = ::SetPath;
    api.GetDllComment = ::GetDllComment;
    api.InitFree = ::InitFree;
    api.Unicode = ::Unicode;
    api.GetInfoFields = ::GetInfoFields;
    return api;
}

// CP932 record text (up to its NUL within the field) as UTF-8.
std::string Text(const char* field, size_t size) { return kvx::Cp932ToUtf8(std::string(field, strnlen(field, size))); }

// Removes every CR, so the report's CR LF line ends print as plain LF.
std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The text after the last '/', or the whole path when it has none; "a/b/" gives "".
std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name is converted to UTF-16 for ExtensionOf. A name that is not UTF-8 gets an empty notice
// rather than a guess.
std::string NoticeOf(const FileInfo& record, const std::string& path) {
    FileInfo copy = record;  // the notice may turn code 20 into 113
    std::u16string wide, notice;
    if (!kvx::Utf8ToUtf16(NameOf(path), wide)) return {};
    notice = kvx::desktop::ExtensionNotice(copy, kvx::desktop::ExtensionOf(wide));
    std::string utf8;
    kvx::Utf16ToUtf8(notice, utf8);
    return utf8;
}

std::string JsonReport(const FileInfo& fi, const KvxFields& fields, const std::string& path) {
    using json = nlohmann::ordered_json;
    // The count is clamped to 0..capacity, so a count of -1 gives [] and one above capacity gives
    // exactly capacity entries, never reading past the array.
    auto lines = [](const char (*field)[KVX_LINE_BYTES], int count, int capacity) {
        json array = json::array();
        for (int i = 0; i < std::clamp(count, 0, capacity); ++i) array.push_back(Text(field[i], KVX_LINE_BYTES));
        return array;
    };
    json j;  // keys in the order written
    j["path"] = path;
    j["filetype"] = fi.filetype;
    j["filetype_name"] = kvx::FileTypeName(fi.filetype);
    j["label"] = Text(fi.label, sizeof fi.label);
    j["format"] = lines(fi.format_line, fi.format_count, KVX_FORMAT_LINES);
    j["video"] = lines(fi.video_line, fi.video_count, KVX_STREAM_LINES);
    j["audio"] = lines(fi.audio_line, fi.audio_count, KVX_STREAM_LINES);
    j["writing_app"] = Text(fi.writing_app, sizeof fi.writing_app);
    j["extra"] = lines(fi.extra_line, fi.extra_count, KVX_STREAM_LINES);
    j["playtime"] = fi.playtime;
    j["filesize"] = fi.filesize;
    j["extension_notice"] = NoticeOf(fi, path);
    // The structured view follows today's keys.
    const json structured = kvx::desktop::FieldsJson(fields);
    // Structured keys are added after the record's keys. A key that already exists gets the new
    // value but keeps its earlier position in the ordered object.
    for (auto it = structured.begin(); it != structured.end(); ++it) j[it.key()] = it.value();
    // Compact, one object per line, non-ASCII kept as UTF-8. The replace handler turns invalid
    // UTF-8, such as a path whose bytes are not UTF-8, into U+FFFD instead of throwing.
    return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string Utf8(const std::u16string& text) {
    std::string utf8;
    kvx::Utf16ToUtf8(text, utf8);
    return utf8;
}

// The file's lines of the browser's CSV export, as the browser lists a file
// given to it (or, for a file found in a folder, as its folder scan does).
std::string CsvRows(const FileInfo& fi, const Item& item, const kvx::desktop::CsvColumns& columns) {
    // Resolved against the working directory and normalised: "./a/../b.mp4" run from /home/u gives
    // folder "/home/u/" and name "b.mp4".
    const fs::path path = fs::absolute(fs::path(item.path)).lexically_normal();
    std::string folder = path.parent_path().string();
    // The folder always ends in one slash. The root's parent "/" already has it and is not
    // doubled.
    if (folder.empty() || folder.back() != '/') folder += '/';
    kvx::desktop::CsvFile f;
    f.name = kvx::desktop::ShownText(path.filename().string());
    f.folder = kvx::desktop::ShownText(folder);
    struct stat st;
    // stat follows links. The lstat fallback gives a dangling link its own time, and the date
    // stays empty when both fail.
    const bool found = ::stat(item.path.c_str(), &st) == 0 || ::lstat(item.path.c_str(), &st) == 0;
    if (found) f.date = kvx::desktop::DateText(st.st_mtim.tv_sec);
    // Long-path records also take this branch; only an open failure leaves the analysis cells
    // empty.
    if (fi.filetype != FILETYPE_OPENFAILED) {
        const kvx::desktop::ListCells cells = kvx::desktop::CellsOf(fi);
        f.video = cells.video;
        f.audio = cells.audio;
        f.size = cells.size;
        f.playtime = cells.playtime;
        f.writing_app = cells.writing_app;
        f.info1 = cells.info1;
        f.info2 = cells.info2;
        f.video_streams = cells.video_streams;
        f.audio_streams = cells.audio_streams;
    } else if (found && item.found_in_folder) {
        f.size = kvx::desktop::DecimalText(static_cast<uint64_t>(st.st_size));
    }
    std::string rows;
    for (const std::u16string& line : kvx::desktop::CsvLines(f, columns)) rows += Utf8(line) + "\n";
    return rows;
}

// Runs on the main thread and on workers. It writes only into its own Item and reads the shared
// api, options and columns.
void Analyze(const kvx::desktop::KvxApi& api, const ReadOptions& options, Output output,
             const kvx::desktop::CsvColumns& columns, Item& item) {
    FileInfo fi;
    if (output == Output::kJson) {
        auto fields = std::make_unique<KvxFields>();  // 64 KiB: not on a worker's stack
        kvx::desktop::AnalyzeFile(api, fi, item.path, options, fields.get());
        // Both refusal codes count as not opened, so either makes the exit status 1.
        item.opened = fi.filetype != FILETYPE_OPENFAILED && fi.filetype != FILETYPE_LONGPATH;
        item.output = JsonReport(fi, *fields, item.path);
        return;
    }
    // Without fields, DetectAndAnalyze uses plain GetInfo.
    kvx::desktop::AnalyzeFile(api, fi, item.path, options);
    item.opened = fi.filetype != FILETYPE_OPENFAILED && fi.filetype != FILETYPE_LONGPATH;
    if (output == Output::kCsv) {
        item.output = CsvRows(fi, item, columns);
    } else {
        // "[name]" on its own line, then the CP932 report converted to UTF-8, then one more
        // newline.
        item.output = "[" + NameOf(item.path) + "]\n" +
                      WithoutCarriageReturns(kvx::Cp932ToUtf8(kvx::desktop::FullReport(api, fi))) + "\n";
    }
}

// Media files of a folder and its sub-folders, in name order.  Hidden entries
// are skipped and symbolic links to folders are not followed, so a walk never
// comes back into a folder it is already in.
void Walk(const fs::path& folder, std::vector<Item>& items, std::set<std::pair<dev_t, ino_t>>& seen) {
    struct stat st;
    // stat follows links, so device and inode name the folder itself. With "kvxinfo dir dir/sub",
    // dir's walk already records sub, and the second argument adds nothing.
    if (::stat(folder.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // An error ends this folder's listing quietly, keeping the entries read so far. Entries
    // refused for permission are skipped.
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec))
        entries.push_back(*it);
    // Filenames compare as native byte strings, so "B.mp4" sorts before "a.mp4".
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path().filename() < b.path().filename(); });
    for (const fs::directory_entry& e : entries) {
        std::string name = e.path().filename().string();
        // Skips dot-names, so ".", "..", and hidden files and folders are never listed or entered.
        if (name.empty() || name[0] == '.') continue;
        std::error_code err;
        // is_symlink checks the link itself while is_directory follows it. A link to a folder is
        // skipped, but a link to a file still passes is_regular_file and is listed.
        if (e.is_symlink(err) && e.is_directory(err)) continue;
        if (e.is_directory(err)) {
            Walk(e.path(), items, seen);
        } else if (e.is_regular_file(err)) {
            // Extensions are ASCII: the name's bytes decide, so a name that is
            // not UTF-8 is still listed and its report says it cannot be opened.
            bool listed = kvx::desktop::IsListedExtension(std::u16string(name.begin(), name.end()));
            // Marked as found in a folder, which selects the CSV size fallback.
            if (listed) items.push_back(Item{e.path().string(), {}, true, true});
        }
    }
}

// Accepts a whole decimal number within low..high. "12abc", "" and out-of-range values fail, while
// strtol does allow leading spaces and '+'.
bool ParseMegabytes(const char* text, int low, int high, uint32_t& bytes) {
    char* end = nullptr;
    long mb = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || mb < low || mb > high) return false;
    // MiB to bytes: 3 gives 3 << 20 = 3,145,728; 100 gives 104,857,600, which fits in uint32_t.
    bytes = static_cast<uint32_t>(mb) << 20;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ReadOptions options;
    Output output = Output::kReport;
    kvx::desktop::CsvColumns columns;  // every column
    int jobs = 1;
    // Long-only options start at 256 so their codes never collide with the short options 'h' and
    // 'j'.
    enum { kJson = 256, kCsv, kExpand, kDelayMs, kPts, kSamples, kMetaseek, kFlvForce, kMpegMb, kWmvMb, kVersion };
    static const option kLong[] = {{"json", no_argument, nullptr, kJson},
                                   {"csv", no_argument, nullptr, kCsv},
                                   {"expand", no_argument, nullptr, kExpand},
                                   {"delay-ms", no_argument, nullptr, kDelayMs},
                                   {"pts", no_argument, nullptr, kPts},
                                   {"samples", no_argument, nullptr, kSamples},
                                   {"metaseek", no_argument, nullptr, kMetaseek},
                                   {"flv-force", no_argument, nullptr, kFlvForce},
                                   {"mpeg-read-mb", required_argument, nullptr, kMpegMb},
                                   {"wmv-read-mb", required_argument, nullptr, kWmvMb},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, kVersion},
                                   {nullptr, 0, nullptr, 0}};
    int c;
    // GNU getopt_long permutes argv by default, so options may follow paths, and optind ends at
    // the first path.
    while ((c = getopt_long(argc, argv, "hj:", kLong, nullptr)) != -1) {
        switch (c) {
            // Of --json and --csv, the last one given wins.
            case kJson: output = Output::kJson; break;
            case kCsv: output = Output::kCsv; break;
            case kExpand: columns.expand = true; break;
            case kDelayMs: options.delay_ms = true; break;
            case kPts: options.delay_pts = true; break;
            case kSamples: options.delay_samples = true; break;
            case kMetaseek: options.wavpack_metaseek = true; break;
            case kFlvForce: options.flv_force_playtime = true; break;
            case kMpegMb:
                if (!ParseMegabytes(optarg, 2, 100, options.mpeg_read_bytes)) {
                    std::fprintf(stderr, "kvxinfo: --mpeg-read-mb takes a whole number from 2 to 100\n");
                    return 2;
                }
                break;
            case kWmvMb:
                if (!ParseMegabytes(optarg, 10, 100, options.asf_read_bytes)) {
                    std::fprintf(stderr, "kvxinfo: --wmv-read-mb takes a whole number from 10 to 100\n");
                    return 2;
                }
                break;
            case 'j': {
                char* end = nullptr;
                long n = std::strtol(optarg, &end, 10);
                // The same whole-number check as ParseMegabytes; the cap of 256 bounds the thread
                // count.
                if (end == optarg || *end != 0 || n < 1 || n > 256) {
                    std::fprintf(stderr, "kvxinfo: -j takes a whole number from 1 to 256\n");
                    return 2;
                }
                jobs = static_cast<int>(n);
                break;
            }
            case 'h': std::fputs(kUsage, stdout); return 0;
            case kVersion: std::printf("kvxinfo, library version %d\n", GetDllVersion()); return 0;
            // Unknown options and missing arguments arrive as '?', after getopt_long has printed
            // its own message.
            default: std::fputs(kUsage, stderr); return 2;
        }
    }
    // No path was left after the options.
    if (optind >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // --expand changes only the CSV columns, so it is a usage error with the other outputs.
    if (columns.expand && output != Output::kCsv) {
        std::fprintf(stderr, "kvxinfo: --expand goes with --csv\n");
        return 2;
    }

    // The codec table lives next to the program.
    kvx::desktop::KvxApi api = LinkedApi();
    std::error_code ec;
    // This is Linux's link to the running program. If it fails, the folder stays empty and an
    // empty path is passed to SetPath.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    std::u16string folder;
    if (!ec) kvx::Utf8ToUtf16(self.parent_path().string() + "/", folder);
    // The path is set and Init runs once, before any thread starts.
    api.SetPath(folder.c_str());
    api.Init();

    std::vector<Item> items;
    std::set<std::pair<dev_t, ino_t>> seen;
    // Arguments are taken in order. A folder expands in place to its media files; anything else,
    // even a missing path, is queued as given, so its report tells it could not be opened.
    for (int i = optind; i < argc; ++i) {
        struct stat st;
        if (::stat(argv[i], &st) == 0 && S_ISDIR(st.st_mode)) Walk(argv[i], items, seen);
        else items.push_back(Item{argv[i], {}});
    }

    // The main thread analyses files too and prints each one as soon as all
    // files before it are printed; N - 1 workers take the other files in
    // turn.  Nothing waits unless the next file to print is still running.
    bool all_opened = true;
    // The header is printed even when no file was found, in which case the output is just the
    // header.
    if (output == Output::kCsv) std::fputs((Utf8(kvx::desktop::CsvHeader(columns)) + "\n").c_str(), stdout);
    const size_t count = items.size();
    // One flag per item, raised after its output is written. The array form avoids needing atomics
    // that can be copied or moved.
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count]);
    for (size_t i = 0; i < count; ++i) done[i].store(false);
    std::atomic<size_t> next{0};
    auto analyze_next = [&]() -> bool {
        // The atomic increment hands each index to exactly one thread. An index past count means
        // nothing is left to claim.
        const size_t i = next++;
        if (i >= count) return false;
        Analyze(api, options, output, columns, items[i]);
        // The release store pairs with the printer's acquire load, so the output written by
        // Analyze is visible. Only the main thread waits, so notify_one suffices.
        done[i].store(true, std::memory_order_release);
        done[i].notify_one();
        return true;
    };
    std::vector<std::thread> workers;
    // Starts min(jobs, count) - 1 workers, because the main thread is the last one. For example,
    // -j 4 with 2 files starts one worker, and no files starts none.
    for (int w = 1; w < std::min<int>(jobs, static_cast<int>(count)); ++w)
        workers.emplace_back([&] {
            while (analyze_next()) {
            }
        });
    // Ends only when every item is printed, so every claimed file is finished before the workers
    // are joined.
    for (size_t printed = 0; printed < count;) {
        // Prints every consecutive finished item from the first unprinted one. Clearing the output
        // frees its memory early.
        while (printed < count && done[printed].load(std::memory_order_acquire)) {
            Item& item = items[printed++];
            std::fwrite(item.output.data(), 1, item.output.size(), stdout);
            std::fflush(stdout);
            all_opened &= item.opened;
            item.output.clear();
        }
        // While the next item is unfinished, the main thread analyses an unclaimed file itself. It
        // blocks only when none is left, and wait(false) returns at once if the flag is already
        // set.
        if (printed < count && !analyze_next()) done[printed].wait(false, std::memory_order_acquire);
    }
    // Workers return once every index is claimed. Joining them before InitFree means no analysis
    // is running when the library is freed.
    for (std::thread& t : workers) t.join();
    api.InitFree();
    // Exit 1 if any item was not opened, whether it was given or found in a folder.
    return all_opened ? 0 : 1;
}
