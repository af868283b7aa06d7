#include "qtext.h"

#include <cstring>

#include "cp932.h"

namespace kvx::desktop {

QString FromCp932(const char* field, size_t size) {
    std::string utf8 = kvx::Cp932ToUtf8(std::string(field, strnlen(field, size)));
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace kvx::desktop
