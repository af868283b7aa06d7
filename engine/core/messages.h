// SPDX-License-Identifier: MIT
// Refusal texts that callers outside the library repeat for paths they must
// refuse themselves (a path too long for the record, a name with no UTF-16
// form), so that every refusal reads the same.  CP932.
#pragma once

#include <string>

namespace kvx {

std::string LongPathMessage(int length);  // "ファイル名(フルパス)が長すます(%d) %dまでです"
const char* OpenFailedMessage();          // "ファイルをオープンできません"

}  // namespace kvx
