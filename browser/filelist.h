// SPDX-License-Identifier: MIT
// The folder browser's list as plain data: three rows per file, four cells per
// row, the file row's icon, three hidden stream texts per file, and what is
// computed from them (play-time text, totals, the order of a sort).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kelvara {

// Rows of a file entry and columns of the list.
enum Row { kFileRow = 0, kFolderRow = 1, kNoticeRow = 2 };
enum Column { kNameColumn = 0, kStreamColumn = 1, kSizeColumn = 2, kInfoColumn = 3 };

constexpr int kNoIcon = -1;

// The list's default column widths, in pixels.
constexpr int kColumnWidths[4] = {220, 400, 90, 190};

struct FileEntry {
    QString cells[3][4];
    int file_icon = kNoIcon;   // the file row's icon index
    int other_icon = kNoIcon;  // the folder and notice rows' icon (0 once shown)
    QString streams[3];        // video lines, audio lines, end position (hidden)
    // The path is not UTF-8: it has no UTF-16 form, the cells show U+FFFD in
    // place of its odd bytes, and the file is reported as not opened.  Its
    // folder and name as the file system spells them are kept beside, so
    // that players and file operations still get the real bytes.
    bool name_not_utf8 = false;
    QByteArray odd_folder, odd_name;

    const QString& name() const { return cells[kFileRow][kNameColumn]; }
    const QString& folder() const { return cells[kFolderRow][kNameColumn]; }
    QString path() const { return folder() + name(); }
    // The folder (with its trailing '/'), name and path as the file system
    // spells them.
    QByteArray nativeFolder() const { return name_not_utf8 ? odd_folder : folder().toUtf8(); }
    QByteArray nativeName() const { return name_not_utf8 ? odd_name : name().toUtf8(); }
    QByteArray nativePath() const { return nativeFolder() + nativeName(); }
    // The entry follows its file into another folder (given with its '/').
    void MoveTo(const QString& new_folder);
    // A file counts as analysed when its video cell is not empty.
    bool analysed() const { return !cells[kFileRow][kStreamColumn].isEmpty(); }
};

// "yyyy/MM/dd HH:mm:ss", seconds cut to an even number; empty for an invalid
// time (a path that does not exist has none).
QString DateText(const QDateTime& modified);

// "%.2d:%.2d:%.2d.%.3d" (hours not limited), or "00:00:00.000(-1.00)".
QString PlayTimeText(double seconds);

// Decimal digits grouped by three with commas.
QString GroupedNumber(int64_t value);

// The icon index that a folder scan gives by extension (0 when none applies).
int ExtensionIcon(const QString& name);
// The icon index of an analysed file's code, or kNoIcon when the code keeps
// the icon it had.
int AnalysedIcon(int filetype);

// An entry for a file found by the folder scan, and one for a file dropped on
// the window or given on the command line.
FileEntry ScannedEntry(const QString& folder, const QString& name, uint64_t size, const QDateTime& modified);
FileEntry DroppedEntry(const QString& folder, const QString& name, const QString& date);

struct Totals {
    QString playtime;  // "総再生時間: HH:MM:SS"
    QString size;      // "総ファイルサイズ: 1,234"
};
// Sums the play time and size cells of every file that has both.
Totals ComputeTotals(const std::vector<FileEntry>& entries);
Totals EmptyTotals();

enum class SortKey { kName, kSize, kDate };
// The arrangement a selection sort leaves: element i of the result is the
// index (before sorting) of the entry that ends at position i.  Computed in
// O(n log n); ties are broken exactly as the selection sort breaks them.
std::vector<size_t> SortOrder(const std::vector<FileEntry>& entries, SortKey key);

}  // namespace kelvara
