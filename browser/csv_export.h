// SPDX-License-Identifier: MIT
// The CSV export of the listed files: the table of desktop/csv_rows over the
// list's cells, as the file's bytes.
#pragma once

#include <QByteArray>
#include <vector>

#include "csv_rows.h"
#include "filelist.h"

namespace kelvara {

// What the table reads of a listed file.
kvx::desktop::CsvFile CsvFileOf(const FileEntry& entry);

// The columns of the "[csvselect]" boxes (by bit: 9 CheckBox18 ... 0 CheckBox27).
kvx::desktop::CsvColumns CsvColumnsOf(const bool (&boxes)[10], bool expand, bool diagnostic);

// Header and lines in UTF-16 little-endian with a byte-order mark, CR LF
// after every line.
QByteArray CsvDocument(const std::vector<FileEntry>& entries, const kvx::desktop::CsvColumns& columns);

}  // namespace kelvara
