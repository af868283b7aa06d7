// SPDX-License-Identifier: MIT
#include "icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <array>

namespace kelvara {
namespace {

struct Look {
    const char* text;
    QRgb colour;
    bool analysed;  // analysed kinds are filled; extension kinds are outlined
};

// Index → what the icon shows.  Indices 20 and 23 are never set.
constexpr std::array<Look, kIconCount> kLooks = {{
    {"", 0, false},              // 0 blank
    {"MPG", 0x2e7d32, false},    // 1 .mpg .mpeg .m2p .vob
    {"AVI", 0x1565c0, false},    // 2 .avi
    {"OGM", 0x6a1b9a, false},    // 3 .ogm
    {"WMV", 0x00838f, false},    // 4 .wmv .asf
    {"MKV", 0xad1457, false},    // 5 .mkv
    {"MPG", 0x2e7d32, true},     // 6 MPEG program / elementary stream
    {"AVI", 0x1565c0, true},     // 7 AVI
    {"OGM", 0x6a1b9a, true},     // 8 Ogg media
    {"WMV", 0x00838f, true},     // 9 ASF with video
    {"MKV", 0xad1457, true},     // 10 Matroska
    {"RM", 0xe65100, true},      // 11 RealMedia
    {"RM", 0xe65100, false},     // 12 .rm .rmvb
    {"MOV", 0x455a64, true},     // 13 QuickTime
    {"MP4", 0x455a64, false},    // 14 .mov .mp4 .m4a .qt .3gp .3g2
    {"FLV", 0xc62828, false},    // 15 .flv
    {"FLV", 0xc62828, true},     // 16 Flash video
    {"TS", 0x4e342e, false},     // 17 .ts .m2ts
    {"TS", 0x4e342e, true},      // 18 transport stream
    {"MP4", 0x37474f, true},     // 19 MP4
    {"", 0, false},              // 20 unused
    {"M4A", 0x00695c, true},     // 21 M4A
    {"3GP", 0x5d4037, true},     // 22 3GP
    {"", 0, false},              // 23 unused
}};

QIcon Draw(const Look& look) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    if (look.text[0] != 0) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour(look.colour);
        p.setPen(QPen(colour, 1.2));
        p.setBrush(look.analysed ? QBrush(colour) : QBrush(Qt::white));
        p.drawRoundedRect(QRectF(0.6, 0.6, 14.8, 14.8), 3, 3);
        QFont font;
        font.setPixelSize(std::strlen(look.text) > 2 ? 6 : 8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(look.analysed ? Qt::white : colour);
        p.drawText(pixmap.rect(), Qt::AlignCenter, look.text);
    }
    return QIcon(pixmap);
}

}  // namespace

QIcon ListIcon(int index) {
    static std::array<QIcon, kIconCount> icons;
    static std::array<bool, kIconCount> drawn{};
    if (index < 0 || index >= kIconCount) return {};
    if (!drawn[index]) {
        icons[index] = Draw(kLooks[index]);
        drawn[index] = true;
    }
    return icons[index];
}

}  // namespace kelvara
