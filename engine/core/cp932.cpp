// SPDX-License-Identifier: MIT
#include "cp932.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace kvx {
namespace {

// Conversion descriptors, opened once per thread and direction: opening one
// loads the converter module, which costs more than a whole file's analysis.
class Converters {
public:
    ~Converters() {
        for (Entry& e : entries_)
            if (e.cd != kNone) iconv_close(e.cd);
    }
    // The descriptor for the pair, in its initial state; kNone when the
    // conversion is not available.
    iconv_t Get(const char* to, const char* from) {
        for (Entry& e : entries_) {
            if (e.to == nullptr) {
                e = Entry{to, from, iconv_open(to, from)};
                return e.cd;
            }
            if (std::strcmp(e.to, to) == 0 && std::strcmp(e.from, from) == 0) {
                if (e.cd != kNone) iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        }
        return kNone;  // more pairs than slots: never, the callers below use at most 24
    }
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

private:
    struct Entry {
        const char* to = nullptr;  // literals
        const char* from = nullptr;
        iconv_t cd = kNone;
    };
    Entry entries_[32];
};

thread_local Converters t_converters;

// One iconv conversion.  `lenient` replaces every byte that cannot be
// converted with `replacement` (already in the target encoding) and goes on;
// otherwise the conversion fails.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out,
             bool lenient, std::string_view replacement) {
    out.clear();
    iconv_t cd = t_converters.Get(to, from);
    if (cd == Converters::kNone) return false;
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char chunk[1024];
    bool ok = true;
    while (left > 0) {
        char* dst = chunk;
        size_t room = sizeof chunk;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(chunk, static_cast<size_t>(dst - chunk));
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ, or EINVAL for a sequence cut at the end of the input.
        if (!lenient) {
            ok = false;
            break;
        }
        out.append(replacement);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        ++src;
        --left;
    }
    if (ok) {
        char* dst = chunk;
        size_t room = sizeof chunk;
        iconv(cd, nullptr, nullptr, &dst, &room);
        out.append(chunk, static_cast<size_t>(dst - chunk));
    }
    return ok;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
    std::string out;
    Convert("CP932", "UTF-8", utf8, out, true, "?");
    return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    Convert("UTF-8", "CP932", cp932, out, true, "\xEF\xBF\xBD");
    return out;
}

bool CharsetToUtf8(std::string_view bytes, const char* charset, std::string& out) {
    return Convert("UTF-8", charset, bytes, out, true, "\xEF\xBF\xBD");
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    std::string bytes;
    out.clear();
    if (!Convert("UTF-16LE", "UTF-8", utf8, bytes, false, {})) return false;
    out.resize(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return true;
}

bool Utf16ToUtf8(std::u16string_view utf16, std::string& out) {
    std::string bytes;
    bytes.reserve(utf16.size() * 2);
    for (char16_t c : utf16) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return Convert("UTF-8", "UTF-16LE", bytes, out, false, {});
}

std::u16string LowerAscii(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

}  // namespace kvx
