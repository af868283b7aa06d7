// SPDX-License-Identifier: MIT
// Codec names from the table file "kvx-codec.ini" (CP932, sections of
// "key<TAB>name" lines).  Users may edit it: every lookup checks the file and
// reads it again when it changed.
#pragma once

#include <string>
#include <string_view>

namespace kvx {

// One lookup, zeroed by the caller.
struct Codecread {
    char16_t path[512];  // the table file's full path
    char section[64];    // "[AVI-Audio]"
    char fourcc[64];     // the wanted key
    char name[512];      // the name found
};

enum CodecResult { kCodecFound = 0, kCodecNoEntry = 1, kCodecNoTable = 2 };

// Looks the key up in the section; an entry whose key equals the wanted key
// or is a leading part of it matches, and the first match wins.
int getcodec(Codecread& lookup);

// The folder handed over by SetPath (it ends with '/'); empty until then.
void SetCodecFolder(std::u16string_view folder);
std::u16string CodecTablePath();

// One lookup by section and key: the result code of getcodec; `name` gets the
// table's name when found and is emptied otherwise.
int LookupCodec(const char* section, const std::string& key, std::string& name);

// getcodec with the callers' fallbacks: the name found, or "該当無し" + key
// (no entry), or "C無" + key (no table file).
std::string CodecName(const char* section, const std::string& key);

}  // namespace kvx
