// The window at work: folder scans with and without sub-folders, drops, the
// stop buttons during a scan and during the analysis, closing while busy,
// sorting with a selection, and a folder of ten thousand files.
#include <QTemporaryDir>
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <sys/stat.h>

#include "Unit1.h"
#include "Unit3.h"
#include "browser_support.h"
#include "filelist_model.h"

using namespace kelvara;

namespace {

// A folder tree of sample copies: two media files, a hidden one, a text
// file, and a sub-folder with one more.
void MakeTree(const QString& root) {
    const QString samples = browsertest::SamplesFolder();
    QDir().mkpath(root + "/sub");
    QFile::copy(samples + "ac3_51_448k.ac3", root + "/a.ac3");
    QFile::copy(samples + "mpeg1_system.mpg", root + "/b.MPG");
    QFile::copy(samples + "ac3_51_448k.ac3", root + "/.hidden.ac3");
    browsertest::WriteText(root + "/readme.txt", "notes\n");
    QFile::copy(samples + "dts_51.dts", root + "/sub/c.dts");
}

QStringList Names(const FileListModel* model) {
    QStringList names;
    for (const FileEntry& e : model->entries()) names << e.name();
    names.sort();
    return names;
}

int Analysed(const FileListModel* model) {
    int count = 0;
    for (const FileEntry& e : model->entries()) count += !e.cells[kFolderRow][kSizeColumn].isEmpty();
    return count;
}

}  // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<browsertest::RecordingSink> sink_;
    std::unique_ptr<browsertest::ProgramFolder> program_;

    std::unique_ptr<TForm1> Window(const QString& listed) {
        browsertest::WriteText(program_->file("kelvara.ini"), ("[dir1]\r\n" + listed + "\r\n").toUtf8());
        auto window = browsertest::StartedWindow(*program_);
        window->show();
        return window;
    }

