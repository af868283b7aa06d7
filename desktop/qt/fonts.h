// SPDX-License-Identifier: MIT
// The fonts of the programs: the captions' Japanese font, and the font of
// the texts that hold file names and paths, whose backslash must read as a
// backslash (the IPA Gothic fonts draw U+005C as a yen sign).
#pragma once

#include <QFont>

namespace kvx::desktop {

// Tahoma where it is installed, else the IPA Gothic fonts.
QFont ProgramFont(int pixel_size);
// Tahoma where it is installed, else Noto Sans CJK JP (a backslash at
// U+005C), with the IPA Gothic fonts behind it.
QFont PathFont(int pixel_size);

}  // namespace kvx::desktop
