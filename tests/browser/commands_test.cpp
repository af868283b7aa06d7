// SPDX-License-Identifier: MIT
// The other commands through the window: every item enabled, search, delete
// to the trash, players started with one argument, the associated
// application, the file manager over D-Bus, copy and move with the replace
// question, the window answering during long copies and deletes, the pickers
// (the real player picker's listing included), the report copy, the about
// box, the diagnostic keys, and list-changing commands refused while a loop
// runs.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <time.h>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "browser_support.h"
#include "fields_window.h"
#include "filelist_model.h"
#include "platform.h"
#include "rename_details.h"

using namespace kelvara;
using browsertest::Action;

namespace {

QList<int> SelectedFiles(TForm1* window) {
    QList<int> files;
    for (const QModelIndex& index : window->ListView1->selectionModel()->selectedRows())
        if (index.row() % 3 == kFileRow) files << index.row() / 3;
    std::sort(files.begin(), files.end());
    return files;
}

// Records the URLs the desktop is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() {
        QDesktopServices::setUrlHandler("file", this, "open");
    }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// A file manager on the session bus that records what it is asked to show.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

// A stand-in player: writes its argument count and arguments, one per line,
// to "argv" beside itself.
QString StandInPlayer(const QString& folder) {
    const QString path = folder + "/player";
    browsertest::WriteText(path,
                           "#!/bin/sh\n"
                           "out=\"$(dirname \"$0\")/argv\"\n"
                           "{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.part\"\n"
                           "mv \"$out.part\" \"$out\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<browsertest::RecordingSink> sink_;
    std::unique_ptr<browsertest::FakeDialogs> dialogs_;
    std::unique_ptr<browsertest::ProgramFolder> program_;
    std::unique_ptr<QTemporaryDir> dir_;
    QTemporaryDir data_home_;

    QString Folder() const { return dir_->path() + "/"; }

    // A started window listing `names` (files written in the test's folder).
    std::unique_ptr<TForm1> Window(const QStringList& names = {}) {
        for (const QString& name : names) browsertest::WriteText(Folder() + name, name.toUtf8());
        browsertest::WriteText(program_->file("kelvara.ini"), ("[dir1]\r\n" + Folder() + "\r\n").toUtf8());
        auto window = browsertest::StartedWindow(*program_);
        for (const QString& name : names)
            window->model()->append(ScannedEntry(Folder(), name, static_cast<uint64_t>(name.size()), QDateTime()));
        sink_->messages.clear();
        return window;
    }

private slots:
    void initTestCase() {
        // The trash of these tests.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_home_.path()));
    }
    void init() {
        sink_ = std::make_unique<browsertest::RecordingSink>();
        dialogs_ = std::make_unique<browsertest::FakeDialogs>();
        program_ = std::make_unique<browsertest::ProgramFolder>();
        dir_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        program_.reset();
        dialogs_.reset();
        sink_.reset();
        dir_.reset();
    }

    // No command is a stub: every menu item and button is enabled while the
    // window is idle; during a batch the first five main-menu items are not.
    void everyItemIsEnabled() {
        auto window = Window({"a.mp3", "b.mp3"});
        window->show();
        QList<QAction*> actions;
        for (QMenu* menu : window->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) actions << action;
        actions << window->menuBar()->actions();
        QCOMPARE(window->PopupMenu1->actions().size(), 18);
        QVERIFY(actions.size() > 25);
        for (QAction* action : actions) QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->window() == window.get()) QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        bool checked = false;
        connect(window.get(), &TForm1::fileProcessed, this, [&] {
            if (checked || !window->analysisWindow()->isVisible()) return;
            checked = true;
            const QList<QAction*> top = window->menuBar()->actions();
            for (int i = 0; i < 5; ++i) QVERIFY(!top[i]->isEnabled());
            QVERIFY(top[5]->isEnabled());  // バージョン情報(&V)
        });
        window->ListFolder();
        QVERIFY(checked);
    }

    // The search selects every file whose name holds the text, case
    // included, keeps what was selected, and says when nothing is.
    void searchByName() {
        auto window = Window({"a.mkv", "b.MKV", "mkv_c.avi", "d.avi"});
        browsertest::SelectRow(window.get(), 3 * 3);
        window->Edit1->setText("mkv");
        window->Button3->click();
        QCOMPARE(SelectedFiles(window.get()), (QList<int>{0, 2, 3}));
        window->ListView1->clearSelection();
        window->Edit1->setText("MKV");
        QTest::keyClick(window->Edit1, Qt::Key_Return);
        QCOMPARE(SelectedFiles(window.get()), (QList<int>{1}));
        QVERIFY(sink_->messages.isEmpty());
        window->ListView1->clearSelection();
        window->Edit1->setText("zzz");
        window->SearchList();
        QCOMPARE(sink_->messages, QStringList{"見つかりません"});
        window->Edit1->clear();
        window->SearchList();
        QCOMPARE(sink_->messages.size(), 1);
    }

    // The search brings the first file it selects into view.
    void searchScrollsToTheFirstMatch() {
        QStringList names;
        for (int i = 0; i < 300; ++i) names << QString("%1.mp3").arg(i, 3, 10, QChar('0'));
        auto window = Window(names);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->Edit1->setText("250");
        window->SearchList();
        QCOMPARE(SelectedFiles(window.get()), QList<int>{250});
        const QRect row = window->ListView1->visualRect(window->model()->index(250 * 3, 0));
        QVERIFY(window->ListView1->viewport()->rect().contains(row));
    }

    // Deleting through the window: the selected files, one question with
    // the count, and the count and totals brought up to date.
    void deleteThroughTheWindow() {
        auto window = Window({"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"});
        for (int file = 0; file < 5; ++file)
            window->model()->edit(file, [](FileEntry& e) { e.cells[kFolderRow][kSizeColumn] = "00:00:10.000"; });
        browsertest::SelectRow(window.get(), 1 * 3);
        browsertest::SelectRow(window.get(), 3 * 3);
        window->DeleteSelectedFiles();  // declined
        QCOMPARE(window->model()->fileCount(), 5);
        QCOMPARE(sink_->messages, QStringList{"2個のファイルをゴミ箱に移動しますか?"});
        sink_->answer = true;
        Action(window.get(), "ファイルの削除(ゴミ箱)")->trigger();
        QCOMPARE(window->model()->fileCount(), 3);
        QCOMPARE(window->Label10->text(), QString("00003"));
        QVERIFY(!QFile::exists(Folder() + "2.mp3") && !QFile::exists(Folder() + "4.mp3"));
        QCOMPARE(window->statusPanels[0]->text(), QString("総再生時間: 00:00:30"));
        QCOMPARE(window->statusPanels[1]->text(), QString("総ファイルサイズ: 15"));
        QVERIFY(!window->analysisWindow()->isVisible());
    }

    // A player gets exactly one argument, the first selected file's full
    // path, however odd its name; nothing else runs.
    void playersGetOneArgument() {
        const QString odd = "a\"; rm -rf x $(id).mp4";
        auto window = Window({odd, "b.mp4", "c.mp4"});
        QTemporaryDir cwd;
        QDir().mkpath(cwd.path() + "/x");
        const QString previous = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        const QString player = StandInPlayer(dir_->path());
        for (int file = 0; file < 3; ++file) browsertest::SelectRow(window.get(), file * 3);

        window->PlayWithPlayer(1);
        QCOMPARE(sink_->messages, QStringList{"プレイヤーが設定されていません"});
        window->Edit3->setText(player);
        window->playerActions[1]->trigger();
        QTRY_VERIFY(QFile::exists(Folder() + "argv"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "argv"), "1\n" + (Folder() + odd).toUtf8() + "\n");
        QFile::remove(Folder() + "argv");
        window->Edit2->setText(player);
        Action(window.get(), "再生（選択ファイルがあるフォルダを開く)")->trigger();
        QTRY_VERIFY(QFile::exists(Folder() + "argv"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "argv"), "1\n" + Folder().toUtf8() + "\n");
        QVERIFY(QFileInfo(cwd.path() + "/x").isDir());
        QDir::setCurrent(previous);

        // A name that is not UTF-8 reaches the player byte for byte.
        const QByteArray latin1 = QFile::encodeName(Folder()) + "caf\xe9.mp4";
        browsertest::CopyToNative(Folder() + "b.mp4", latin1);
        window->DropPaths({latin1});
        window->ListView1->clearSelection();
        browsertest::SelectRow(window.get(), 3 * 3);
        QFile::remove(Folder() + "argv");
        window->PlayWithPlayer(1);
        QTRY_VERIFY(QFile::exists(Folder() + "argv"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "argv"), "1\n" + latin1 + "\n");
        ::unlink(latin1.constData());

        // A folder row alone selects no file.
        window->ListView1->clearSelection();
        browsertest::SelectRow(window.get(), 1);
        sink_->messages.clear();
        window->PlayWithPlayer(0);
        window->OpenWithAssociatedApp();
        window->RevealSelectedFile();
        window->PlayWithSystemPlayer();
        QCOMPARE(sink_->messages, QStringList(4, "ファイル名のある行が選択されていません"));
    }

    void associatedApplication() {
        UrlRecorder desktop;
        auto window = Window({"a b.mp3"});
        browsertest::SelectRow(window.get(), 0);
        window->OpenWithAssociatedApp();
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(Folder() + "a b.mp3")});
    }

    // The file manager on the session bus is asked to show the file; when
    // none answers, the file's folder is opened.
    void revealInTheFileManager() {
        QProcess bus;
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) QSKIP("no dbus-daemon to run a session bus");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
        {
            QDBusConnection session = QDBusConnection::sessionBus();
            QVERIFY(session.isConnected());
            FileManager manager;
            QVERIFY(session.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
            QVERIFY(session.registerService("org.freedesktop.FileManager1"));
            UrlRecorder desktop;
            auto window = Window({"a \"b\" #1.mp3"});
            browsertest::SelectRow(window.get(), 0);
            window->RevealSelectedFile();
            QTRY_COMPARE(manager.shown, QStringList{QUrl::fromLocalFile(Folder() + "a \"b\" #1.mp3").toString(QUrl::FullyEncoded)});
            session.unregisterService("org.freedesktop.FileManager1");
            window->RevealSelectedFile();
            QTRY_COMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(Folder())});
            session.unregisterObject("/org/freedesktop/FileManager1");
        }
        bus.kill();
        bus.waitForFinished();
    }

    // Copy and move through the window: the folder picker opens at the
    // listed folder and its cancel is said; the selected files go, with the
    // replace question; a moved entry follows its file.
    void copyAndMoveThroughTheWindow() {
        QTemporaryDir target;
        auto window = Window({"a.mp3", "b.mp3", "c.mp3"});
        browsertest::SelectRow(window.get(), 0);
        browsertest::SelectRow(window.get(), 6);
        window->CopySelectedFiles();  // the picker cancelled
        window->MoveSelectedFiles();
        QCOMPARE(sink_->messages,
                 (QStringList{"コピー先が指定されなかったので中断します", "移動先が指定されなかったので中断します"}));
        dialogs_->folder = target.path();
        sink_->messages.clear();
        Action(window.get(), "ファイルのコピー")->trigger();
        QCOMPARE(dialogs_->asked.last(), "folder " + Folder());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.mp3", "c.mp3"}));
        QCOMPARE(window->model()->entry(0).folder(), Folder());
        QVERIFY(sink_->messages.isEmpty());
        sink_->answer = true;
        Action(window.get(), "ファイルの移動")->trigger();
        QCOMPARE(sink_->messages.size(), 2);  // a.mp3 and c.mp3 are there: replaced
        QCOMPARE(window->model()->entry(0).folder(), target.path() + "/");
        QCOMPARE(window->model()->entry(1).folder(), Folder());
        QCOMPARE(window->model()->entry(2).folder(), target.path() + "/");
        QCOMPARE(QDir(Folder()).entryList(QDir::Files), QStringList{"b.mp3"});
        QVERIFY(!window->analysisWindow()->isVisible());
    }

    // Copying and deleting two thousand files hand control back to the
    // window system: events (here a timer's) are handled at least every
    // tenth of a second of the program's work, the progress window names
    // the command, and a click on its stop button ends the command at once,
    // the rest of the files and their entries left as they were.  The gaps
    // are measured in the thread's processor time, so that a busy machine
    // does not count against the program.
    void theWindowAnswersDuringFileCommands() {
        constexpr int kFiles = 2000;
        QStringList names;
        for (int i = 0; i < kFiles; ++i) names << QString("%1.mp3").arg(i, 4, 10, QChar('0'));
        auto window = Window(names);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->ListView1->selectAll();
        QTemporaryDir target;
        dialogs_->folder = target.path();
        auto work_ms = [] {
            timespec now{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
        };
        double last = 0, longest = 0;
        QString title;
        bool stop = false, stopped = false;
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [&] {
            const double now = work_ms();
            longest = std::max(longest, now - last);
            last = now;
            if (!window->analysisWindow()->isVisible()) return;
            title = window->analysisWindow()->Label1->text();
            if (stop && !stopped) {
                stopped = true;
                QTest::mouseClick(window->analysisWindow()->stopButton(), Qt::LeftButton);
            }
        });
        last = work_ms();
        QElapsedTimer clock;
        clock.start();
        timer.start();
        window->CopySelectedFiles();
        timer.stop();
        qInfo("%d files copied in %lld ms; the longest gap between events %.0f ms of work", kFiles, clock.elapsed(),
              longest);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), kFiles);
        QVERIFY2(longest < 100, qPrintable(QString("events waited %1 ms").arg(longest)));
        QCOMPARE(title, QString("ファイルをコピー中"));

        sink_->answer = true;
        stop = true;
        timer.start();
        window->DeleteSelectedFiles();
        timer.stop();
        QVERIFY(stopped);
        QCOMPARE(title, QString("ゴミ箱に移動中"));
        const int left = window->model()->fileCount();
        QVERIFY2(left > 0 && left < kFiles, qPrintable(QString::number(left)));
        QCOMPARE(QDir(Folder()).entryList(QDir::Files).size(), left);
        QCOMPARE(window->Label10->text(), QString::asprintf("%05d", left));
        QCOMPARE(sink_->messages, QStringList{"2000個のファイルをゴミ箱に移動しますか?"});
        QVERIFY(!window->analysisWindow()->isVisible());
        QCOMPARE(window->analysisWindow()->Label1->text(), QString("全ファイル解析中"));
        QVERIFY(!window->CheckBox17->isChecked());
        QVERIFY(window->Button1->isEnabled());
    }

    void pickers() {
        auto window = Window();
        window->Button8->click();
        QCOMPARE(sink_->messages, QStringList{"フォルダーが指定されていません"});
        dialogs_->folder = "/media/videos";
        window->Button8->click();
        QCOMPARE(window->dir->text(), QString("/media/videos"));

        dialogs_->program = "/opt/players/bin/my.player";
        window->playerButtons[1]->click();
        QCOMPARE(window->Edit3->text(), dialogs_->program);
        QCOMPARE(window->playerActions[1]->text(), QString("プレイヤー2(my)"));
        dialogs_->program.clear();  // cancelled: the player is emptied
        window->playerButtons[1]->click();
        QCOMPARE(window->Edit3->text(), QString());
        QCOMPARE(window->playerActions[1]->text(), QString("プレイヤー2()"));
    }

    // The real player picker lists the folders and the files this user may
    // run, and nothing else; the file chosen is its answer.
    void thePlayerPickerListsFoldersAndPrograms() {
        dialogs_.reset();  // the real dialogs
        QDir().mkpath(Folder() + "bin");
        const QString player = StandInPlayer(dir_->path());
        browsertest::WriteText(Folder() + "notes.txt", "not a program");
        QStringList listed;
        int looks = 0;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            if (dialog->directory() != QDir(dir_->path())) {
                dialog->setDirectory(dir_->path());
                return;
            }
            // The folder is read in the background: look a few times.
            const auto* view = dialog->findChild<QListView*>("listView");
            QStringList names;
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                names << view->model()->index(row, 0, view->rootIndex()).data().toString();
            if (names.size() < 2 && ++looks < 40) return;
            listed = names;
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            edit->setText(player);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        driver.start(50);
        QCOMPARE(Dialogs().ProgramFileName(nullptr, QStringLiteral("プレイヤー(*)")), player);
        listed.sort();
        QCOMPARE(listed, (QStringList{"bin", "player"}));
    }

    // The real folder picker keeps itself open on a typed path that is no
    // folder, and says so.
    void folderPickerChecksATypedPath() {
        dialogs_.reset();  // the real dialogs
        const QString folder = dir_->path() + "/chosen";
        QDir().mkpath(folder);
        bool refused = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!refused) {
                edit->setText(dir_->path() + "/nothing");
                QTest::keyClick(edit, Qt::Key_Return);
                refused = dialog->isVisible();
                edit->setText(folder);
            }
            QTest::keyClick(edit, Qt::Key_Return);
        });
        driver.start(50);
        QCOMPARE(Dialogs().FolderName(nullptr, dir_->path()), folder);
        QVERIFY(refused);
        QCOMPARE(sink_->messages, QStringList{dir_->path() + "/nothing ディレクトリは存在しません"});
    }

    // The report copy: a fresh analysis of each selected file, the library's
    // full report and the about box's version line.
    void reportCopy() {
        auto window = Window();
        QFile::copy(browsertest::SamplesFolder() + "ac3_51_448k.ac3", Folder() + "a.ac3");
        window->DropPaths({QFile::encodeName(Folder() + "a.ac3")});
        window->model()->append(ScannedEntry(Folder(), "gone.mp3", 1, QDateTime()));
        QClipboard* clipboard = QGuiApplication::clipboard();
        window->CopyReport();
        QCOMPARE(clipboard->text(), QString("Kelvara 200601 Unicode /DLL 200601\r\n"));
        browsertest::SelectRow(window.get(), 0);
        browsertest::SelectRow(window.get(), 3);
        window->CopyReport();
        const QStringList parts = clipboard->text().split("\r\n");
        QCOMPARE(parts.mid(0, 5), (QStringList{"a.ac3", "AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps",
                                               " 168,448Byte 0:00:03.008(3.0080sec)", "", "gone.mp3"}));
        QVERIFY(clipboard->text().endsWith("\r\nKelvara 200601 Unicode /DLL 200601\r\n"));
        QVERIFY(parts.size() > 7);  // the library's report of a file it cannot open
    }

    // The fields window: the structured view of the selected file, made
    // afresh, as name and value rows.
    void fieldsWindow() {
        auto window = Window();
        QFile::copy(browsertest::SamplesFolder() + "ac3_51_448k.ac3", Folder() + "a.ac3");
        window->DropPaths({QFile::encodeName(Folder() + "a.ac3")});
        browsertest::SelectRow(window.get(), 0);
        window->ShowFields();
        QVERIFY(window->fieldsWindow() != nullptr && window->fieldsWindow()->isVisible());
        QTableWidget* table = window->fieldsWindow()->table();
        QMap<QString, QString> rows;
        for (int i = 0; i < table->rowCount(); ++i) rows[table->item(i, 0)->text()] = table->item(i, 1)->text();
        QCOMPARE(window->fieldsWindow()->windowTitle(), QString("a.ac3"));
        QCOMPARE(rows.value("container"), QString("ac3"));
        QCOMPARE(rows.value("streams[0].codec"), QString("ac3"));
        QCOMPARE(rows.value("streams[0].sample_rate_hz"), QString("48000"));
        QCOMPARE(rows.value("streams[0].channel_layout"), QString("5.1(side)"));
    }

    void aboutBox() {
        auto window = Window();
        TForm2* about = window->aboutBox();
        QCOMPARE(about->windowTitle(), QString("Kelvara ver."));
        QCOMPARE(about->Label1->text(), QString("Kelvara 200601 Unicode /DLL 200601"));
        QCOMPARE(about->Label2->text(), "ユーザー名:" + QString::fromStdString(kvx::desktop::UserName()));
        window->show();
        Action(window.get(), "バージョン情報(&V)")->trigger();
        QVERIFY(about->isVisible());
        QVERIFY(!about->isModal());
        about->close();
        QVERIFY(!about->isVisible());
        // Without a library the box stays empty.
        browsertest::ProgramFolder empty(QString{});
        TForm2 bare(empty.path());
        QCOMPARE(bare.Label1->text(), QString());
    }

    // The keys mean something only with the marker file "kvx": the
    // diagnostic mode shows the stream list and adds the CSV column; Ctrl+A
    // selects every row.
    void diagnosticKeys() {
        auto window = Window({"a.mp3", "b.mp3"});
        window->show();
        const auto all = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
        QTest::keyClick(window->ListView1, Qt::Key_ScrollLock, all);
        QVERIFY(!window->diagnosticMode());
        browsertest::WriteText(program_->file("kvx"), "");
        QTest::keyClick(window->Edit1, Qt::Key_ScrollLock, all);
        QVERIFY(window->diagnosticMode());
        QVERIFY(window->ListView2->isVisible());
        QTest::keyClick(window->ListView1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window->ListView1->selectionModel()->selectedRows().size(), 6);
        dialogs_->save = dir_->filePath("list.csv");
        window->ExportCsv();
        QVERIFY(browsertest::ReadBytes(dialogs_->save).contains(QByteArray("\"\0M\0P\0\063\0(\0L\0a\0c\0i\0n\0g\0)\0\"\0\r\0\n\0", 30)));
        QTest::keyClick(window->ListView1, Qt::Key_ScrollLock, all);
        QVERIFY(!window->diagnosticMode());
        QVERIFY(!window->ListView2->isVisible());
    }

    // In the diagnostic mode the stream list's rows stand beside the file
    // list's, scrolled or not, down to the last row.
    void theStreamListLinesUpWithTheFileList() {
        QStringList names;
        for (int i = 0; i < 60; ++i) names << QString("%1.mp3").arg(i);
        auto window = Window(names);
        browsertest::WriteText(program_->file("kvx"), "");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::keyClick(window->ListView1, Qt::Key_ScrollLock, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        QVERIFY(window->ListView2->isVisible());
        auto top = [&](QTableView* view, int row) {
            return view->viewport()->mapTo(window.get(), view->visualRect(view->model()->index(row, 0)).topLeft()).y();
        };
        auto line_up = [&](const QList<int>& rows) {
            for (int row : rows) {
                QCOMPARE(top(window->ListView2, row), top(window->ListView1, row));
                QCOMPARE(window->ListView2->rowHeight(row), window->ListView1->rowHeight(row));
            }
        };
        QCoreApplication::processEvents();
        line_up({0, 1, 2, 10});
        window->ListView1->scrollTo(window->model()->index(90, 0));
        line_up({90, 91});
        window->ListView1->scrollToBottom();
        QCoreApplication::processEvents();
        line_up({179, 178});
    }

    // While a batch runs, the commands that change the list do nothing.
    void listChangesAreRefusedDuringABatch() {
        auto window = Window();
        for (int i = 0; i < 6; ++i)
            QFile::copy(browsertest::SamplesFolder() + "mpeg1_system.mpg", Folder() + QString("%1.avi").arg(i));
        window->renameBoxes[kFrameSize]->setChecked(true);
        dialogs_->folder = dir_->path() + "/elsewhere";
        QDir().mkpath(dialogs_->folder);
        sink_->answer = true;
        bool tried = false;
        connect(window.get(), &TForm1::fileProcessed, this, [&](int count) {
            if (tried || count != 3 || !window->analysisWindow()->isVisible()) return;
            tried = true;
            window->ListView1->selectAll();
            window->DeleteSelectedFiles();
            window->MoveSelectedFiles();
            window->RenameWithDetails(true);
            window->TrimDetails(true);
            window->FixExtensions();
        });
        window->ListFolder();
        QVERIFY(tried);
        QCOMPARE(window->model()->fileCount(), 6);
        QCOMPARE(QDir(Folder()).entryList(QDir::Files).size(), 6);
        QVERIFY(sink_->messages.isEmpty());
        QVERIFY(dialogs_->asked.isEmpty());
        // Idle again: the extension fix renames them all.
        window->FixExtensions();
        QCOMPARE(window->model()->entry(0).name().right(4), QString(".mpg"));
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
