// SPDX-License-Identifier: MIT
// The viewer's own settings file (window place and size, the extension-fix
// option) and the two read sizes it takes from the folder browser's file.
#pragma once

#include <QSettings>
#include <QString>
#include <cstdint>

namespace veru {

// "kelvara_veru_<user>.ini" when it exists in the settings folder, otherwise
// "kelvara_veru.ini" there.
QString OwnSettingsFile(const QString& program_folder, const QString& user);
// The folder browser's settings file, chosen by its own rule.
QString BrowserSettingsFile(const QString& program_folder, const QString& user);

// The read sizes in bytes; 0 leaves the library's default.
struct ReadSizes {
    bool found = false;  // the browser's settings file was read
    uint32_t mpeg_bytes = 0;
    uint32_t asf_bytes = 0;
};
// The lines of the browser's file in order: the line after "[ReadMaxSize]"
// is the MPEG read size in megabytes, the line after "[WMVReadMaxSize]" the
// ASF one.  A value that is not a whole number from 1 to 4095 leaves its
// size at 0.
ReadSizes ReadBrowserReadSizes(const QString& path);
// The status text when the browser's file is missing.
QString MissingBrowserSettingsText(const QString& path);

// The "setting" section of the own file, read one value at a time so that
// each is applied before the next default is worked out.
class OwnSettingsReader {
public:
    explicit OwnSettingsReader(const QString& path);
    // The key's whole number, or `fallback` when it is absent or not a number.
    int Integer(const char* key, int fallback);
    bool Boolean(const char* key, bool fallback) { return Integer(key, fallback ? 1 : 0) != 0; }

private:
    QSettings ini_;
};

struct WindowPlace {
    int top = 0, left = 0, width = 580, height = 375;
    bool ext_check = false;
};
// Writes "Top", "Left", "Width", "Height" and "ext_check" (1 or 0) to the
// "setting" section, creating the file when needed and keeping its other
// entries.  Returns "" or why the file could not be written.
QString WriteOwnSettings(const QString& path, const WindowPlace& place);

}  // namespace veru
