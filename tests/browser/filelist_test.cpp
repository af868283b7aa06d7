// SPDX-License-Identifier: MIT
// The list's logic: one file's three rows from a real analysis, the notice,
// icons, play-time text, totals and sorting.
#include <QTemporaryDir>
#include <QtTest>
#include <random>
#include <sys/stat.h>

#include "analyze.h"
#include "binding.h"
#include "browser_support.h"
#include "filelist.h"
#include "loop_guard.h"

using namespace kelvara;

class FileListTest : public QObject {
    Q_OBJECT

private:
    // Bound once in initTestCase and released in cleanupTestCase; every AnalyzeEntry call in this
    // suite goes through its api, so a failed bind stops the suite at the QVERIFY there.
    kvx::desktop::Binding binding_;
    // The two values are 2u << 20 = 2,097,152 and 10u << 20 = 10,485,760. The same options reach
    // every analysis here, including the direct AnalyzeEntry call in noticesAndIcons.
    kvx::desktop::ReadOptions options_{2u << 20, 10u << 20};

    // Builds a dropped entry with a fixed date string, so the date cell in the expected lists is
    // known in advance. AnalyzeEntry fills that entry in place, and the entry is returned whatever
    // the result. The result is copied out only when the caller asks for it.
    FileEntry Analyze(const QString& folder, const QString& name, AnalysisResult* result = nullptr) {
        FileEntry e = DroppedEntry(folder, name, "2026/01/01 00:00:00");
        AnalysisResult r = AnalyzeEntry(binding_.api, options_, e);
        if (result) *result = r;
        return e;
    }

    // Flattens row by row, then cell by cell, so one QStringList comparison checks all three rows.
    // For the MPEG sample that is 12 cells: the first four are name, video text, size and date,
    // the next four are folder, audio text, play time and delay.
    static QStringList Cells(const FileEntry& e) {
        QStringList cells;
        for (const auto& row : e.cells)
            for (const QString& cell : row) cells << cell;
        return cells;
    }

private slots:
    // The UTF-16 copy lives in a local across SetPath, so the pointer from c_str() stays valid for
    // the whole call.
    void initTestCase() {
        binding_ = kvx::desktop::BindLibrary(browsertest::BinFolder().toStdString());
        QVERIFY(binding_.ok());
        std::u16string folder = browsertest::BinFolder().toStdU16String();
        binding_.api.SetPath(folder.c_str());
    }
    void cleanupTestCase() { kvx::desktop::Unbind(binding_); }

    // A real sample goes through the bound library, so these expectations pin the library's text
    // as well as the list's layout.
    void threeRowsOfRealSamples() {
        const QString samples = browsertest::SamplesFolder();
        AnalysisResult result;
        FileEntry mpeg = Analyze(samples, "mpeg2_ps_pal_mp2.mpg", &result);
        QCOMPARE(result, AnalysisResult::kDone);
        QCOMPARE(Cells(mpeg), (QStringList{
            "mpeg2_ps_pal_mp2.mpg", "[MPEG2] 352x288 4:3 VBR 25fps Progressive MP@ML", "608256", "2026/01/01 00:00:00",
            samples, "MPEG1-LayerII 48000Hz [CBR Single Channel(mono)] 128.00kbps [384bpf]", "00:00:10.345", "delay -10ms",
            "", "", "", "...fps"}));
        // The analysis replaces the file icon, while other_icon stays 0.
        QCOMPARE(mpeg.file_icon, 6);
        QCOMPARE(mpeg.other_icon, 0);
        QCOMPARE(mpeg.streams[0], QString("[352x288 4:3 VBR 25fps Progressive MP@ML]"));
        QCOMPARE(mpeg.streams[1], QString("[MPEG1-LayerII 48000Hz [CBR Single Channel(mono)] 128.00kbps [384bpf] ]"));
        // The end position equals the size cell, 608256, for this file.
        QCOMPARE(mpeg.streams[2], QString("608256"));  // the end position

        // For WAV the video cell stays empty and the audio text carries the container, so the
        // row's analysed() is false although the analysis ran.
        FileEntry wav = Analyze(samples, "wav_pcm16_stereo.wav");
        QCOMPARE(Cells(wav), (QStringList{
            "wav_pcm16_stereo.wav", "", "529278", "2026/01/01 00:00:00",
            samples, "[RIFF(WAVE)] [PCM] 44100Hz 2ch 1411.20kbps 16Bit [fmt:16Byte]", "00:00:03.000", "",
            "", "", "", "[fmt ][LIST(INFOTAG)][data]"}));
        QCOMPARE(wav.file_icon, kNoIcon);  // audio codes keep the icon they had
        QVERIFY(!wav.analysed());            // no video cell
    }

