// SPDX-License-Identifier: MIT
// Loading libkvx.so from the program's folder and binding its entry points by
// name, as both programs do at start.
#pragma once

#include <string>
#include <string_view>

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

// The oldest library version the programs work with.
constexpr int kMinimumLibraryVersion = 70000;

// Loads `folder`/libkvx.so and looks up the nine entry points in their fixed
// order.  On failure the library is unloaded and `error` holds the message:
// "libkvx.soがありません", or the first missing name followed by
// "関数のアドレス失敗".
Binding BindLibrary(const std::string& folder);
void Unbind(Binding& binding);

// Hands the library the folder of its codec table: its first 255 UTF-16
// units, as many as the library takes.  Returns what was handed over.
std::u16string SetLibraryFolder(const KvxApi& api, std::u16string_view folder);

}  // namespace kvx::desktop
