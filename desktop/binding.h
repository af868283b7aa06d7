// Loading libkvx.so from the program's folder and binding its entry points by
// name, as both programs do at start.
#pragma once

#include <string>

#include "analysis.h"

namespace kvx::desktop {

struct Binding {
    void* handle = nullptr;
    KvxApi api;
    std::string error;  // the message to show when binding failed (UTF-8)
    bool ok() const { return error.empty(); }
};

// The library's file name inside the program's folder.
constexpr const char* kLibraryName = "libkvx.so";

// Loads `folder`/libkvx.so and looks up the nine entry points in their fixed
// order.  On failure the library is unloaded and `error` holds the message:
// "libkvx.soがありません", or the first missing name followed by
// "関数のアドレス失敗".
Binding BindLibrary(const std::string& folder);
void Unbind(Binding& binding);

}  // namespace kvx::desktop
