// The codec name table: the folder of its file, and the lookup of a key in
// one of its sections.
#include "codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "cp932.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

std::mutex g_folder_mutex;
std::u16string g_folder;  // the only state kept between calls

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
    std::FILE* file = std::fopen(native.c_str(), "rbe");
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
