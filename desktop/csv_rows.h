// SPDX-License-Identifier: MIT
// The CSV table of listed files, free of any widget toolkit: the folder
// browser writes it as UTF-16 with a byte-order mark, kvxinfo prints it as
// UTF-8.  Lines carry no line end; the writer adds its own.
#pragma once

#include <string>
#include <vector>

namespace kvx::desktop {

// What the table reads of one listed file (the list's cells and stream texts).
struct CsvFile {
    std::u16string name, video, audio;
    std::u16string size;  // the size cell; blanks around the number are allowed
    std::u16string date, playtime, folder, writing_app, info1, info2;
    std::u16string lacing;  // the notice row's column-2 cell (diagnostic column)
    std::u16string video_streams, audio_streams;
};

struct CsvColumns {
    // Columns 1-10 in order: name, video, audio, size, date, play time,
    // folder, writing application, other information 1 and 2.
    bool checked[10] = {true, true, true, true, true, true, true, true, true, true};
    bool expand = false;      // one line per stream beyond the first
    bool diagnostic = false;  // the "MP3(Lacing)" column
};

std::u16string CsvHeader(const CsvColumns& columns);

// The file's line, and with expansion one more line for each further stream.
std::vector<std::u16string> CsvLines(const CsvFile& file, const CsvColumns& columns);

}  // namespace kvx::desktop
