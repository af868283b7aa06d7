// SPDX-License-Identifier: MIT
// The CSV export: list cells into the shared table, the table into UTF-16.
#include "csv_export.h"

#include "export_file.h"
#include "qtext.h"

namespace kelvara {

using kvx::desktop::FromU16;
using kvx::desktop::ToU16;

// Each CSV field reads one fixed cell of the entry's three rows: the file row gives video, size
// and date, the folder row audio, play time and the first info, the notice row the writing app,
// lacing and the second info. Only name and folder come from the entry itself, so a value moved to
// another cell must be moved here too.
kvx::desktop::CsvFile CsvFileOf(const FileEntry& e) {
    kvx::desktop::CsvFile f;
    f.name = ToU16(e.name());
    f.video = ToU16(e.cells[kFileRow][kStreamColumn]);
    f.audio = ToU16(e.cells[kFolderRow][kStreamColumn]);
    f.size = ToU16(e.cells[kFileRow][kSizeColumn]);
    f.date = ToU16(e.cells[kFileRow][kInfoColumn]);
    f.playtime = ToU16(e.cells[kFolderRow][kSizeColumn]);
    f.folder = ToU16(e.folder());
    f.writing_app = ToU16(e.cells[kNoticeRow][kStreamColumn]);
    f.info1 = ToU16(e.cells[kFolderRow][kInfoColumn]);
    f.info2 = ToU16(e.cells[kNoticeRow][kInfoColumn]);
    f.lacing = ToU16(e.cells[kNoticeRow][kSizeColumn]);
    f.video_streams = ToU16(e.streams[0]);
    f.audio_streams = ToU16(e.streams[1]);
    return f;
}

kvx::desktop::CsvColumns CsvColumnsOf(const bool (&boxes)[10], bool expand, bool diagnostic) {
    kvx::desktop::CsvColumns columns;
    // The columns run opposite to the box bits: checked[0] takes bit 9 and checked[9] takes bit 0.
    for (int c = 0; c < 10; ++c) columns.checked[c] = boxes[9 - c];
    columns.expand = expand;
    columns.diagnostic = diagnostic;
    return columns;
}

QByteArray CsvDocument(const std::vector<FileEntry>& entries, const kvx::desktop::CsvColumns& columns) {
    // The header comes first even for an empty list; each entry then adds whatever lines CsvLines
    // gives it, in list order.
    QStringList lines{FromU16(kvx::desktop::CsvHeader(columns))};
    for (const FileEntry& e : entries)
        for (const std::u16string& line : kvx::desktop::CsvLines(CsvFileOf(e), columns)) lines << FromU16(line);
    return Utf16Document(lines);
}

}  // namespace kelvara
