// SPDX-License-Identifier: MIT
// The CSV table's header and lines: quoted cells, streams counted and
// expanded by the fields of the stream texts.
#include "csv_rows.h"

#include <algorithm>

#include "list_cells.h"
#include "text_fields.h"

namespace kvx::desktop {
namespace {

constexpr const char16_t* kHeaders[11] = {u"ファイル名",   u"ビデオ",       u"オーディオ", u"ファイルサイズ",
                                          u"更新日時",     u"再生時間",     u"サブフォルダ", u"編集ソフト",
                                          u"その他の情報1", u"その他の情報2", u"MP3(Lacing)"};

// A cell in quotation marks; a quotation mark inside is doubled, so that a
// name or a text holding one cannot split the line.
std::u16string Quoted(std::u16string_view text) {
    std::u16string cell = u"\"";
    for (char16_t c : text) {
        if (c == u'"') cell += u'"';
        cell += c;
    }
    return cell + u'"';
}

// "[k/n]" and stream k (1 <= k <= n).
std::u16string StreamCell(std::u16string_view streams, int k, int n) {
    return Quoted(u'[' + DecimalText(static_cast<uint64_t>(k)) + u'/' + DecimalText(static_cast<uint64_t>(n)) + u']' +
                  StreamText(streams, k));
}

// The cell of one stream kind on a file's first line.
std::u16string FirstStreamCell(const std::u16string& cell, const std::u16string& streams, int count, bool expand) {
    if (count == 0) return Quoted(u"");
    if (count == 1 || !expand) return Quoted(cell);
    return StreamCell(streams, 1, count);
}

// The size cell as a plain decimal number; a cell that holds none (a file
// that could not be opened) stays empty.
std::u16string SizeNumber(const std::u16string& cell) {
    const size_t first = cell.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    std::u16string digits = cell.substr(first, cell.find_last_not_of(u' ') - first + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) return {};
    return digits.substr(std::min(digits.find_first_not_of(u'0'), digits.size() - 1));
}

}  // namespace

std::u16string CsvHeader(const CsvColumns& columns) {
    std::u16string line;
    for (int c = 0; c < 10; ++c) {
        if (!columns.checked[c]) continue;
        if (!line.empty()) line += u',';
        line += Quoted(kHeaders[c]);
    }
    if (columns.diagnostic) line += u"," + Quoted(kHeaders[10]);
    return line;
}

std::vector<std::u16string> CsvLines(const CsvFile& f, const CsvColumns& columns) {
    const int o = FieldCount(f.video_streams);
    const int n = FieldCount(f.audio_streams);
    std::u16string first = Quoted(f.name) + u',' + FirstStreamCell(f.video, f.video_streams, o, columns.expand) + u',' +
                           FirstStreamCell(f.audio, f.audio_streams, n, columns.expand);
    // Name, video and audio come first whatever their boxes say.
    const std::u16string size = SizeNumber(f.size);
    const std::u16string* optional[7] = {&size, &f.date, &f.playtime, &f.folder, &f.writing_app, &f.info1, &f.info2};
    for (int c = 3; c < 10; ++c)
        if (columns.checked[c]) first += u',' + Quoted(*optional[c - 3]);
    if (columns.diagnostic) first += u',' + Quoted(f.lacing);

    std::vector<std::u16string> lines{first};
    if (!columns.expand) return lines;
    for (int k = 2; k <= std::max(o, n); ++k)
        lines.push_back(Quoted(f.name) + u',' + (k <= o ? StreamCell(f.video_streams, k, o) : Quoted(u"")) + u',' +
                        (k <= n ? StreamCell(f.audio_streams, k, n) : Quoted(u"")));
    return lines;
}

}  // namespace kvx::desktop
