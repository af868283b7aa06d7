// SPDX-License-Identifier: MIT
// The programs' font families.
#include "fonts.h"

#include <QApplication>
#include <QStringList>

namespace kvx::desktop {
namespace {

// Families are tried in order, so Noto Sans CJK JP is reached only without Tahoma, before the IPA
// Gothic fonts.
const QStringList kPathFamilies{"Tahoma", "Noto Sans CJK JP", "IPAPGothic", "IPAGothic"};

QFont FontOf(const QStringList& families, int pixel_size) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixel_size);
    return font;
}

}  // namespace

// Unlike the path families, this list skips Noto Sans CJK JP.
QFont ProgramFont(int pixel_size) { return FontOf({"Tahoma", "IPAPGothic", "IPAGothic"}, pixel_size); }

QFont PathFont(int pixel_size) { return FontOf(kPathFamilies, pixel_size); }

QFont WithPathFamilies(QFont font) {
    // Only the families change; the font is taken by value, so size and style stay.
    font.setFamilies(kPathFamilies);
    return font;
}

void UsePathFontByDefault() { QApplication::setFont(WithPathFamilies(QApplication::font())); }

}  // namespace kvx::desktop
