// SPDX-License-Identifier: MIT
// The folder browser's settings file: choosing, reading and writing it.
#include "settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <functional>

#include "settings_path.h"

namespace kelvara {
namespace {

// Lines of the file; past the end every read gives an empty line.
class LineReader {
public:
    // Splits on LF and drops a trailing CR, so LF and CR LF files read alike. A final LF would
    // leave an empty last piece, which is removed. An empty file still holds one empty line.
    explicit LineReader(const QByteArray& text) {
        for (QByteArray line : text.split('\n')) {
            if (line.endsWith('\r')) line.chop(1);
            lines_ << QString::fromUtf8(line);
        }
        if (!text.isEmpty() && text.endsWith('\n')) lines_.removeLast();
    }
    bool AtEnd() const { return next_ >= lines_.size(); }
    // next_ keeps counting past the end, so AtEnd stays true and every later read is empty.
    QString Next() { return AtEnd() ? (++next_, QString()) : lines_[next_++]; }

private:
    QStringList lines_;
    qsizetype next_ = 0;
};

struct ConversionError {
    QString line;
};

// Leading blanks are accepted, trailing ones are not: " 12" gives 12, "12 " and "" throw. The
// error carries the raw line for the message in ReadAll.
int ToInt(const QString& line) {
    bool ok = false;
    int value = line.trimmed().toInt(&ok, 10);
    if (!ok || line.trimmed().isEmpty() || line.endsWith(' ')) throw ConversionError{line};
    return value;
}

}  // namespace

QString ChooseSettingsFile(const QString& program_folder, const QString& user) {
    return kvx::desktop::SettingsFilePath(program_folder, "kelvara", user);
}

QString DefaultFolderMessage(const QString& default_folder) {
    return QStringLiteral("初期設定として、リスト表示するフォルダを") + default_folder + QStringLiteral("に設定します");
}

// A stored value not starting with "/" (an empty one too, as " ") gives the default folder and its
// message. Otherwise the last component is cut until a folder exists: "/a/b/c" with only "/a"
// present gives "/a/b", then "/a"; "/x" falls to "/".
FolderCheck CheckListedFolder(const QString& stored, const QString& default_folder, bool tell_change) {
    QString text = stored.isEmpty() ? QStringLiteral(" ") : stored;
    if (!text.startsWith('/')) return {default_folder, DefaultFolderMessage(default_folder)};
    QString folder = text;
    while (!QFileInfo(folder).isDir()) {
        folder.truncate(std::max<qsizetype>(folder.lastIndexOf('/'), 0));
        if (folder.isEmpty()) {
            folder = "/";
            break;
        }
    }
    FolderCheck check{folder, {}};
    // The change is told only when asked and only when a component was actually cut.
    if (tell_change && folder != text)
        check.message = QStringLiteral("\"リスト表示するフォルダ\"が削除されているので、上位フォルダに変更しました");
    return check;
}

namespace {

// Reads the sections of the file into the options.  Headers come in a fixed
// order; after a section's lines, its last line is compared with the
// headers that follow.
class SectionReader {
public:
    SectionReader(const QByteArray& text, OptionState& s, ReadOutcome& out, const QString& default_folder)
        : in_(text), s_(s), out_(out), default_folder_(default_folder) {}

