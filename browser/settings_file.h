// SPDX-License-Identifier: MIT
// The folder browser's settings file: a line-oriented dump of its option
// controls, read at start and written at exit, next to the program.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "filelist.h"

namespace kelvara {

// The option controls' state, with their defaults.
struct OptionState {
    QString players[3];               // Edit2, Edit3, Edit4
    bool rename[13] = {};             // by bit: 0 cbox_v_category ... 12 cbox_framesize
    bool csv[10] = {true, true, true, true, true, true, true, true, true, true};  // 0 CheckBox27 ... 9 CheckBox18
    bool csv_multi = false;           // CheckBox28
    QString listed_folder;            // dir
    int delay_item = 0;               // RadioGroup1
    bool delay_pts = false;           // CheckBox15
    bool delay_samples = false;       // CheckBox16
    int window_width = 947, window_height = 440;  // the client area below the menu bar
    int window_left = 0, window_top = 0;
    bool has_location = false;        // the position was read (otherwise the system's)
    int column_widths[4] = {kColumnWidths[0], kColumnWidths[1], kColumnWidths[2], kColumnWidths[3]};
    int mpeg_read_mb = 2;             // UpDown1, 2-100
    int wmv_read_mb = 10;             // UpDown2, 10-100
    bool metaseek = false;            // wvpackmeta
    bool flv_force = false;           // CheckBox2
};

// "kelvara_" + user + ".ini" in the settings folder when it exists, otherwise
// "kelvara.ini" there: the settings folder is the program's folder, or the
// user's configuration folder when the program's folder is not writable.
QString ChooseSettingsFile(const QString& program_folder, const QString& user);

// The listed folder a stored text names: an absolute path climbs to its
// nearest existing parent (messages: the folder changed); anything else names
// the default folder (message: the default was taken).
struct FolderCheck {
    QString folder;
    QString message;  // empty when nothing is to be said
};
FolderCheck CheckListedFolder(const QString& text, const QString& default_folder, bool tell_change);
QString DefaultFolderMessage(const QString& default_folder);

// Reads the file into `state` (which holds the defaults).  Messages to show
// come back in order; reading stops at a number that does not convert.
struct ReadOutcome {
    bool exists = false;
    bool stopped = false;  // at a number that does not convert: later sections were not read
    QStringList messages;
    bool player_set[3] = {};
};
ReadOutcome ReadSettings(const QString& path, OptionState& state, const QString& default_folder);

// A value is one line of the file: a player or a listed folder whose text
// holds a line end would spill into the next lines (and could make them read
// as a section).  Each such value of `state` gets back the one of `stored`
// (what the file held at start); the messages to show come back.
QStringList KeepLineEndsOut(OptionState& state, const OptionState& stored);

// The file's text (UTF-8, CR LF).
QByteArray SettingsText(const OptionState& state);
// Writes the file: through a temporary file, so that a crash mid-write leaves
// the old file whole, or in place when the folder takes no new file.  With
// `keep_backup` the file as it was is first copied to path + ".bak" (a read
// that stopped early would otherwise lose the user's later sections).
// Returns "" or the message to show: the path and the reason.
QString WriteSettings(const QString& path, const OptionState& state, bool keep_backup);

// "プレイヤー1(name)" for a player's path.
QString PlayerCaption(int index, const QString& path);
// The delay notation example: "例)-xxms(xxxx/90)(xxxx/サンプリング周波数)".
QString DelayExample(int delay_item, bool pts, bool samples);

}  // namespace kelvara
