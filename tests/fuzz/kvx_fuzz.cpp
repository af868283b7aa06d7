// SPDX-License-Identifier: MIT
// libFuzzer target over the library's public entry points: the input's first
// byte picks the option bits and read sizes, the rest becomes a file in a RAM
// folder that GetFileFormat, GetInfo and ReFormFull then analyse.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "cp932.h"
#include "fuzz_input.h"
#include "kvx.h"

namespace {

std::string g_path;
FileInfo g_record;

std::string Folder() {
    struct stat st;
    if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr ? tmp : "/tmp";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The codec table of the build, so that name lookups run too.
    std::u16string folder;
    kvx::Utf8ToUtf16(std::string(KVX_BIN_DIR) + "/", folder);
    SetPath(folder.c_str());
    Init();
    g_path = Folder() + "/kvx-fuzz-" + std::to_string(::getpid()) + ".bin";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvxfuzz::AnalyzeInput(data, size, g_path, g_record);
    return 0;
}
