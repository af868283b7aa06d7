// SPDX-License-Identifier: MIT
// The settings file of a program, as a QString path.
#pragma once

#include <QString>

namespace kvx::desktop {

// stem + "_" + user + ".ini" when that file exists in the settings folder of
// `program_folder`, otherwise stem + ".ini" there (see settings_location.h).
QString SettingsFilePath(const QString& program_folder, const char* stem, const QString& user);

}  // namespace kvx::desktop