    // Each sample is copied under a wrong name. The notice in the notice row's name cell names the
    // old and the right extension, and a name with no extension gives an empty left side, as in
    // "[EXT ->.mpg]".
    void noticesAndIcons() {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        QFile::copy(browsertest::SamplesFolder() + "avi_mpeg4_xvid_mp3.avi", folder + "clip.mpg");
        QFile::copy(browsertest::SamplesFolder() + "mpeg1_system.mpg", folder + "noext");
        QFile::copy(browsertest::SamplesFolder() + "wma_wmav2.wma", folder + "song.wmv");
        FileEntry avi = Analyze(folder, "clip.mpg");
        QCOMPARE(avi.cells[kNoticeRow][kNameColumn], QString("[EXT .mpg->.avi]"));
        QCOMPARE(avi.file_icon, 7);
        FileEntry mpeg = Analyze(folder, "noext");
        QCOMPARE(mpeg.cells[kNoticeRow][kNameColumn], QString("[EXT ->.mpg]"));
        // An ASF file without video named .wmv: the .wma notice, and the
        // code no longer gives the WMV icon.
        FileEntry scanned = ScannedEntry(folder, "song.wmv", 1, QDateTime::currentDateTime());
        // Before any analysis, the icon comes from the .wmv name alone; the check after the
        // analysis shows the audio-only result leaves it unchanged.
        QCOMPARE(scanned.file_icon, 4);
        AnalyzeEntry(binding_.api, options_, scanned);
        QCOMPARE(scanned.cells[kNoticeRow][kNameColumn], QString("[EXT .wmv->.wma]"));
        QCOMPARE(scanned.file_icon, 4);
    }

    void filesThatCannotBeAnalysed() {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        AnalysisResult result;
        // A path that does not exist is reported as kNoSuchFile, not as an open failure.
        Analyze(folder, "missing.mpg", &result);
        QCOMPARE(result, AnalysisResult::kNoSuchFile);

        browsertest::WriteText(folder + "notes.mp3", "plain text\n");
        FileEntry text = Analyze(folder, "notes.mp3", &result);
        // A text file still gives a row: the reason goes into the file row's stream cell, and the
        // notice row's info cell stays empty.
        QCOMPARE(text.cells[kFileRow][kStreamColumn], QString("解析不可(テキストファイル=0)"));
        QCOMPARE(text.cells[kNoticeRow][kInfoColumn], QString());

        QFile::copy(browsertest::SamplesFolder() + "ac3_51_448k.ac3", folder + "locked.ac3");
        // An empty Permissions() removes every permission bit, owner's included.
        QFile::setPermissions(folder + "locked.ac3", QFileDevice::Permissions());
        if (::geteuid() != 0) {  // root reads anything
            FileEntry locked = Analyze(folder, "locked.ac3", &result);
            QCOMPARE(result, AnalysisResult::kOpenFailed);
            QCOMPARE(locked.cells[kNoticeRow][kNameColumn], QString("ファイルオープンエラー"));
            QVERIFY(!locked.analysed());
        }

        // A FIFO exists but is no file the library opens; root cannot read it either.
        QVERIFY(::mkfifo(QFile::encodeName(folder + "pipe.mp3").constData(), 0644) == 0);
        // Analyze returns on a FIFO with kOpenFailed, so no read blocks waiting for a writer.
        FileEntry pipe = Analyze(folder, "pipe.mp3", &result);
        QCOMPARE(result, AnalysisResult::kOpenFailed);
        QCOMPARE(pipe.cells[kNoticeRow][kNameColumn], QString("ファイルオープンエラー"));

        // A path longer than the record holds is refused, never cut.
        QString deep = folder;
        while (deep.size() < 270) deep += QString(40, 'd') + "/";
        // Each loop pass adds 41 characters, so the folder ends somewhere between 270 and about
        // 310 characters long. That is past the 256 that the message names.
        QDir().mkpath(deep);
        QFile::copy(browsertest::SamplesFolder() + "ac3_51_448k.ac3", deep + "x.ac3");
        FileEntry longpath = Analyze(deep, "x.ac3", &result);
        // The refusal is not a result code: the analysis counts as done and the reason shows in
        // the file row's stream cell.
        QCOMPARE(result, AnalysisResult::kDone);
        QVERIFY(longpath.cells[kFileRow][kStreamColumn].startsWith("ファイル名(フルパス)が長すます("));
        QVERIFY(longpath.cells[kFileRow][kStreamColumn].endsWith(") 256までです"));
    }

