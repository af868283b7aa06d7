// SPDX-License-Identifier: MIT
// The window at work: folder scans with and without sub-folders, drops, names
// that are not UTF-8, the stop buttons, commands refused while a loop runs,
// closing while busy, sorting with a selection, events handled during a long
// batch, and ten thousand files.
#include <QTemporaryDir>
#include <QtTest>

#include <QAction>
#include <QHeaderView>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <sys/stat.h>
#include <time.h>

#include "Unit1.h"
#include "Unit3.h"
#include "browser_support.h"
#include "filelist_model.h"

using namespace kelvara;
using browsertest::Action;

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

// `count` copies of samples of different sizes, named 00.x, 01.x, ...
void MakeFiles(const QString& folder, int count) {
    const char* const samples[] = {"ac3_51_448k.ac3", "dts_51.dts", "ac3_stereo_44100.ac3", "mpeg1_system.mpg"};
    for (int i = 0; i < count; ++i) {
        const QString sample = samples[i % 4];
        QFile::copy(browsertest::SamplesFolder() + sample,
                    folder + QString("/%1.").arg(i, 2, 10, QChar('0')) + QFileInfo(sample).suffix());
    }
}

QList<QUrl> Urls(const QString& folder) {
    QList<QUrl> urls;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) urls << browsertest::FileUrl(folder + "/" + name);
    return urls;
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

    // While a batch runs, a drop is refused and so are both clear commands:
    // the list stays as the loop found it, and every file is analysed.
    void aDropOrClearDuringABatchIsRefused() {
        QTemporaryDir dir, other;
        MakeFiles(dir.path(), 8);
        MakeFiles(other.path(), 3);
        auto window = Window(dir.path());
        bool tried = false;
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (count != 2 || !window->analysisWindow()->isVisible() || tried) return;
            tried = true;
            QVERIFY(!browsertest::Drop(window.get(), {browsertest::FileUrl(other.path())}));
            window->DropPaths({QFile::encodeName(other.path())});
            Action(window.get(), "クリア")->trigger();
            Action(window.get(), "リストのクリア")->trigger();
            QCOMPARE(window->model()->fileCount(), 8);
        });
        window->ListFolder();
        QVERIFY(tried);
        QCOMPARE(window->model()->fileCount(), 8);
        QCOMPARE(Analysed(window->model()), 8);
        QVERIFY(Action(window.get(), "全ファイル解析(&A)")->isEnabled());
        // Idle again: the drop is taken.
        QVERIFY(browsertest::Drop(window.get(), {browsertest::FileUrl(other.path())}));
        QCOMPARE(window->model()->fileCount(), 11);
    }

    // A click on a column header during a batch does not reorder the files
    // under it.
    void sortingDuringABatchIsRefused() {
        QTemporaryDir dir;
        MakeFiles(dir.path(), 8);
        auto window = Window(dir.path());
        QStringList before;
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (count != 3 || !window->analysisWindow()->isVisible() || !before.isEmpty()) return;
            for (const FileEntry& e : window->model()->entries()) before << e.name();
            QHeaderView* header = window->ListView1->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
            window->SortByColumn(0);
        });
        window->ListFolder();
        QStringList after;
        for (const FileEntry& e : window->model()->entries()) after << e.name();
        QCOMPARE(after, before);
        QCOMPARE(Analysed(window->model()), 8);
        window->SortByColumn(2);  // idle: sorted
        QVERIFY(window->model()->entry(0).name().endsWith(".mpg"));
    }

    // The stop button stops the loop; only the loop, when it has ended,
    // gives the controls back.
    void theStopButtonLeavesTheControlsToTheLoop() {
        QTemporaryDir dir;
        MakeFiles(dir.path(), 8);
        auto window = Window(dir.path());
        bool locked_after_stop = false;
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (count != 2 || !window->analysisWindow()->isVisible()) return;
            window->analysisWindow()->stopButton()->click();
            locked_after_stop = !window->Button1->isEnabled() && !Action(window.get(), "全ファイル解析(&A)")->isEnabled();
        });
        window->ListFolder();
        QVERIFY(locked_after_stop);
        QVERIFY(window->Button1->isEnabled());
        QVERIFY(Action(window.get(), "全ファイル解析(&A)")->isEnabled());
    }

    // Dropped files are analysed with the progress window and its stop button.
    void droppedFilesShowProgressAndStop() {
        QTemporaryDir dir;
        MakeFiles(dir.path(), 10);
        auto window = Window(dir.path());
        bool shown = false;
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (count != 3) return;
            shown = window->analysisWindow()->isVisible();
            window->analysisWindow()->stopButton()->click();
        });
        QVERIFY(browsertest::Drop(window.get(), Urls(dir.path())));
        QVERIFY(shown);
        QCOMPARE(window->model()->fileCount(), 3);  // the rest were not taken
        QCOMPARE(Analysed(window->model()), 3);
        QCOMPARE(window->Label10->text(), QString("00003"));
        QVERIFY(!window->analysisWindow()->isVisible());
        QVERIFY(!window->CheckBox17->isChecked());
    }

    // Closing while dropped files are analysed stops the loop first; the
    // window closes after it, and the settings are written then.
    void closingDuringADropLoop() {
        QTemporaryDir dir;
        MakeFiles(dir.path(), 20);
        auto window = Window(dir.path());
        const QByteArray stored = browsertest::ReadBytes(program_->file("kelvara.ini"));
        bool waited = false;
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (count != 3) return;
            window->close();
            waited = window->isVisible() && browsertest::ReadBytes(program_->file("kelvara.ini")) == stored;
        });
        QVERIFY(browsertest::Drop(window.get(), Urls(dir.path())));
        QVERIFY(waited);
        QCOMPARE(Analysed(window->model()), 3);
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(browsertest::ReadBytes(program_->file("kelvara.ini")).startsWith("[player]\r\n"));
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

    // The client area below the menu bar opens at 947 x 440 and holds every
    // control: no tab page is squeezed, the tab bar shows its seven tabs
    // without scrolling, and a stored size below the layout's former minimum
    // width (1031) is restored.
    void theDefaultSizeHoldsEveryControl() {
        QTemporaryDir dir;
        auto window = Window(dir.path());
        QCoreApplication::processEvents();
        const int menu = window->menuBar()->height();
        QCOMPARE(window->size(), QSize(947, 440 + menu));
        QTabWidget* tabs = window->PageControl1;
        QTabBar* bar = tabs->tabBar();
        QCOMPARE(tabs->tabText(bar->count() - 1), QString("オプション"));
        QVERIFY(bar->tabRect(bar->count() - 1).right() < bar->width());
        QVERIFY(bar->sizeHint().width() <= bar->width());
        QWidget* panel = window->findChild<QWidget*>("Panel1");
        for (int i = 0; i < tabs->count(); ++i) {
            const QSize need = tabs->widget(i)->minimumSizeHint(), have = tabs->currentWidget()->size();
            QVERIFY2(need.width() <= have.width() && need.height() <= have.height(), qPrintable(tabs->tabText(i)));
        }
        for (QWidget* control : std::initializer_list<QWidget*>{window->CheckBox1, window->Button1, window->Button8,
                                                                 window->Label10, window->dir, tabs}) {
            const QRect at(control->mapTo(panel, QPoint(0, 0)), control->size());
            QVERIFY2(panel->rect().contains(at), qPrintable(control->objectName()));
            if (control != window->dir)
                QVERIFY2(control->width() >= control->minimumSizeHint().width() &&
                             control->height() >= control->minimumSizeHint().height(),
                         qPrintable(control->objectName()));
        }
        window->close();
        const QByteArray written = browsertest::ReadBytes(program_->file("kelvara.ini"));
        QVERIFY(written.contains("[Width v0.84]\r\n947\r\n"));
        QVERIFY(written.contains("[Height v0.85]\r\n440\r\n"));

        browsertest::WriteText(program_->file("kelvara.ini"),
                               "[Width v0.84]\r\n960\r\n220\r\n400\r\n90\r\n190\r\n[Height v0.85]\r\n420\r\n");
        auto again = browsertest::StartedWindow(*program_);
        again->show();
        QCoreApplication::processEvents();
        QCOMPARE(again->size(), QSize(960, 420 + again->menuBar()->height()));
    }

    // A long listing hands control back to the window system often: events
    // (here a timer's) are handled at least every tenth of a second of the
    // program's work through the scan and the batch, and a click on the stop
    // button that arrives as an event stops the batch at the file whose turn
    // it was.  The gaps are measured in the thread's processor time, so that
    // a busy machine does not count against the program.
    void theWindowAnswersDuringALongBatch() {
        QTemporaryDir dir;
        const char* const samples[] = {"ac3_51_448k.ac3", "dts_51.dts", "mp3_vbr_id3v2.mp3", "flv_h264_aac.flv",
                                       "mkv_flac.mkv", "m4a_aac.m4a", "avi_h264_mp3vbr.avi", "ogg_vorbis.ogg"};
        constexpr int kFiles = 1600;
        for (int i = 0; i < kFiles; ++i) {
            const QString sample = samples[i % 8];
            QVERIFY(QFile::link(browsertest::SamplesFolder() + sample,
                                dir.path() + QString("/%1.").arg(i, 4, 10, QChar('0')) + QFileInfo(sample).suffix()));
        }
        auto window = Window(dir.path());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto work_ms = [] {
            timespec now{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
        };
        double last = 0, longest = 0;
        int ticks = 0;
        auto tick = [&] {
            const double now = work_ms();
            longest = std::max(longest, now - last);
            last = now;
            ++ticks;
        };
        bool stop_at_first_files = false;
        int analysed_at_click = -1;
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [&] {
            tick();
            if (stop_at_first_files && analysed_at_click < 0 && window->analysisWindow()->isVisible() &&
                Analysed(window->model()) > 0) {
                analysed_at_click = Analysed(window->model());
                QTest::mouseClick(window->analysisWindow()->stopButton(), Qt::LeftButton);
            }
        });

        // The whole listing.
        QElapsedTimer clock;
        clock.start();
        last = work_ms();
        timer.start();
        window->ListFolder();
        tick();
        timer.stop();
        qInfo("%d files listed and analysed in %lld ms; %d timer events, the longest gap %.0f ms of work",
              window->model()->fileCount(), clock.elapsed(), ticks, longest);
        QCOMPARE(Analysed(window->model()), kFiles);
        QVERIFY2(longest < 100, qPrintable(QString("events waited %1 ms").arg(longest)));

        // Listing again, stopped by a click once the first files are analysed.
        stop_at_first_files = true;
        timer.start();
        window->ListFolder();
        timer.stop();
        QCOMPARE(window->model()->fileCount(), kFiles);
        QVERIFY(analysed_at_click > 0 && analysed_at_click < kFiles);
        QCOMPARE(Analysed(window->model()), analysed_at_click);
        QVERIFY(!window->analysisWindow()->isVisible());
        QVERIFY(window->Button1->isEnabled());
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
