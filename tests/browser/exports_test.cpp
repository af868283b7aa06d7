// SPDX-License-Identifier: MIT
// The CSV export and the playlist: the table of a fixture list against files
// written by hand (byte for byte), the window's export through the dialog
// seam, and kvxinfo --csv against the browser's own export of real files.
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "Unit1.h"
#include "browser_support.h"
#include "csv_export.h"
#include "export_file.h"
#include "filelist_model.h"
#include "playlist.h"
#include "program_start.h"

using namespace kelvara;
using kvx::desktop::WithSlash;

namespace {

FileEntry Entry(const QString& folder, const QString& name, const QString& video, const QString& audio,
                const QString& video_streams, const QString& audio_streams) {
    FileEntry e;
    e.cells[kFileRow][kNameColumn] = name;
    e.cells[kFolderRow][kNameColumn] = folder;
    e.cells[kFileRow][kStreamColumn] = video;
    e.cells[kFolderRow][kStreamColumn] = audio;
    e.streams[0] = video_streams;
    e.streams[1] = audio_streams;
    return e;
}

void SetCells(FileEntry& e, const QString& size, const QString& date, const QString& playtime, const QString& app,
              const QString& info1, const QString& info2) {
    e.cells[kFileRow][kSizeColumn] = size;
    e.cells[kFileRow][kInfoColumn] = date;
    e.cells[kFolderRow][kSizeColumn] = playtime;
    e.cells[kNoticeRow][kStreamColumn] = app;
    e.cells[kFolderRow][kInfoColumn] = info1;
    e.cells[kNoticeRow][kInfoColumn] = info2;
}

// Two video and three audio streams; one video and three audio streams; a
// file the library refused (a format line, no streams); a name with a
// bracketed group with blanks and quotation marks; a dropped file that could
// not be opened (no size); a scanned file not yet analysed.
std::vector<FileEntry> FixtureList() {
    std::vector<FileEntry> list;
    list.push_back(Entry("/media/dvd/", "dvd.vob", "MPEG2-PS [2]MPEG2 720x480 [16:9] 29.97fps 8000kbps",
                         "[3]AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps",
                         "[MPEG2 720x480 [16:9] 29.97fps 8000kbps] [MPEG1 352x240 [4:3] 29.97fps 1150kbps]",
                         "[AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps] [MP2 48000Hz [Stereo] 192kbps] "
                         "[LPCM 48000Hz 16Bit 2Ch]"));
    SetCells(list.back(), "1234567", "2024/03/09 07:05:42", "00:01:02.500", "Lavf60.16.100", "GOP(15)", "Program 1");
    list.push_back(Entry("/media/films/", "film.mkv", "Matroska H.264 1920x1080 23.976fps", "[3]AAC 48000Hz 2Ch",
                         "[H.264 1920x1080 23.976fps]", "[AAC 48000Hz 2Ch] [AC3 48000Hz 6Ch] [Opus 48000Hz 2Ch]"));
    SetCells(list.back(), "987654321", "2023/12/31 23:59:58", "01:23:45.678", "mkvmerge v80", "", "");
    list.push_back(Entry("/media/dvd/", "notes.txt", "解析不可(テキストファイル=0)", "", "", ""));
    SetCells(list.back(), "5", "2024/01/02 03:04:06", "00:00:00.000", "", "", "");
    list.push_back(Entry("/media/a \"b\"/", "clip [720x480 29.97fps] \"final\".avi", "RIFF(AVI1.0) 720x480 29.97fps [XviD]",
                         "MPEG1-LayerIII 44100Hz [CBR Joint Stereo] 128.00kbps", "[720x480 29.97fps [XviD]]",
                         "[MPEG1-LayerIII 44100Hz [CBR Joint Stereo] 128.00kbps]"));
    SetCells(list.back(), "42", "2024/03/09 07:05:42", "00:00:10.000", "Encoder \"Q\" 2.1", "(Flag) [I/L(2)]", "");
    list.push_back(Entry("/media/dvd/", "gone.mp3", "", "", "", ""));
    list.back().cells[kNoticeRow][kNameColumn] = QStringLiteral("ファイルオープンエラー");
    list.push_back(Entry("/media/dvd/", "later.mp3", "", "", "", ""));
    SetCells(list.back(), "      28357", "2024/02/29 12:00:00", "", "", "", "");
    return list;
}

QByteArray Expected(const QString& name) { return browsertest::ReadBytes(QFINDTESTDATA("expected/" + name)); }

// A UTF-16LE file with a byte-order mark as lines (CR LF ends every line).
QStringList Utf16Lines(const QByteArray& bytes) {
    if (!bytes.startsWith("\xFF\xFE")) return {"no byte-order mark"};
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    if (!text.endsWith("\r\n")) return {"no line end at the end"};
    text.chop(2);
    return text.split("\r\n");
}

QStringList KvxinfoLines(const QStringList& arguments) {
    QString text = browsertest::KvxinfoOutput(arguments);
    text.chop(1);
    return text.split('\n');
}

}  // namespace

