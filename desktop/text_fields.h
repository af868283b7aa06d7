// SPDX-License-Identifier: MIT
// Fields of a list text: runs of characters separated by the blanks that lie
// outside every "[...]" group, so that a bracketed stream line with blanks
// inside stays one field.  The CSV export counts and splits streams by them;
// the rename layouts cut details out of them.
#pragma once

#include <string>
#include <string_view>

namespace kvx::desktop {

// Positions of the separating blanks: a blank separates where the number of
// "[" seen so far equals the number of "]" seen so far.
std::u16string::size_type SeparatingBlank(std::u16string_view text, int nth);  // npos when fewer

// Field k (0-based) as it stands: from after the k-th separating blank to the
// next one or the end.  Empty when the text has fewer than k separating blanks.
std::u16string RawField(std::u16string_view text, int k);

// The number of fields: 1 plus the separating blanks, 0 for an empty text.
int FieldCount(std::u16string_view text);

// Stream k (1-based) of a stream text: field k - 1 without its first and last
// characters (the brackets).
std::u16string StreamText(std::u16string_view text, int k);

}  // namespace kvx::desktop