private slots:
    void init() {
        sink_ = std::make_unique<browsertest::RecordingSink>();
        program_ = std::make_unique<browsertest::ProgramFolder>();
    }
    void cleanup() {
        program_.reset();
        sink_.reset();
    }

    void scanWithAndWithoutSubFolders() {
        QTemporaryDir dir;
        MakeTree(dir.path());
        auto window = Window(dir.path());
        window->ListFolder();
        QCOMPARE(Names(window->model()), (QStringList{"a.ac3", "b.MPG", "c.dts"}));
        QCOMPARE(Analysed(window->model()), 3);
        QCOMPARE(window->Label10->text(), QString("00003"));
        QVERIFY(window->statusPanels[0]->text().startsWith("総再生時間: 00:00:"));
        QVERIFY(!window->analysisWindow()->isVisible());
        window->CheckBox1->setChecked(false);
        window->ListFolder();
        QCOMPARE(Names(window->model()), (QStringList{"a.ac3", "b.MPG"}));
        // Scanned rows: the size in eleven places until analysed, icons by extension.
        window->ClearList();
        QCOMPARE(window->Label10->text(), QString("00000"));
        QCOMPARE(window->statusPanels[1]->text(), QString("総ファイルサイズ: "));
    }

    void dropsFilesAndFolders() {
        QTemporaryDir dir;
        MakeTree(dir.path());
        auto window = Window(dir.path());
        window->DropPaths({QFile::encodeName(dir.path() + "/readme.txt"), QFile::encodeName(dir.path() + "/sub")});
        QCOMPARE(window->model()->fileCount(), 2);
        QCOMPARE(window->model()->entry(0).cells[kFileRow][kStreamColumn], QString("解析不可(テキストファイル=0)"));
        QCOMPARE(sink_->messages.last(), "ファイル名が不正(" + dir.path() + "/sub)");
        QVERIFY(!window->model()->entry(1).analysed());
        // A dropped folder is appended to the list and analysed.
        window->DropPaths({QFile::encodeName(dir.path() + "/sub")});
        QCOMPARE(window->model()->fileCount(), 3);
        QCOMPARE(window->model()->entry(2).name(), QString("c.dts"));
        QVERIFY(!window->model()->entry(2).cells[kFolderRow][kSizeColumn].isEmpty());
        QCOMPARE(window->dir->text(), dir.path() + "/sub/");
        QCOMPARE(window->Label10->text(), QString("00003"));
    }

    // Names that are not UTF-8 have no UTF-16 form: the scan and a drop list
    // them, and they are reported as files that cannot be opened.
    void namesThatAreNotUtf8() {
        QTemporaryDir dir;
        const QByteArray odd = QFile::encodeName(dir.path()) + "/caf\xe9.ac3";
        browsertest::CopyToNative(browsertest::SamplesFolder() + "ac3_51_448k.ac3", odd);
        QFile::copy(browsertest::SamplesFolder() + "dts_51.dts", dir.path() + "/good.dts");
        auto window = Window(dir.path());
        auto check = [&](const FileEntry& e) {
            QCOMPARE(e.name(), QString("caf\uFFFD.ac3"));
            QCOMPARE(e.cells[kNoticeRow][kNameColumn], QString("ファイルオープンエラー"));
            QVERIFY(!e.analysed());
        };
        window->ListFolder();
        QCOMPARE(Names(window->model()), (QStringList{"caf\uFFFD.ac3", "good.dts"}));
        for (const FileEntry& e : window->model()->entries())
            if (e.name() != "good.dts") check(e);
        window->ClearList();
        QVERIFY(browsertest::Drop(window.get(), {browsertest::FileUrl(odd)}));
        QCOMPARE(window->model()->fileCount(), 1);
        check(window->model()->entry(0));
        QVERIFY(sink_->messages.isEmpty());
    }

    // Dropped paths that fail for root too: a FIFO is a file that cannot be
    // opened; a dangling link, a missing path and a folder are no file.
    void droppedPathsThatAreNoReadableFile() {
        QTemporaryDir dir;
        const QString fifo = dir.path() + "/pipe.mp3", dangling = dir.path() + "/gone.mp3",
                      missing = dir.path() + "/missing.mp3", folder = dir.path() + "/folder.mp3";
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        QVERIFY(QFile::link(dir.path() + "/nothing", dangling));
        QVERIFY(QDir().mkpath(folder));
        auto window = Window(dir.path());
        QVERIFY(browsertest::Drop(window.get(), {browsertest::FileUrl(fifo), browsertest::FileUrl(dangling),
                                                 browsertest::FileUrl(missing), browsertest::FileUrl(folder)}));
        QCOMPARE(window->model()->fileCount(), 4);
        const FileEntry& pipe = window->model()->entry(0);
        QCOMPARE(pipe.cells[kNoticeRow][kNameColumn], QString("ファイルオープンエラー"));
        QVERIFY(!pipe.analysed());
        QCOMPARE(sink_->messages, (QStringList{"ファイル名が不正(" + dangling + ")", "ファイル名が不正(" + missing + ")",
                                               "ファイル名が不正(" + folder + ")"}));
        QVERIFY(!window->model()->entry(1).cells[kFileRow][kInfoColumn].isEmpty());  // the link's own time
        QCOMPARE(window->model()->entry(2).cells[kFileRow][kInfoColumn], QString());   // no entry, no date
        QCOMPARE(window->Label10->text(), QString("00004"));
    }

    void stopDuringTheScan() {
        QTemporaryDir dir;
        for (int i = 0; i < 30; ++i) QFile::copy(browsertest::SamplesFolder() + "dts_51.dts", dir.path() + QString("/%1.dts").arg(i));
        auto window = Window(dir.path());
        bool stopped = false;
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (count == 5 && window->searchWindow()->isVisible() && !stopped) {
                stopped = true;
                window->searchWindow()->stopButton()->click();
            }
        });
        window->ListFolder();
        QVERIFY(stopped);
        QCOMPARE(window->model()->fileCount(), 5);  // the search stopped at once
        QCOMPARE(Analysed(window->model()), 5);     // and the files found were analysed
        QVERIFY(!window->CheckBox17->isChecked());  // the stop does not carry over
    }

    void stopDuringTheAnalysis() {
        QTemporaryDir dir;
        for (int i = 0; i < 30; ++i) QFile::copy(browsertest::SamplesFolder() + "dts_51.dts", dir.path() + QString("/%1.dts").arg(i));
        auto window = Window(dir.path());
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (count == 4 && window->analysisWindow()->isVisible()) window->analysisWindow()->stopButton()->click();
        });
        window->ListFolder();
        QCOMPARE(window->model()->fileCount(), 30);
        QCOMPARE(Analysed(window->model()), 3);  // the file at which the stop came stays unanalysed
        QVERIFY(window->Button1->isEnabled());
    }

    void closingWhileBusyStopsTheLoopFirst() {
        QTemporaryDir dir;
        for (int i = 0; i < 20; ++i) QFile::copy(browsertest::SamplesFolder() + "dts_51.dts", dir.path() + QString("/%1.dts").arg(i));
        auto window = Window(dir.path());
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (count == 3 && window->analysisWindow()->isVisible()) window->close();
        });
        window->ListFolder();
        QVERIFY(window->isVisible());       // the close waited for the loop
        QTRY_VERIFY(!window->isVisible());  // and came after it
        QVERIFY(Analysed(window->model()) < 20);
        QVERIFY(QFile::exists(program_->file("kelvara.ini")));
    }

    void sortingKeepsTheSelection() {
        QTemporaryDir dir;
        const QString samples = browsertest::SamplesFolder();
        QFile::copy(samples + "ac3_51_448k.ac3", dir.path() + "/b.ac3");
        QFile::copy(samples + "dts_51.dts", dir.path() + "/c.dts");
        QFile::copy(samples + "ac3_stereo_44100.ac3", dir.path() + "/a.ac3");
        auto window = Window(dir.path());
        window->ListFolder();
        QTableView* list = window->ListView1;
        auto select_file = [&](const QString& name) {
            for (int i = 0; i < window->model()->fileCount(); ++i)
                if (window->model()->entry(i).name() == name)
                    list->selectionModel()->select(window->model()->index(i * 3, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        select_file("c.dts");
        window->SortByColumn(2);  // by size, largest first
        QStringList order;
        for (const FileEntry& e : window->model()->entries()) order << e.name();
        QCOMPARE(order, (QStringList{"c.dts", "b.ac3", "a.ac3"}));
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(list->selectionModel()->selectedRows()[0].row(), 0);
        window->SortByColumn(0);
        order.clear();
        for (const FileEntry& e : window->model()->entries()) order << e.name();
        QCOMPARE(order, (QStringList{"a.ac3", "b.ac3", "c.dts"}));
        QCOMPARE(list->selectionModel()->selectedRows()[0].row(), 6);
        // Analysing the selected file again.
        window->model()->edit(2, [](FileEntry& e) { e.cells[kFileRow][kStreamColumn] = "x"; });
        window->AnalyzeSelected();
        QVERIFY(window->model()->entry(2).cells[kFolderRow][kStreamColumn].startsWith("DTS()"));
    }

    void tenThousandFilesStopWithinOneFile() {
        QTemporaryDir dir;
        for (int i = 0; i < 10000; ++i) {
            QFile file(dir.path() + QString("/%1.mp3").arg(i, 5, 10, QChar('0')));
            file.open(QIODevice::WriteOnly);
        }
        auto window = Window(dir.path());
        int clicked_at = -1;
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (count == 4000 && window->analysisWindow()->isVisible()) {
                clicked_at = count;
                window->analysisWindow()->stopButton()->click();
            }
        });
        window->ListFolder();
        QCOMPARE(window->model()->fileCount(), 10000);
        QCOMPARE(clicked_at, 4000);
        QCOMPARE(Analysed(window->model()), 3999);
    }
};

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