class ExportsTest : public QObject {
    Q_OBJECT

private slots:
    void csvTables_data() {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("boxes");  // the "[csvselect]" mask
        QTest::addColumn<bool>("expand");
        QTest::addColumn<bool>("diagnostic");
        QTest::newRow("streams expanded") << "expanded.csv" << 1023 << true << false;
        QTest::newRow("not expanded") << "not_expanded.csv" << 1023 << false << false;
        QTest::newRow("no optional column") << "three_columns.csv" << (512 | 256 | 128) << true << false;
        QTest::newRow("diagnostic column") << "diagnostic.csv" << (512 | 256 | 128 | 64 | 8) << false << true;
    }
    void csvTables() {
        QFETCH(QString, expected);
        QFETCH(int, boxes);
        QFETCH(bool, expand);
        QFETCH(bool, diagnostic);
        bool checked[10];
        for (int bit = 0; bit < 10; ++bit) checked[bit] = (boxes >> bit) & 1;
        const QByteArray written = CsvDocument(FixtureList(), CsvColumnsOf(checked, expand, diagnostic));
        if (written != Expected(expected)) {
            qWarning().noquote() << Utf16Lines(written).join('\n');
            QFAIL("the table differs from the expected file");
        }
    }

    void playlist() { QCOMPARE(PlaylistDocument(FixtureList()), Expected("playlist.lst")); }

    void proposedNames() {
        const QDateTime at(QDate(2024, 3, 9), QTime(7, 5, 42));
        QCOMPARE(ProposedExportName(at, ".csv"), QString("2024 03 09-07 05 42.csv"));
        QCOMPARE(ProposedExportName(at, ".lst"), QString("2024 03 09-07 05 42.lst"));
    }

    // The window proposes the name, writes through the dialog's answer, shows
    // no dialog while nothing is listed, and writes nothing when cancelled.
    void windowExportsThroughTheDialog() {
        browsertest::RecordingSink sink;
        browsertest::FakeDialogs dialogs;
        browsertest::ProgramFolder program;
        QTemporaryDir out;
        auto window = browsertest::StartedWindow(program);
        sink.messages.clear();  // the start's note on the listed folder
        window->ExportCsv();
        window->ExportPlaylist();
        QVERIFY(dialogs.asked.isEmpty());

        for (FileEntry& e : FixtureList()) window->model()->append(std::move(e));
        window->CheckBox28->setChecked(true);
        window->ExportCsv();  // cancelled
        QCOMPARE(dialogs.asked.size(), 1);
        // The dialog opens in the listed folder.
        QVERIFY2(dialogs.asked[0].startsWith("save " + WithSlash(window->dir->text()) +
                                             QDate::currentDate().toString("yyyy MM dd-")),
                 qPrintable(dialogs.asked[0]));
        QVERIFY(dialogs.asked[0].endsWith(".csv CSVファイル(*.csv)"));
        QVERIFY(QDir(out.path()).isEmpty());

        dialogs.save = out.filePath("list.csv");
        window->ExportCsv();
        QCOMPARE(browsertest::ReadBytes(dialogs.save), Expected("expanded.csv"));
        dialogs.save = out.filePath("list");  // used as typed: no extension is added
        window->ExportPlaylist();
        QVERIFY(dialogs.asked.last().endsWith(".lst LSTファイル(*.lst)"));
        QCOMPARE(browsertest::ReadBytes(dialogs.save), Expected("playlist.lst"));
        QVERIFY(sink.messages.isEmpty());

        // A file that cannot be written is said; nothing else is touched.
        dialogs.save = out.filePath("missing/list.csv");
        window->ExportCsv();
        QCOMPARE(sink.messages.size(), 1);
        QVERIFY(sink.messages[0].startsWith(dialogs.save + "に書き込めませんでした("));
    }

