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
// `font` in the path font's families, its size and style kept.
QFont WithPathFamilies(QFont font);
// Makes the application's default font, which every window without a font of
// its own takes (message boxes, menus, Qt's file dialogs and the questions
// they ask), draw a backslash as one: under a Japanese locale the default
// font is often one of the IPA Gothic fonts.  Needs the application object.
void UsePathFontByDefault();

}  // namespace kvx::desktop