    // To the end, or to the first value that is not a number (said, and
    // the outcome marked as stopped).
    void ReadAll() {
        using Section = void (SectionReader::*)(QString& line);
        // A handler reads its values through line, so once it returns the same loop compares the
        // last value read with the headers later in this table. Lines matching no header are
        // skipped.
        static const std::pair<const char*, Section> kSections[] = {
            {"[player]", &SectionReader::Player1},
            {"[player2]", &SectionReader::Player2},
            {"[player3]", &SectionReader::Player3},
            {"[rename]", &SectionReader::Rename},
            {"[csvselect]", &SectionReader::CsvSelect},
            {"[dir]", &SectionReader::Dir},
            {"[dir1]", &SectionReader::Dir1},
            {"[delay]", &SectionReader::Delay},
            {"[Width v0.84]", &SectionReader::Width},
            {"[Height v0.85]", &SectionReader::Height},
            {"[ReadMaxSize]", &SectionReader::ReadMaxSize},
            {"[WMVReadMaxSize]", &SectionReader::WmvReadMaxSize},
            {"[csvmulti]", &SectionReader::CsvMulti},
            {"[option]", &SectionReader::Option},
            {"[location]", &SectionReader::Location},
        };
        // A ConversionError ends the whole read; options set before it stay in s_.
        try {
            while (!in_.AtEnd()) {
                QString line = in_.Next();
                for (const auto& [header, read] : kSections)
                    if (line == QLatin1String(header)) (this->*read)(line);
            }
        } catch (const ConversionError& e) {
            out_.messages << QString("'%1' is not a valid integer value").arg(e.line);
            out_.stopped = true;
        }
    }

private:
    // "*" keeps the player unset.
    void Player(int index, QString& line) {
        // "*" leaves both the player and player_set untouched, so the caller's value stands.
        line = in_.Next();
        if (line == "*") return;
        s_.players[index] = line;
        out_.player_set[index] = true;
    }
    void Player1(QString& line) { Player(0, line); }
    void Player2(QString& line) { Player(1, line); }
    void Player3(QString& line) { Player(2, line); }
    void Rename(QString& line) {
        // Bits only ever turn options on, never off, and bits above 12 are ignored; mask 5 turns
        // on kVideoKind and kPlayTime.
        const int mask = ToInt(line = in_.Next());
        for (int bit = 0; bit < 13; ++bit)
            if (mask >> bit & 1) s_.rename[bit] = true;
    }
    void CsvSelect(QString& line) {
        // The reverse of Rename: a 0 bit turns a CSV column off, and a 1 bit leaves its state as
        // it was.
        const int mask = ToInt(line = in_.Next());
        for (int bit = 0; bit < 10; ++bit)
            if (!(mask >> bit & 1)) s_.csv[bit] = false;
    }
    void Folder(const QString& line, bool tell_change) {
        const FolderCheck check = CheckListedFolder(line, default_folder_, tell_change);
        s_.listed_folder = check.folder;
        if (!check.message.isEmpty()) out_.messages << check.message;
    }
    void Dir(QString& line) {
        // [dir] takes two lines and uses the second; unlike [dir1], a change of folder there is
        // not told.
        in_.Next();  // the drive letter's code: no drives here
        Folder(line = in_.Next(), false);
    }
    void Dir1(QString& line) { Folder(line = in_.Next(), true); }
    // A count, then that many values.
    void Counted(QString& line, const std::function<void(const QString&)>& take) {
        line = in_.Next();
        // A count of zero or less reads no values; the values are read even when none is known.
        const int count = ToInt(line);
        for (int i = 0; i < count; ++i) take(line = in_.Next());
    }
    void Delay(QString& line) {
        Counted(line, [&](const QString& value) {
            // "GOKAN=1" maps to item 0 and "GOKAN=0" to item 1. Unknown values still use up one of
            // the counted lines.
            if (value == "GOKAN=1") s_.delay_item = 0;
            else if (value == "GOKAN=0") s_.delay_item = 1;
            else if (value == "PTS=1") s_.delay_pts = true;
            else if (value == "SAMPLING=1") s_.delay_samples = true;
        });
    }
    void Width(QString& line) {
        s_.window_width = ToInt(line = in_.Next());
        // As many widths are read as column_widths holds; a short file reads empty lines here and
        // throws.
        for (int& width : s_.column_widths) width = ToInt(line = in_.Next());
    }
    void Height(QString& line) { s_.window_height = ToInt(line = in_.Next()); }
    // Out-of-range values are clamped rather than refused: 1 becomes 2, and 500 becomes 100.
    void ReadMaxSize(QString& line) { s_.mpeg_read_mb = std::clamp(ToInt(line = in_.Next()), 2, 100); }
    void WmvReadMaxSize(QString& line) { s_.wmv_read_mb = std::clamp(ToInt(line = in_.Next()), 10, 100); }
    void CsvMulti(QString& line) {
        line = in_.Next();
        // Any other value leaves csv_multi as it was.
        if (line == "ON") s_.csv_multi = true;
        else if (line == "OFF") s_.csv_multi = false;
    }
    void Option(QString& line) {
        Counted(line, [&](const QString& value) {
            if (value == "METASEEK=1") s_.metaseek = true;
            else if (value == "FLVFORCEDPLAYTIME=1") s_.flv_force = true;
        });
    }
    void Location(QString& line) {
        s_.window_left = ToInt(line = in_.Next());
        s_.window_top = ToInt(line = in_.Next());
        s_.has_location = true;
    }

    LineReader in_;
    OptionState& s_;
    ReadOutcome& out_;
    const QString default_folder_;
};

}  // namespace

// A file that cannot be opened leaves exists false and sets only the default folder, with its
// message; ReadAll catches its own conversion errors.
ReadOutcome ReadSettings(const QString& path, OptionState& s, const QString& default_folder) {
    ReadOutcome out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        s.listed_folder = default_folder;
        out.messages << DefaultFolderMessage(default_folder);
        return out;
    }
    out.exists = true;
    SectionReader(file.readAll(), s, out, default_folder).ReadAll();
    return out;
}

