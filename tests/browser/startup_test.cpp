// SPDX-License-Identifier: MIT
// Start-up: binding the library and its checks, the codec table, a second
// instance, the command line; a failed start leaves the settings file alone.
#include <QLockFile>
#include <cerrno>
#include <cstring>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <QLabel>
#include <QSpinBox>

#include "Unit1.h"
#include "Unit3.h"
#include "browser_support.h"
#include "filelist_model.h"
#include "single_instance.h"
#include "translations.h"

using namespace kelvara;

// Each private slot is one test case, and Qt Test runs them in declaration order; the slot ending
// in _data supplies the rows for the slot of the same name without that suffix.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the library to put in the program folder (an empty string puts none), whether
    // the codec table is copied in, and the one message the failed start must show; an empty
    // message stands for the codec-table message, which is built later from the folder path.
    void failuresShowTheirMessageAndLeaveTheSettings_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("with_table");
        QTest::addColumn<QString>("message");
        QTest::newRow("no library") << QString() << true << "libkvx.soがありません";
        QTest::newRow("missing entry point") << browsertest::StandIn("libstandin_nogetinfo.so") << true
                                             << "GetInfo関数のアドレス失敗";
        QTest::newRow("not Unicode") << browsertest::StandIn("libstandin_ansi.so") << true << "Ansi版は使えません";
        // This row and versionSeventyThousandIsAccepted pin the boundary: 69999 is refused and
        // 70000 is taken.
        QTest::newRow("version 69999") << browsertest::StandIn("libstandin_old.so") << true
                                       << "旧バージョン(06xxxx)のlibkvx.soには対応していません";
        // The real library gets past every library check, so only the missing codec table stops
        // the start.
        QTest::newRow("no codec table") << browsertest::ProgramFolder::RealLibrary() << false << "";
    }
    void failuresShowTheirMessageAndLeaveTheSettings() {
        QFETCH(QString, library);
        QFETCH(bool, with_table);
        QFETCH(QString, message);
        browsertest::RecordingSink sink;
        browsertest::ProgramFolder program(library, with_table);
        // The settings are compared byte for byte after the window is gone, so any rewrite, even
        // an identical-looking one with other line ends, fails the test.
        const QByteArray settings = "[csvmulti]\r\nON\r\n";
        browsertest::WriteText(program.file("kelvara.ini"), settings);
        {
            TForm1 window(program.path());
            QVERIFY(!window.Start({}));
            QVERIFY(!window.started());
            // The folder path is joined straight to the file name, and a CRLF separates the two
            // sentences.
            if (message.isEmpty()) message = program.path() + "kvx-codec.iniが見つかりません\r\nKelvaraを終了します";
            // Exactly one message is allowed: a second dialog after the first failure would fail
            // here.
            QCOMPARE(sink.messages, QStringList{message});
            window.close();
        }
        QCOMPARE(browsertest::ReadBytes(program.file("kelvara.ini")), settings);
    }

    void versionSeventyThousandIsAccepted() {
        browsertest::RecordingSink sink;
        browsertest::ProgramFolder program(browsertest::StandIn("libstandin_70000.so"));
        TForm1 window(program.path());
        QVERIFY(window.Start({}));
    }

    void noSettingsFileTakesTheDefaultFolder() {
        browsertest::RecordingSink sink;
        browsertest::ProgramFolder program;
        auto window = browsertest::StartedWindow(program);
        QVERIFY(window->started());
        // The only message is the notice that a default folder was chosen, because there is no
        // settings file to read.
        QCOMPARE(sink.messages.size(), 1);
        QVERIFY(sink.messages[0].startsWith("初期設定として、リスト表示するフォルダを"));
        QCOMPARE(window->UpDown1->value(), 2);
        QCOMPARE(window->UpDown2->value(), 10);
        QCOMPARE(window->Label7->text(), QString("例)-xxms"));
        QCOMPARE(window->windowTitle(), QString("Kelvara"));
        window->close();
        // Unlike a failed start, a started window creates the settings file when it closes.
        QVERIFY(QFile::exists(program.file("kelvara.ini")));  // written at exit
    }

    // The window shows first; the files given are then listed and analysed
    // like dropped files, in the given order, unfiltered, with the progress
    // window.
    void commandLine() {
        browsertest::RecordingSink sink;
        browsertest::ProgramFolder program;
        browsertest::WriteText(program.file("kelvara.ini"), "[csvmulti]\r\nOFF\r\n");
        const QString samples = browsertest::SamplesFolder();
        auto window = browsertest::StartedWindow(
            program, {QFile::encodeName(samples + "dts_51.dts"), QFile::encodeName(samples + "ffprobe.tsv")});
        // Nothing is listed yet: the command-line files are taken only once the window is shown.
        QCOMPARE(window->model()->fileCount(), 0);
        bool progress_shown = false;
        // The flag is overwritten for each processed file, so it ends up reflecting the last one.
        connect(window.get(), &TForm1::fileProcessed, this,
                [&] { progress_shown = window->isVisible() && window->analysisWindow()->isVisible(); });
        window->show();
        // QTRY_COMPARE runs the event loop until the count matches or Qt Test's default timeout
        // expires.
        QTRY_COMPARE(window->model()->fileCount(), 2);
        QVERIFY(progress_shown);
        QCOMPARE(window->model()->entry(0).name(), QString("dts_51.dts"));
        QVERIFY(window->model()->entry(0).cells[kFolderRow][kStreamColumn].startsWith("DTS()"));
        QCOMPARE(window->model()->entry(1).cells[kFileRow][kStreamColumn], QString("解析不可(テキストファイル=0)"));
        // The count is shown zero-padded to five digits, so 2 appears as "00002".
        QCOMPARE(window->Label10->text(), QString("00002"));
        QVERIFY(!window->analysisWindow()->isVisible());
        // A name that is not UTF-8 is listed as a file that cannot be opened.
        QTemporaryDir odd;
        const QByteArray name = QFile::encodeName(odd.path()) + "/\x82\xa0.dts";
        browsertest::CopyToNative(samples + "dts_51.dts", name);
        auto third = browsertest::StartedWindow(program, {name});
        QTRY_COMPARE(third->model()->fileCount(), 1);
        QCOMPARE(third->model()->entry(0).cells[kNoticeRow][kNameColumn], QString("ファイルオープンエラー"));
        // The unreadable name produces no dialog; the failure shows only in the notice cell of its
        // row.
        QVERIFY(sink.messages.isEmpty());
        // One folder argument lists nothing.
        QTemporaryDir folder;
        auto other = browsertest::StartedWindow(program, {QFile::encodeName(folder.path())});
        // The message arrives after the window is shown, hence the polling comparison.
        QTRY_COMPARE(sink.messages, QStringList{"ショートカットへのフォルダのドロップはできません"});
        QCOMPARE(other->model()->fileCount(), 0);
    }

    void oneInstanceAtATime() {
        QTemporaryDir dir;
        const QString lock = dir.path() + "/Kelvara.lock";
        // The first guard holds the lock for the whole test; the child process is pointed at the
        // same path through the environment.
        kvx::desktop::SingleInstance first(lock);
        QVERIFY(first.acquired());
        // The real program, started a second time, says so and ends.
        const QString log = dir.path() + "/messages.txt";
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELVARA_LOCK_PATH", lock);
        env.insert("KELVARA_MESSAGE_LOG", log);
        // With the offscreen platform, the child process needs no display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(env);
        second.start(browsertest::BinFolder() + "kelvara", {});
        QVERIFY(second.waitForFinished(20000));
        // A refused second start ends normally, with exit code 0, after logging its message.
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(browsertest::ReadBytes(log)), QString("すでにプログラムは起動しています。\n"));
        QVERIFY(first.acquired());
        QLockFile probe(lock);
        // tryLock(0) returns at once; its failure shows the lock survived the second process's
        // attempt.
        QVERIFY(!probe.tryLock(0));  // the first still holds it
    }

    // A lock file that cannot be made (its folder is a plain file, which
    // fails for root too) is reported on standard error, and the program
    // starts without the guard: here it goes on to the library check.
    void aLockFileThatCannotBeMadeIsNoSecondInstance() {
        QTemporaryDir dir;
        // Because "plain" is an empty file, the lock path below it has a parent that is not a
        // folder, so creating it fails with ENOTDIR whatever the permissions.
        browsertest::WriteText(dir.path() + "/plain", "");
        const QString lock = dir.path() + "/plain/Kelvara.lock";
        const QString log = dir.path() + "/messages.txt";
        browsertest::ProgramFolder program(browsertest::StandIn("libstandin_ansi.so"));
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELVARA_LOCK_PATH", lock);
        env.insert("KELVARA_MESSAGE_LOG", log);
        env.insert("KELVARA_PROGRAM_DIR", program.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        run.setProcessEnvironment(env);
        run.start(browsertest::BinFolder() + "kelvara", {});
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(browsertest::ReadBytes(log)), QString("Ansi版は使えません\n"));
        const QString error = QString::fromUtf8(run.readAllStandardError());
        // The expected line is the lock path, ": ", and the C library's text for ENOTDIR; on
        // failure, the whole of standard error is printed.
        QVERIFY2(error.contains(lock + ": " + QString::fromUtf8(std::strerror(ENOTDIR))), qPrintable(error));
    }

    // Qt's own texts (dialog buttons, the file dialogs) speak the user's
    // language: the programs load Qt's translations for the locale.
    void qtSpeaksTheUsersLanguage() {
        // With no translator installed, translate returns the source text.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
        QTranslator* japanese = kvx::desktop::LoadQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan));
        QVERIFY(japanese != nullptr);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("キャンセル"));
        QVERIFY(QCoreApplication::translate("QFileDialog", "Save As") != QString("Save As"));
        // The test deletes the returned translator after removing it, so Japanese texts do not
        // leak into later tests.
        QCoreApplication::removeTranslator(japanese);
        delete japanese;
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs every private slot; the
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
