// SPDX-License-Identifier: MIT
#include "qtext.h"

#include <QUrl>
#include <cstring>

#include "cp932.h"

namespace kvx::desktop {

QString FromCp932(const char* field, size_t size) {
    // strnlen stops at the first NUL or after `size` bytes, so a field with no terminator is read
    // whole.
    std::string utf8 = kvx::Cp932ToUtf8(std::string(field, strnlen(field, size)));
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QByteArray LocalPath(const QUrl& url) {
    // Fully encoded, bytes that are not UTF-8 stay %XX escapes, and decoding turns them back into
    // the raw bytes.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

}  // namespace kvx::desktop
