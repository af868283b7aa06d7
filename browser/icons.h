// SPDX-License-Identifier: MIT
// The list's image list: one drawn icon per fixed index.
#pragma once

#include <QIcon>

namespace kelvara {

constexpr int kIconCount = 24;
// The icon of an index (0 is blank); a null icon for other numbers.
QIcon ListIcon(int index);

}  // namespace kelvara
