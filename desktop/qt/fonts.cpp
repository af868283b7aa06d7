// SPDX-License-Identifier: MIT
// The programs' font families.
#include "fonts.h"

#include <QStringList>

namespace kvx::desktop {
namespace {

QFont FontOf(const QStringList& families, int pixel_size) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixel_size);
    return font;
}

}  // namespace

QFont ProgramFont(int pixel_size) { return FontOf({"Tahoma", "IPAPGothic", "IPAGothic"}, pixel_size); }

QFont PathFont(int pixel_size) {
    return FontOf({"Tahoma", "Noto Sans CJK JP", "IPAPGothic", "IPAGothic"}, pixel_size);
}

}  // namespace kvx::desktop
