// SPDX-License-Identifier: MIT
// The settings file of a program, as a QString path.
#include "settings_path.h"

#include <QFile>

#include "settings_location.h"

namespace kvx::desktop {

QString SettingsFilePath(const QString& program_folder, const char* stem, const QString& user) {
    const std::string folder = SettingsFolder(QFile::encodeName(program_folder).toStdString());
    return QFile::decodeName(ChooseSettingsFile(folder, stem, QFile::encodeName(user).toStdString()).c_str());
}

}  // namespace kvx::desktop