    // Loops inside loops: the controls are locked by the first and unlocked
    // by the last; a close waits for the last.
    void loopGuard() {
        // The two callbacks record each lock change and each close, so the order and count of
        // calls can be compared after the nested scopes end.
        LoopGuard guard;
        QList<bool> locks;
        int closes = 0;
        guard.lockChanged = [&](bool locked) { locks << locked; };
        guard.closeDue = [&] { ++closes; };
        QVERIFY(guard.mayChangeList());
        // With nothing held, RequestClose answers true and the close is not deferred.
        QVERIFY(guard.RequestClose());  // idle: at once
        {
            // The first Hold takes the guard from idle to busy, which fires lockChanged(true)
            // once.
            LoopGuard::Hold outer(guard);
            {
                LoopGuard::Hold inner(guard);
                QVERIFY(!guard.mayChangeList());
                // While any Hold is alive, a close request is refused and remembered; it fires
                // closeDue later instead.
                QVERIFY(!guard.RequestClose());
            }
            QCOMPARE(locks, QList<bool>{true});  // the inner loop unlocks nothing
            QVERIFY(guard.busy());
            QVERIFY(guard.closeRequested());
            QCOMPARE(closes, 0);
        }
        // Only the outermost Hold's end unlocks, and it runs the remembered close exactly once.
        QCOMPARE(locks, (QList<bool>{true, false}));
        QCOMPARE(closes, 1);
        QVERIFY(guard.mayChangeList());
    }

