// SPDX-License-Identifier: MIT
// The codec name table: the folder of its file, and the lookup of a key in
// one of its sections.
#include "codec.h"

#include "read_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "cp932.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

std::mutex g_folder_mutex;
std::u16string g_folder;

// The last table read, kept while the file is the same: same path, same
// file, size and change times.  A folder of files makes several lookups per
// file; each then costs a stat instead of reading the table.  An edited
// table is read again at the next lookup; within one analysis the table is
// checked once.
struct TableCopy {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{}, ctime{};
    std::shared_ptr<const std::string> bytes;
};
std::mutex g_table_mutex;
TableCopy g_table;
constexpr off_t kTableKeptBytes = 1 << 20;  // a larger table is read for every lookup

bool SameFile(const TableCopy& t, const std::string& path, const struct stat& st) {
    return t.bytes && t.path == path && t.dev == st.st_dev && t.ino == st.st_ino && t.size == st.st_size &&
           t.mtime.tv_sec == st.st_mtim.tv_sec && t.mtime.tv_nsec == st.st_mtim.tv_nsec &&
           t.ctime.tv_sec == st.st_ctim.tv_sec && t.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

// The table one analysis has checked: its lookups after the first take it
// without a stat.
thread_local uint64_t t_checked_in = 0;
thread_local std::string t_checked_path;
thread_local std::shared_ptr<const std::string> t_checked_bytes;

// Notes the table this analysis has checked.
void NoteChecked(uint64_t analysis, const std::string& path, const std::shared_ptr<const std::string>& bytes) {
    t_checked_in = analysis;
    t_checked_path = path;
    t_checked_bytes = bytes;
}

// The table's bytes from the copy, or read now (and kept when small); null
// when the file cannot be read.
std::shared_ptr<const std::string> TableBytes(const std::string& path) {
    const uint64_t analysis = AnalysisNumber();
    if (analysis != 0 && analysis == t_checked_in && path == t_checked_path) return t_checked_bytes;
    t_checked_in = 0;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_table_mutex);
        if (SameFile(g_table, path, st)) {
            NoteChecked(analysis, path, g_table.bytes);
            return g_table.bytes;
        }
    }
    if (st.st_size > kTableKeptBytes) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) return nullptr;
    auto bytes = std::make_shared<std::string>();
    char block[8192];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes->append(block, n);
    std::fclose(file);
    std::lock_guard<std::mutex> lock(g_table_mutex);
    g_table = TableCopy{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, bytes};
    NoteChecked(analysis, path, bytes);
    return bytes;
}

// A lookup field takes the key and the name as they are: the key must match
// the table byte for byte.
void CopyField(char* field, size_t size, const char* text) {
    const size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
    std::memset(field + n, 0, size - n);
}

}  // namespace

void SetCodecFolder(std::u16string_view folder) {
    std::lock_guard<std::mutex> lock(g_folder_mutex);
    g_folder.assign(folder.substr(0, 255));
}

std::u16string CodecTablePath() {
    std::lock_guard<std::mutex> lock(g_folder_mutex);
    return g_folder + u"kvx-codec.ini";
}

int getcodec(Codecread& lookup) {
    size_t units = 0;
    while (units < 512 && lookup.path[units] != 0) ++units;
    std::string native;
    if (!Utf16ToUtf8(std::u16string_view(lookup.path, units), native)) return kCodecNoTable;
    // The kept copy is walked as a stream in memory; a table too large to
    // keep is read from its file as it is walked.
    const std::shared_ptr<const std::string> table = TableBytes(native);
    if (table && table->empty()) return kCodecNoEntry;
    std::FILE* file = table ? fmemopen(const_cast<char*>(table->data()), table->size(), "r")
                            : std::fopen(native.c_str(), "rbe");
    if (file == nullptr) return kCodecNoTable;

    const size_t section_len = strnlen(lookup.section, sizeof lookup.section);
    const size_t wanted_len = strnlen(lookup.fourcc, sizeof lookup.fourcc);
    bool entered = false;
    int result = kCodecNoEntry;
    char line[256];  // lines are read in pieces of at most 255 bytes
    while (std::fgets(line, sizeof line, file) != nullptr) {
        size_t len = std::strlen(line);
        if (len > 0 && line[len - 1] == '\n') line[--len] = 0;
        if (len > 0 && line[len - 1] == '\r') line[--len] = 0;
        if (line[0] == '[') {
            if (entered) break;
            entered = len == section_len && std::memcmp(line, lookup.section, len) == 0;
            continue;
        }
        if (line[0] == '\'' || !entered) continue;
        char* tab = std::strrchr(line, '\t');
        if (tab == nullptr || tab == line) continue;
        size_t key_len = static_cast<size_t>(tab - line);
        if (key_len <= wanted_len && std::memcmp(line, lookup.fourcc, key_len) == 0) {
            CopyField(lookup.name, sizeof lookup.name, tab + 1);
            result = kCodecFound;
            break;
        }
    }
    std::fclose(file);
    return result;
}

int LookupCodec(const char* section, const std::string& key, std::string& name) {
    Codecread lookup{};
    std::u16string path = CodecTablePath();
    std::memcpy(lookup.path, path.data(), std::min<size_t>(path.size(), 511) * sizeof(char16_t));
    CopyField(lookup.section, sizeof lookup.section, section);
    CopyField(lookup.fourcc, sizeof lookup.fourcc, key.c_str());
    int result = getcodec(lookup);
    Trace("getcodec %s %s -> %d", section, key.c_str(), result);
    name = result == kCodecFound ? lookup.name : "";
    return result;
}

std::string CodecName(const char* section, const std::string& key) {
    std::string name;
    int result = LookupCodec(section, key, name);
    if (result == kCodecFound) return name;
    return (result == kCodecNoEntry ? SJIS("該当無し") : SJIS("C無")) + key;
}

}  // namespace kvx
