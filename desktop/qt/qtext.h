// SPDX-License-Identifier: MIT
// Record texts (CP932) and paths (UTF-16) as QString; dropped paths as bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>

class QUrl;

namespace kvx::desktop {

// A CP932 text field, read up to its first NUL within the field.
QString FromCp932(const char* field, size_t size);
template <size_t N>
QString FromCp932(const char (&field)[N]) {
    return FromCp932(field, N);
}

inline std::u16string ToU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}
inline QString FromU16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The path of a dropped local file URL as the file system's bytes ("%E9"
// stays the byte 0xE9), so that a name that is not UTF-8 arrives whole.
QByteArray LocalPath(const QUrl& url);

}  // namespace kvx::desktop