    void playTimeText_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00.000";
        QTest::newRow("hour") << 3725.5 << "01:02:05.500";
        // A negative time prints as zero, followed by the raw value with two decimals in
        // parentheses.
        QTest::newRow("negative") << -1.0 << "00:00:00.000(-1.00)";
        // The hour field grows past two digits instead of wrapping.
        QTest::newRow("a hundred hours") << 360000.0 << "100:00:00.000";
        // The milliseconds are truncated, not rounded: 1.9999 gives .999 rather than 00:00:02.000.
        QTest::newRow("cut") << 1.9999 << "00:00:01.999";
    }
    void playTimeText() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(PlayTimeText(seconds), text);
    }

    void datesNumbersAndIconsByExtension() {
        QCOMPARE(DateText(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 43))), QString("2024/03/09 07:05:42"));
        QCOMPARE(DateText(QDateTime()), QString());  // no time stamp (a path that does not exist)
        QCOMPARE(GroupedNumber(0), QString("0"));
        // Commas separate each group of three digits counted from the right.
        QCOMPARE(GroupedNumber(1234567), QString("1,234,567"));
        // The extension match ignores case: .VOB gives the same code as .vob would.
        QCOMPARE(ExtensionIcon("a.VOB"), 1);
        QCOMPARE(ExtensionIcon("a.rmvb"), 12);
        QCOMPARE(ExtensionIcon("a.3g2"), 14);
        QCOMPARE(ExtensionIcon("a.m2ts"), 17);
        // An extension with no icon gives 0 here, whereas AnalysedIcon gives kNoIcon for an
        // unknown code.
        QCOMPARE(ExtensionIcon("a.mp3"), 0);
        QCOMPARE(AnalysedIcon(27), 6);
        QCOMPARE(AnalysedIcon(19), 18);
        QCOMPARE(AnalysedIcon(118), 21);
        QCOMPARE(AnalysedIcon(106), kNoIcon);
    }

    void totals() {
        // Puts the play time in the folder row's size cell and the byte count in the file row's
        // size cell, the two cells ComputeTotals reads.
        auto file = [](const QString& time, const QString& size) {
            FileEntry e;
            e.cells[kFolderRow][kSizeColumn] = time;
            e.cells[kFileRow][kSizeColumn] = size;
            return e;
        };
        // 30.000 + 30.500 = 60.5 s, shown as 00:01:00 with the fraction dropped. "  1000" is read
        // despite its leading blanks, so 10 + 1000 = 1,010.
        Totals t = ComputeTotals({file("00:00:30.000", "10"), file("00:00:30.500", "  1000")});
        QCOMPARE(t.playtime, QString("総再生時間: 00:01:00"));
        QCOMPARE(t.size, QString("総ファイルサイズ: 1,010"));
        // Times: 100:00:00 + 01:59:59.999 + 00:00:01 + 0 = 102:00:00.999, shown as 102:00:00.
        // Sizes: 1 + 2 + 3 + 4 = 10. An entry with an empty time or an empty size counts in
        // neither total, so neither the 5 nor the ten minutes is added.
        t = ComputeTotals({file("100:00:00.000", "1"), file("01:59:59.999", "2"), file("00:00:01.000", "3"),
                           file("00:00:00.000(-1.00)", "4"), file("", "5"), file("00:10:00.000", "")});
        QCOMPARE(t.playtime, QString("総再生時間: 102:00:00"));
        QCOMPARE(t.size, QString("総ファイルサイズ: 10"));
        // An empty list still gives both labels, with zero values.
        t = ComputeTotals({});
        QCOMPARE(t.playtime, QString("総再生時間: 00:00:00"));
        QCOMPARE(t.size, QString("総ファイルサイズ: 0"));
    }

    // The fast sort gives exactly what the selection sort gives, ties included.
    void sortMatchesTheSelectionSort() {
        // The fixed seed makes the 40 rounds the same on every run.
        std::mt19937 rng(7);
        for (int round = 0; round < 40; ++round) {
            // Lists hold 1 to 60 entries, so the one-entry case is among the rounds.
            const int n = 1 + static_cast<int>(rng() % 60);
            std::vector<FileEntry> entries(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                FileEntry& e = entries[static_cast<size_t>(i)];
                // Names look like "b2.17": one of three letters, then one of four digits, then the
                // index after the dot. Stems tie often, while every full name stays distinct.
                e.cells[kFileRow][kNameColumn] = QString("%1%2.%3").arg(QChar(static_cast<char16_t>('a' + rng() % 3))).arg(rng() % 4).arg(i);
                // About one name in five is put in capitals, which checks that the stem comparison
                // ignores case.
                if (rng() % 5 == 0) e.cells[kFileRow][kNameColumn] = e.cells[kFileRow][kNameColumn].toUpper();
                // About one size in seven is empty. The reference below ranks an empty size as -1,
                // so it falls below every real size in the descending order.
                e.cells[kFileRow][kSizeColumn] = rng() % 7 == 0 ? QString() : QString::number(rng() % 5);
                // Dates differ only in one digit from 0 to 3, so most lists hold many equal dates.
                e.cells[kFileRow][kInfoColumn] = QString("2026/01/0%1 00:00:00").arg(rng() % 4);
                e.streams[2] = QString::number(i);  // identity
            }
            for (SortKey key : {SortKey::kName, SortKey::kSize, SortKey::kDate}) {
                std::vector<size_t> naive(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) naive[static_cast<size_t>(i)] = static_cast<size_t>(i);
                // The reference order sorts names ascending by their lower-cased stem before the
                // last dot. Sizes and dates sort descending, and dates compare as plain strings.
                auto better = [&](size_t a, size_t b) {
                    const FileEntry &x = entries[a], &y = entries[b];
                    if (key == SortKey::kName) {
                        auto stem = [](const FileEntry& e) {
                            QString name = e.name();
                            return name.left(name.lastIndexOf('.')).toLower();
                        };
                        return stem(x) < stem(y);
                    }
                    if (key == SortKey::kSize) {
                        auto size = [](const FileEntry& e) {
                            QString s = e.cells[kFileRow][kSizeColumn];
                            return s.isEmpty() ? -1LL : s.toLongLong();
                        };
                        return size(x) > size(y);
                    }
                    return x.cells[kFileRow][kInfoColumn] > y.cells[kFileRow][kInfoColumn];
                };
                // Only a strictly better entry replaces best, so the first of equal candidates
                // wins. The swap, though, can send an earlier tied entry behind a later one. The
                // tie order checked is this loop's own, not the input order.
                for (int p = 0; p + 1 < n; ++p) {
                    int best = p;
                    for (int q = p + 1; q < n; ++q)
                        if (better(naive[static_cast<size_t>(q)], naive[static_cast<size_t>(best)])) best = q;
                    std::swap(naive[static_cast<size_t>(p)], naive[static_cast<size_t>(best)]);
                }
                // The whole index vector is compared, so any difference in tie order fails the
                // case.
                QCOMPARE(SortOrder(entries, key), naive);
                // Sorting the sorted list again changes nothing.
                std::vector<FileEntry> sorted;
                for (size_t from : naive) sorted.push_back(entries[from]);
                // Sorting the already sorted copy must give the identity order 0, 1, 2, and so on.
                std::vector<size_t> again = SortOrder(sorted, key);
                for (size_t i = 0; i < again.size(); ++i) QCOMPARE(again[i], i);
            }
        }
    }

    void sortsAHundredThousandFiles() {
        // 7919 shares no factor with 1000, so (i * 7919) % 1000 takes every value from 0 to 999
        // exactly 100 times across the 100,000 entries.
        std::vector<FileEntry> entries(100000);
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i].cells[kFileRow][kSizeColumn] = QString::number((i * 7919) % 1000);
        std::vector<size_t> order = SortOrder(entries, SortKey::kSize);
        // Only the non-increasing order of sizes is checked here, not the order among ties.
        for (size_t i = 1; i < order.size(); ++i)
            QVERIFY(entries[order[i - 1]].cells[kFileRow][kSizeColumn].toInt() >=
                    entries[order[i]].cells[kFileRow][kSizeColumn].toInt());
    }
};

QTEST_MAIN(FileListTest)
#include "filelist_test.moc"
