// SPDX-License-Identifier: MIT
#include "binding.h"

#include <dlfcn.h>

namespace kvx::desktop {
namespace {

template <typename F>
bool Resolve(void* handle, const char* name, F& out, std::string& error) {
    if (!error.empty()) return false;
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        error = std::string(name) + "関数のアドレス失敗";
        return false;
    }
    out = reinterpret_cast<F>(symbol);
    return true;
}

}  // namespace

Binding BindLibrary(const std::string& folder) {
    Binding b;
    std::string path = folder;
    // An empty folder becomes "/", so the library is then looked for at the root.
    if (path.empty() || path.back() != '/') path += '/';
    path += kLibraryName;
    b.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (b.handle == nullptr) {
        b.error = std::string(kLibraryName) + "がありません";
        return b;
    }
    KvxApi& a = b.api;
    Resolve(b.handle, "GetDllVersion", a.GetDllVersion, b.error);
    Resolve(b.handle, "GetInfo", a.GetInfo, b.error);
    Resolve(b.handle, "Init", a.Init, b.error);
    Resolve(b.handle, "ReFormFull", a.ReFormFull, b.error);
    Resolve(b.handle, "GetFileFormat", a.GetFileFormat, b.error);
    Resolve(b.handle, "SetPath", a.SetPath, b.error);
    Resolve(b.handle, "GetDllComment", a.GetDllComment, b.error);
    Resolve(b.handle, "InitFree", a.InitFree, b.error);
    Resolve(b.handle, "Unicode", a.Unicode, b.error);
    // Optional: a library without the structured export still serves.
    if (b.ok()) a.GetInfoFields = reinterpret_cast<decltype(a.GetInfoFields)>(dlsym(b.handle, "GetInfoFields"));
    // Any failed lookup unloads the library and clears every pointer, so a failed Binding holds
    // neither a handle nor pointers into unloaded code.
    if (!b.ok()) {
        dlclose(b.handle);
        b.handle = nullptr;
        b.api = KvxApi{};
    }
    return b;
}

void Unbind(Binding& binding) {
    // Only a loaded handle is closed; the error message is left as it was.
    if (binding.handle != nullptr) dlclose(binding.handle);
    binding.handle = nullptr;
    binding.api = KvxApi{};
}

std::u16string SetLibraryFolder(const KvxApi& api, std::u16string_view folder) {
    // The copy lives until the call returns, so the pointer handed to SetPath stays valid; a
    // longer folder is cut to 255 units.
    const std::u16string given(folder.substr(0, 255));
    api.SetPath(given.c_str());
    return given;
}

}  // namespace kvx::desktop