    // A path that holds a line end is named on one line, its line ends
    // escaped and its own backslashes doubled; any other path as it is.
    void namesOnOneLine_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain, backslash kept") << "/v/a\\b.mp3" << "/v/a\\b.mp3";
        QTest::newRow("line feed") << "/v/two\nlines.mp3" << "/v/two\\nlines.mp3";
        QTest::newRow("CR LF") << "/v/a\r\n.mp3" << "/v/a\\r\\n.mp3";
        QTest::newRow("backslash and line end") << "/v/a\\n\n.mp3" << "/v/a\\\\n\\n.mp3";
    }
    void namesOnOneLine() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(ShownOnOneLine(path), shown);
    }

    // A path that one line of the playlist cannot hold (a line end in it, or
    // bytes that are not UTF-8) is left out and named, each on one line of
    // the message; the others are written.
    void playlistLeavesOutWhatALineCannotHold() {
        browsertest::RecordingSink sink;
        browsertest::FakeDialogs dialogs;
        browsertest::ProgramFolder program;
        QTemporaryDir out;
        auto window = browsertest::StartedWindow(program);
        const QByteArray odd = QFile::encodeName(out.path()) + "/caf\xe9.mp3";
        browsertest::WriteText(out.filePath("two\nlines.mp3"), "x");
        browsertest::WriteText(out.filePath("plain.mp3"), "x");
        browsertest::CopyToNative(out.filePath("plain.mp3"), odd);
        window->DropPaths({QFile::encodeName(out.filePath("plain.mp3")), odd, QFile::encodeName(out.filePath("two\nlines.mp3"))});
        sink.messages.clear();
        dialogs.save = out.filePath("list.lst");
        window->ExportPlaylist();
        QCOMPARE(browsertest::ReadBytes(dialogs.save), Utf16Document({out.filePath("plain.mp3")}));
        QCOMPARE(sink.messages,
                 QStringList{"次のファイルは名前に改行かUTF-8でないバイトがあるので、プレイリストに書きませんでした\r\n" +
                             out.path() + "/caf\uFFFD.mp3\r\n" + out.filePath("two\\nlines.mp3")});
        ::unlink(odd.constData());
    }

    // kvxinfo --csv prints, in UTF-8, the rows of the browser's export of the
    // same files given to it: analysed files, several audio streams, a file
    // the library refuses and one that does not exist.
    void kvxinfoPrintsTheBrowsersRows() {
        browsertest::RecordingSink sink;
        browsertest::FakeDialogs dialogs;
        browsertest::ProgramFolder program;
        QTemporaryDir out;
        const QString samples = browsertest::SamplesFolder();
        browsertest::WriteText(out.filePath("readme.txt"), "notes\n");
        QFile::copy(samples + "avi_mpeg4_mp3_ac3_two_audio.avi", out.filePath("two \"audio\" [x y].avi"));
        const QStringList paths{out.filePath("two \"audio\" [x y].avi"), samples + "mp3_vbr_id3v2.mp3",
                                samples + "dvd_ntsc_169_ac3.vob", samples + "wav_pcm16_stereo.wav",
                                out.filePath("readme.txt"), out.filePath("missing.mp3")};
        QList<QByteArray> arguments;
        for (const QString& path : paths) arguments << QFile::encodeName(path);
        auto window = browsertest::StartedWindow(program);
        window->DropPaths(arguments);
        QCOMPARE(window->model()->fileCount(), 6);
        dialogs.save = out.filePath("list.csv");
        for (const bool expand : {false, true}) {
            window->CheckBox28->setChecked(expand);
            window->ExportCsv();
            const QStringList browser = Utf16Lines(browsertest::ReadBytes(dialogs.save));
            QStringList options{"--csv"};
            if (expand) options << "--expand";
            QCOMPARE(KvxinfoLines(options + paths), browser);
            QCOMPARE(browser.size(), expand ? 8 : 7);  // the AVI file's second audio stream
        }
    }
};

QTEST_MAIN(ExportsTest)
#include "exports_test.moc"