// A CR or LF would split the value over two lines of the file and shift every section after it.
// Such a value is replaced by the stored one and named in the returned messages.
QStringList KeepLineEndsOut(OptionState& state, const OptionState& stored) {
    QStringList messages;
    auto keep = [&](QString& value, const QString& stored_value, const QString& what) {
        if (!value.contains('\r') && !value.contains('\n')) return;
        value = stored_value;
        messages << what + QStringLiteral("に改行が含まれているので、設定ファイルには前の値を残します");
    };
    for (int i = 0; i < 3; ++i)
        keep(state.players[i], stored.players[i], QStringLiteral("プレイヤー") + QString::number(i + 1) + QStringLiteral("のパス"));
    keep(state.listed_folder, stored.listed_folder, QStringLiteral("リスト表示するフォルダ"));
    return messages;
}

// Writes the sections in the reader's table order, always [dir1] and never [dir]. The counts 3 and
// 2 match the values that follow them. An empty player is written as "*", which ReadSettings reads
// back as unset.
QByteArray SettingsText(const OptionState& s) {
    QStringList lines;
    const char* const player_headers[3] = {"[player]", "[player2]", "[player3]"};
    for (int i = 0; i < 3; ++i) lines << player_headers[i] << (s.players[i].isEmpty() ? QStringLiteral("*") : s.players[i]);
    int rename = 0, csv = 0;
    // Bit k stands for option k: kVideoKind and kPlayTime on give 1 | 4 = 5.
    for (int bit = 0; bit < 13; ++bit) rename |= s.rename[bit] ? 1 << bit : 0;
    for (int bit = 0; bit < 10; ++bit) csv |= s.csv[bit] ? 1 << bit : 0;
    lines << "[rename]" << QString::number(rename) << "[csvselect]" << QString::number(csv);
    lines << "[dir1]" << s.listed_folder;
    lines << "[delay]" << "3" << (s.delay_item == 0 ? "GOKAN=1" : "GOKAN=0") << (s.delay_pts ? "PTS=1" : "PTS=0")
          << (s.delay_samples ? "SAMPLING=1" : "SAMPLING=0");
    lines << "[Width v0.84]" << QString::number(s.window_width);
    for (int width : s.column_widths) lines << QString::number(width);
    lines << "[Height v0.85]" << QString::number(s.window_height);
    lines << "[ReadMaxSize]" << QString::number(s.mpeg_read_mb);
    lines << "[WMVReadMaxSize]" << QString::number(s.wmv_read_mb);
    lines << "[csvmulti]" << (s.csv_multi ? "ON" : "OFF");
    lines << "[option]" << "2" << (s.metaseek ? "METASEEK=1" : "METASEEK=0")
          << (s.flv_force ? "FLVFORCEDPLAYTIME=1" : "FLVFORCEDPLAYTIME=0");
    lines << "[location]" << QString::number(s.window_left) << QString::number(s.window_top);
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

// Returns "" on success, otherwise the path, the failure text and the reason.
QString WriteSettings(const QString& path, const OptionState& s, bool keep_backup) {
    auto not_saved = [&](const QString& reason) { return path + QStringLiteral("に設定を保存できません\r\n") + reason; };
    if (keep_backup) {
        // Without the copy the user's later sections would be lost: no copy,
        // no write.
        const QString backup = path + ".bak";
        // QFile::copy does not overwrite an existing file, so an old backup has to go first.
        QFile::remove(backup);
        QFile original(path);
        if (!original.copy(backup)) return not_saved(backup + ": " + original.errorString());
    }
    // Through a temporary file beside it, so that a crash mid-write leaves the
    // old file whole; in place when the folder takes no new file but the file
    // itself is writable.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) return not_saved(file.errorString());
    file.write(SettingsText(s));
    // Until commit succeeds, the old file is left as it was; a failed commit is reported like a
    // failed open.
    if (!file.commit()) return not_saved(file.errorString());
    return {};
}

QString PlayerCaption(int index, const QString& path) {
    // completeBaseName drops only the last suffix: index 0 and "/opt/my.player.sh" give
    // "プレイヤー1(my.player)".
    return QStringLiteral("プレイヤー") + QString::number(index + 1) + "(" + QFileInfo(path).completeBaseName() + ")";
}

// Item 0 shows whole milliseconds and any other item shows decimals; the PTS and sampling notes
// are added after it in that order.
QString DelayExample(int delay_item, bool pts, bool samples) {
    QString text = delay_item == 0 ? QStringLiteral("例)-xxms") : QStringLiteral("例)-xx.xxxms");
    if (pts) text += "(xxxx/90)";
    if (samples) text += QStringLiteral("(xxxx/サンプリング周波数)");
    return text;
}

}  // namespace kelvara
