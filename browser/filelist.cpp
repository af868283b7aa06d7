// SPDX-License-Identifier: MIT
// The list as plain data: entries, the play-time and number texts, icons,
// totals, and the order a sort leaves.
#include "filelist.h"

#include <algorithm>

#include "list_cells.h"
#include "qtext.h"

namespace kelvara {

QString DateText(const QDateTime& modified) {
    // An invalid time gives an empty cell, which the date sort ranks after every dated entry.
    if (!modified.isValid()) return {};  // no entry, no time stamp
    return kvx::desktop::FromU16(kvx::desktop::DateText(modified.toSecsSinceEpoch()));
}

QString PlayTimeText(double seconds) { return kvx::desktop::FromU16(kvx::desktop::PlayTimeText(seconds)); }

QString GroupedNumber(int64_t value) {
    // Digits are grouped on the magnitude and the sign is put back afterwards: 1234567 gives
    // "1234567", a comma goes in at 4 and then at 1, giving "1,234,567".
    QString digits = QString::number(value < 0 ? -value : value);
    for (int at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, ',');
    return value < 0 ? "-" + digits : digits;
}

int ExtensionIcon(const QString& name) {
    const int dot = name.lastIndexOf('.');
    // The extension keeps its dot and is lowercased, so "Clip.MKV" gives ".mkv" and icon 5; a name
    // with no dot gives an empty text and icon 0.
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    if (ext == ".mpeg" || ext == ".mpg" || ext == ".m2p" || ext == ".vob") return 1;
    if (ext == ".avi") return 2;
    if (ext == ".ogm") return 3;
    if (ext == ".wmv" || ext == ".asf") return 4;
    if (ext == ".mkv") return 5;
    if (ext == ".rm" || ext == ".rmvb") return 12;
    if (ext == ".mov" || ext == ".m4a" || ext == ".mp4" || ext == ".qt" || ext == ".3gp" || ext == ".3g2" ||
        ext == ".m4v")
        return 14;
    if (ext == ".flv") return 15;
    if (ext == ".ts" || ext == ".m2ts") return 17;
    return 0;
}

// Codes not listed fall through to kNoIcon, which tells the caller to keep the icon it already
// set.
int AnalysedIcon(int filetype) {
    switch (filetype) {
        case 13: case 14: case 17: case 27: return 6;
        case 12: return 7;
        case 16: return 8;
        case 20: return 9;
        case 26: return 10;
        case 21: return 11;
        case 15: return 13;
        case 28: return 16;
        case 18: case 19: return 18;
        case 24: return 19;
        case 118: return 21;
        case 23: return 22;
    }
    return kNoIcon;
}

FileEntry ScannedEntry(const QString& folder, const QString& name, uint64_t size, const QDateTime& modified) {
    FileEntry e;
    e.cells[kFileRow][kNameColumn] = name;
    // The byte count is right-aligned in 11 characters (1234 becomes seven spaces and "1234"), so
    // ComputeTotals and the size sort trim the cell before parsing it.
    e.cells[kFileRow][kSizeColumn] = QString::asprintf("%11llu", static_cast<unsigned long long>(size));
    e.cells[kFileRow][kInfoColumn] = DateText(modified);
    e.cells[kFolderRow][kNameColumn] = folder;
    e.file_icon = ExtensionIcon(name);
    // Index 0 is the blank icon, so the folder and notice rows show an empty image; a dropped
    // entry keeps kNoIcon there and shows none.
    e.other_icon = 0;
    return e;
}

FileEntry DroppedEntry(const QString& folder, const QString& name, const QString& date) {
    FileEntry e;
    e.cells[kFileRow][kNameColumn] = name;
    e.cells[kFileRow][kInfoColumn] = date;
    e.cells[kFolderRow][kNameColumn] = folder;
    // A dropped entry has no size cell, so ComputeTotals skips it and the size sort puts it last.
    return e;
}

// The folder cell is always updated; the raw bytes are only touched for an entry whose path is not
// UTF-8.
void FileEntry::MoveTo(const QString& new_folder) {
    cells[kFolderRow][kNameColumn] = new_folder;
    if (!name_not_utf8) return;
    odd_folder = new_folder.toUtf8();
    // The new folder is UTF-8 text, so the flag stays set only when the name's own bytes fail a
    // UTF-8 round trip; a name that was odd only through its old folder goes back to the plain
    // cells.
    name_not_utf8 = QString::fromUtf8(odd_name).toUtf8() != odd_name;
}

Totals EmptyTotals() { return {QStringLiteral("総再生時間: "), QStringLiteral("総ファイルサイズ: ")}; }

Totals ComputeTotals(const std::vector<FileEntry>& entries) {
    long long hours = 0, minutes = 0, seconds = 0;
    int64_t size = 0;
    for (const FileEntry& e : entries) {
        // The play time sits in the folder row's size column; an entry lacking either that or the
        // byte count adds nothing.
        const QString& time = e.cells[kFolderRow][kSizeColumn];
        const QString& bytes = e.cells[kFileRow][kSizeColumn];
        if (time.isEmpty() || bytes.isEmpty()) continue;
        // Hours run up to the first ':' (a hundred hours and more take three
        // digits); minutes and seconds follow in two digits each.
        const int colon = time.indexOf(':');
        if (colon < 0) continue;
        // For "123:04:05.678" the colon is at 3, so hours are 123, minutes come from offset 4
        // ("04") and seconds from offset 7 ("05"); milliseconds are ignored.
        hours += time.left(colon).toLongLong();
        minutes += time.mid(colon + 1, 2).toLongLong();
        seconds += time.mid(colon + 4, 2).toLongLong();
        size += bytes.trimmed().toLongLong();
        // The carry is applied after each file so that the counters stay normalised: 50 s plus 20
        // s gives 70, which becomes 1 more minute and 10 s.
        if (seconds >= 60) {
            minutes += seconds / 60;
            seconds %= 60;
        }
        if (minutes >= 60) {
            hours += minutes / 60;
            minutes %= 60;
        }
    }
    Totals t = EmptyTotals();
    // Each field is padded to at least two digits but is not cut, so 123 hours, 4 minutes and 5
    // seconds print as "123:04:05".
    t.playtime += QString::asprintf("%.2lld:%.2lld:%.2lld", hours, minutes, seconds);
    t.size += GroupedNumber(size);
    return t;
}

namespace {

// Ranks of the entries' keys: a smaller rank is a better entry.
std::vector<long long> Ranks(const std::vector<FileEntry>& entries, SortKey key) {
    const size_t n = entries.size();
    std::vector<long long> rank(n);
    // For a size sort the rank is the negated byte count itself, so no ranking pass is needed.
    if (key == SortKey::kSize) {
        for (size_t i = 0; i < n; ++i) {
            const QString cell = entries[i].cells[kFileRow][kSizeColumn].trimmed();
            // Largest first; a file without a size (not opened) comes last.
            rank[i] = cell.isEmpty() ? std::numeric_limits<long long>::max() : -cell.toLongLong();
        }
        return rank;
    }
    std::vector<QString> keys(n);
    for (size_t i = 0; i < n; ++i) {
        if (key == SortKey::kName) {
            const QString& name = entries[i].name();
            const int dot = name.lastIndexOf('.');
            // Only the last extension is dropped and case is ignored, so "B.avi" and "b.mkv" tie
            // on "b" and keep the tie-break by position.
            keys[i] = (dot < 0 ? name : name.left(dot)).toLower();
        } else {
            // Dates are compared as text; the fixed "yyyy/MM/dd HH:mm:ss" form makes text order
            // match time order.
            keys[i] = entries[i].cells[kFileRow][kInfoColumn];
        }
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    // Indices are sorted rather than entries, so that equal keys can be given one shared rank.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    long long r = 0;
    for (size_t k = 0; k < n; ++k) {
        // Ranks are dense: keys "a", "a", "c" get 0, 0 and 1.
        if (k > 0 && keys[order[k]] != keys[order[k - 1]]) ++r;
        // Negating makes the latest date the smallest rank; an empty date is the smallest key,
        // gets 0 and therefore comes last.
        rank[order[k]] = key == SortKey::kName ? r : -r;  // names smallest first, dates latest first
    }
    return rank;
}

}  // namespace

// The selection sort is replayed: each position p takes the best entry from p onward by a swap,
// and because the swaps move entries this order can differ from a stable sort's.
std::vector<size_t> SortOrder(const std::vector<FileEntry>& entries, SortKey key) {
    const size_t n = entries.size();
    const std::vector<long long> rank = Ranks(entries, key);
    std::vector<size_t> at(n);  // entry at each position
    for (size_t i = 0; i < n; ++i) at[i] = i;
    // With zero or one entry the order is unchanged.
    if (n < 2) return at;

    // A segment tree over positions holds, for each range, the position of its
    // best entry; among equal keys the earliest position wins, as in a
    // selection sort that replaces its best only with a strictly better one.
    size_t size = 1;
    while (size < n) size <<= 1;
    // Leaves hold positions; n means "no position" and fills the padding leaves and the empty
    // query result.
    std::vector<size_t> tree(2 * size, n);
    auto better = [&](size_t a, size_t b) {
        if (a == n) return b;
        if (b == n) return a;
        // Positions are compared through the entries now at them, so after a swap only the
        // ancestors of the two swapped positions go stale.
        if (rank[at[a]] != rank[at[b]]) return rank[at[a]] < rank[at[b]] ? a : b;
        return std::min(a, b);
    };
    for (size_t i = 0; i < n; ++i) tree[size + i] = i;
    // Internal nodes are built bottom-up; n >= 2 makes size >= 2, so the loop starts at 1 or
    // higher.
    for (size_t i = size - 1; i >= 1; --i) tree[i] = better(tree[2 * i], tree[2 * i + 1]);
    auto update = [&](size_t pos) {
        // The leaf still holds pos; only its entry changed, so only its ancestors are recomputed.
        for (size_t i = (size + pos) / 2; i >= 1; i /= 2) tree[i] = better(tree[2 * i], tree[2 * i + 1]);
    };
    auto query = [&](size_t from) {  // best position in [from, n)
        size_t best = n;
        // This is an iterative bottom-up query over the half-open leaf range [from, n).
        for (size_t lo = from + size, hi = n + size; lo < hi; lo >>= 1, hi >>= 1) {
            if (lo & 1) best = better(best, tree[lo++]);
            if (hi & 1) best = better(best, tree[--hi]);
        }
        return best;
    };
    // The last position needs no selection of its own.
    for (size_t p = 0; p + 1 < n; ++p) {
        const size_t best = query(p);
        // When p is already best nothing moves; ties resolve to the earliest position, so an equal
        // entry further on never displaces it.
        if (best == p) continue;
        // With ranks 2, 1, 1: p=0 picks position 1 and the order becomes [1,0,2]; p=1 picks
        // position 2 and it becomes [1,2,0].
        std::swap(at[p], at[best]);
        update(p);
        update(best);
    }
    return at;
}

}  // namespace kelvara
