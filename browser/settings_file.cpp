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
    explicit LineReader(const QByteArray& text) {
        for (QByteArray line : text.split('\n')) {
            if (line.endsWith('\r')) line.chop(1);
            lines_ << QString::fromUtf8(line);
        }
        if (!text.isEmpty() && text.endsWith('\n')) lines_.removeLast();
    }
    bool AtEnd() const { return next_ >= lines_.size(); }
    QString Next() { return AtEnd() ? (++next_, QString()) : lines_[next_++]; }

private:
    QStringList lines_;
    qsizetype next_ = 0;
};

struct ConversionError {
    QString line;
};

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
    if (tell_change && folder != text)
        check.message = QStringLiteral("\"リスト表示するフォルダ\"が削除されているので、上位フォルダに変更しました");
    return check;
}

ReadOutcome ReadSettings(const QString& path, OptionState& s, const QString& default_folder) {
    ReadOutcome out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        s.listed_folder = default_folder;
        out.messages << DefaultFolderMessage(default_folder);
        return out;
    }
    out.exists = true;
    LineReader in(file.readAll());

    auto player = [&](int index) {
        return [&, index](QString& line) {
            line = in.Next();
            if (line == "*") return;
            s.players[index] = line;
            out.player_set[index] = true;
        };
    };
    auto folder = [&](QString& line, bool tell_change) {
        FolderCheck check = CheckListedFolder(line, default_folder, tell_change);
        s.listed_folder = check.folder;
        if (!check.message.isEmpty()) out.messages << check.message;
    };
    auto counted = [&](QString& line, const std::function<void(const QString&)>& take) {
        line = in.Next();
        int count = ToInt(line);
        for (int i = 0; i < count; ++i) take(line = in.Next());
    };
    // Headers in their fixed order; after a section's lines, its last line is
    // compared with the headers that follow.
    const std::pair<QString, std::function<void(QString&)>> sections[] = {
        {"[player]", player(0)},
        {"[player2]", player(1)},
        {"[player3]", player(2)},
        {"[rename]",
         [&](QString& line) {
             int mask = ToInt(line = in.Next());
             for (int bit = 0; bit < 13; ++bit)
                 if (mask >> bit & 1) s.rename[bit] = true;
         }},
        {"[csvselect]",
         [&](QString& line) {
             int mask = ToInt(line = in.Next());
             for (int bit = 0; bit < 10; ++bit)
                 if (!(mask >> bit & 1)) s.csv[bit] = false;
         }},
        {"[dir]",
         [&](QString& line) {
             in.Next();  // the drive letter's code: no drives here
             folder(line = in.Next(), false);
         }},
        {"[dir1]", [&](QString& line) { folder(line = in.Next(), true); }},
        {"[delay]",
         [&](QString& line) {
             counted(line, [&](const QString& value) {
                 if (value == "GOKAN=1") s.delay_item = 0;
                 else if (value == "GOKAN=0") s.delay_item = 1;
                 else if (value == "PTS=1") s.delay_pts = true;
                 else if (value == "SAMPLING=1") s.delay_samples = true;
             });
         }},
        {"[Width v0.84]",
         [&](QString& line) {
             s.window_width = ToInt(line = in.Next());
             for (int& width : s.column_widths) width = ToInt(line = in.Next());
         }},
        {"[Height v0.85]", [&](QString& line) { s.window_height = ToInt(line = in.Next()); }},
        {"[ReadMaxSize]", [&](QString& line) { s.mpeg_read_mb = std::clamp(ToInt(line = in.Next()), 2, 100); }},
        {"[WMVReadMaxSize]", [&](QString& line) { s.wmv_read_mb = std::clamp(ToInt(line = in.Next()), 10, 100); }},
        {"[csvmulti]",
         [&](QString& line) {
             line = in.Next();
             if (line == "ON") s.csv_multi = true;
             else if (line == "OFF") s.csv_multi = false;
         }},
        {"[option]",
         [&](QString& line) {
             counted(line, [&](const QString& value) {
                 if (value == "METASEEK=1") s.metaseek = true;
                 else if (value == "FLVFORCEDPLAYTIME=1") s.flv_force = true;
             });
         }},
        {"[location]",
         [&](QString& line) {
             s.window_left = ToInt(line = in.Next());
             s.window_top = ToInt(line = in.Next());
             s.has_location = true;
         }},
    };
    try {
        while (!in.AtEnd()) {
            QString line = in.Next();
            for (const auto& [header, consume] : sections)
                if (line == header) consume(line);
        }
    } catch (const ConversionError& e) {
        out.messages << QString("'%1' is not a valid integer value").arg(e.line);
        out.stopped = true;
    }
    return out;
}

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

QByteArray SettingsText(const OptionState& s) {
    QStringList lines;
    const char* const player_headers[3] = {"[player]", "[player2]", "[player3]"};
    for (int i = 0; i < 3; ++i) lines << player_headers[i] << (s.players[i].isEmpty() ? QStringLiteral("*") : s.players[i]);
    int rename = 0, csv = 0;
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

QString WriteSettings(const QString& path, const OptionState& s, bool keep_backup) {
    auto not_saved = [&](const QString& reason) { return path + QStringLiteral("に設定を保存できません\r\n") + reason; };
    if (keep_backup) {
        // Without the copy the user's later sections would be lost: no copy,
        // no write.
        const QString backup = path + ".bak";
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
    if (!file.commit()) return not_saved(file.errorString());
    return {};
}

QString PlayerCaption(int index, const QString& path) {
    return QStringLiteral("プレイヤー") + QString::number(index + 1) + "(" + QFileInfo(path).completeBaseName() + ")";
}

QString DelayExample(int delay_item, bool pts, bool samples) {
    QString text = delay_item == 0 ? QStringLiteral("例)-xxms") : QStringLiteral("例)-xx.xxxms");
    if (pts) text += "(xxxx/90)";
    if (samples) text += QStringLiteral("(xxxx/サンプリング周波数)");
    return text;
}

}  // namespace kelvara
