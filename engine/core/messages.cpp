// SPDX-License-Identifier: MIT
#include "messages.h"

#include <cstdio>

#include "cp932.h"
#include "kvx.h"

namespace kvx {

// Formats the refused length and the limit KVX_PATH_UNITS into the buffer; snprintf cuts any text
// past 255 bytes.
std::string LongPathMessage(int length) {
    char text[256];
    std::snprintf(text, sizeof text, SJIS("ファイル名(フルパス)が長すます(%d) %dまでです"), length, KVX_PATH_UNITS);
    return text;
}

const char* OpenFailedMessage() { return SJIS("ファイルをオープンできません"); }

}  // namespace kvx
