// SPDX-License-Identifier: MIT
// The structured view of one file as JSON, the one form kvxinfo prints and
// the browser's details panel lists: every field the file states, with its
// unit in its name where it has one, and nothing for what it does not state.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "kvx.h"

namespace kvx::desktop {

// The file-level fields ("container", "playtime_s" ... "chapters") and the
// "streams" array.
nlohmann::ordered_json FieldsJson(const KvxFields& fields);

// The same fields as name and value rows for a list: "streams[0].width",
// "1920".  Texts are shown as they are, numbers in JSON's form.
std::vector<std::pair<std::string, std::string>> FieldRows(const nlohmann::ordered_json& fields);

}  // namespace kvx::desktop
