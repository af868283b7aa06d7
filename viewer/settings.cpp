// SPDX-License-Identifier: MIT
// The viewer's settings: its own INI file and the browser's read sizes.
#include "settings.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include "settings_path.h"

namespace veru {
namespace {

// Trims the line and reads it as a decimal number; 1 to 4095 is shifted left by 20 to give bytes,
// so "64" gives 67108864 and 4095 gives 4293918720, which still fits uint32_t; anything else gives
// 0.
uint32_t Megabytes(const QByteArray& line) {
    bool ok = false;
    const int mb = line.trimmed().toInt(&ok, 10);
    return ok && mb >= 1 && mb <= 4095 ? static_cast<uint32_t>(mb) << 20 : 0;
}

}  // namespace

QString OwnSettingsFile(const QString& program_folder, const QString& user) {
    return kvx::desktop::SettingsFilePath(program_folder, "kelvara_veru", user);
}

QString BrowserSettingsFile(const QString& program_folder, const QString& user) {
    return kvx::desktop::SettingsFilePath(program_folder, "kelvara", user);
}

ReadSizes ReadBrowserReadSizes(const QString& path) {
    ReadSizes sizes;
    QFile file(path);
    // A missing or unopenable file returns found false with both sizes 0.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return sizes;
    sizes.found = true;
    QList<QByteArray> lines = file.readAll().split('\n');
    // Dropping a trailing CR lets CR LF files match the section headers exactly.
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    // The i + 1 bound makes sure a value line follows; the ++i steps past that value so it is not
    // read as a header, and a repeated header overwrites the earlier size.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "[ReadMaxSize]") sizes.mpeg_bytes = Megabytes(lines[++i]);
        else if (lines[i] == "[WMVReadMaxSize]") sizes.asf_bytes = Megabytes(lines[++i]);
    }
    return sizes;
}

QString MissingBrowserSettingsText(const QString& path) {
    return QFileInfo(path).fileName() + QStringLiteral("が見つかりませんので、読み込みサイズは初期値になります");
}

OwnSettingsReader::OwnSettingsReader(const QString& path) : ini_(path, QSettings::IniFormat) {
    ini_.beginGroup("setting");
}

int OwnSettingsReader::Integer(const char* key, int fallback) {
    bool ok = false;
    // Trimming the string lets " 12 " parse as 12; an empty or non-numeric value yields the
    // fallback.
    const int value = ini_.value(key).toString().trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

QString WriteOwnSettings(const QString& path, const WindowPlace& place) {
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup("setting");
    ini.setValue("Top", place.top);
    ini.setValue("Left", place.left);
    ini.setValue("Width", place.width);
    ini.setValue("Height", place.height);
    ini.setValue("ext_check", place.ext_check ? 1 : 0);
    ini.endGroup();
    // Flushing before the status check makes the status show whether the write succeeded.
    ini.sync();
    if (ini.status() == QSettings::NoError) return {};
    return path + (ini.status() == QSettings::AccessError ? ": cannot be written" : ": format error");
}

}  // namespace veru
