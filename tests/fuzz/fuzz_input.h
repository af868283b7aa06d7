// SPDX-License-Identifier: MIT
// One fuzzing input analysed as the fuzz target does: the first byte picks
// the option bits and read sizes, the rest is the file at `path`.  Shared by
// the libFuzzer target and the test that replays the kept inputs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "cp932.h"
#include "kvx.h"

namespace kvxfuzz {

inline void AnalyzeInput(const uint8_t* data, size_t size, const std::string& path, FileInfo& fi) {
    if (size == 0) return;
    const uint8_t choice = data[0];
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return;
    for (size_t done = 1; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);

    std::memset(&fi, 0, sizeof fi);
    std::u16string wide;
    kvx::Utf8ToUtf16(path, wide);
    std::memcpy(fi.path, wide.data(), std::min<size_t>(wide.size(), KVX_PATH_UNITS) * sizeof(char16_t));
    GetFileFormat(&fi);
    fi.options = choice & 0x1F;
    static const uint32_t kReadSizes[4] = {0, 1000, 2u << 20, 10u << 20};
    fi.max_read_size = kReadSizes[choice >> 5 & 3];
    if (choice & 0x80) fi.end_position = size / 2;
    // Inputs of odd size also fill the structured view (the same analysis
    // with the fields gathered), those of even size take GetInfo alone.
    if (size & 1) {
        static KvxFields fields;
        GetInfoFields(&fi, &fields);
    } else {
        GetInfo(&fi);
    }
    char report[1024];
    ReFormFull(&fi, report, 1023);
}

}  // namespace kvxfuzz
