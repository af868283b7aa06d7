// SPDX-License-Identifier: MIT
// Fields of list texts, split at the blanks outside brackets.
#include "text_fields.h"

#include <vector>

namespace kvx::desktop {
namespace {

std::vector<size_t> SeparatingBlanks(std::u16string_view text) {
    std::vector<size_t> blanks;
    long depth = 0;  // "[" seen minus "]" seen
    // An unmatched "]" makes depth negative, and blanks then do not separate until the brackets
    // balance again: in "a] b [c" neither blank separates.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'[') ++depth;
        else if (text[i] == u']') --depth;
        else if (text[i] == u' ' && depth == 0) blanks.push_back(i);
    }
    return blanks;
}

}  // namespace

std::u16string::size_type SeparatingBlank(std::u16string_view text, int nth) {
    const std::vector<size_t> blanks = SeparatingBlanks(text);
    // A negative nth, or an nth at or past the number of blanks, gives npos.
    return nth >= 0 && static_cast<size_t>(nth) < blanks.size() ? blanks[static_cast<size_t>(nth)]
                                                                  : std::u16string::npos;
}

std::u16string RawField(std::u16string_view text, int k) {
    const std::vector<size_t> blanks = SeparatingBlanks(text);
    // k equal to the number of blanks is the last field, which runs to the end; a k out of range
    // gives the same empty string as an empty field.
    if (k < 0 || static_cast<size_t>(k) > blanks.size()) return {};
    const size_t from = k == 0 ? 0 : blanks[static_cast<size_t>(k) - 1] + 1;
    const size_t to = static_cast<size_t>(k) < blanks.size() ? blanks[static_cast<size_t>(k)] : text.size();
    return std::u16string(text.substr(from, to - from));
}

int FieldCount(std::u16string_view text) {
    // A text of a single blank counts as two empty fields.
    return text.empty() ? 0 : 1 + static_cast<int>(SeparatingBlanks(text).size());
}

std::u16string StreamText(std::u16string_view text, int k) {
    const std::u16string field = RawField(text, k - 1);
    // For "[a b] [c]" and k 2, field 1 is "[c]" and the result is "c"; a field shorter than two
    // characters gives an empty text.
    return field.size() < 2 ? std::u16string() : field.substr(1, field.size() - 2);
}

}  // namespace kvx::desktop
