// SPDX-License-Identifier: MIT
// The viewer's window: start-up checks, its own settings file, dropped and
// given files with their blocks, the extension fix, copy, Esc and dragging.
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "platform.h"
#include "viewer_support.h"

using namespace veru;
using browsertest::FileUrl;
using browsertest::ProgramFolder;
using browsertest::SamplesFolder;

namespace {

// Each drop's text ends with this line exactly once, after the last block. It is compared with \n
// line ends, as the editor's plain text gives them.
const QString kVersionLine = "Kelvara mini 200601 Unicode / DLL 200601\n";

// What kvxinfo prints for the files: each one's name in brackets and its
// full report, as the viewer's blocks read once their lines are split.
QString KvxinfoBlocks(const QStringList& paths) { return browsertest::KvxinfoOutput(paths); }

// Turns a path into the local 8-bit bytes from QFile::encodeName. Start, files() and ShowReports
// work in this form, so the comparisons use it too.
QByteArray Native(const QString& path) { return QFile::encodeName(path); }

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowAsDesigned() {
        browsertest::RecordingSink sink;
        ProgramFolder program;
        auto window = viewertest::StartedViewer(program);
        QVERIFY(window->started());
        QCOMPARE(window->windowTitle(), QString("Kelvara mini 200601 Unicode"));
        // The menu bar holds exactly one entry.
        QCOMPARE(window->menuBar()->actions().size(), 1);
        QCOMPARE(window->copyAction->text(), QString("コピー(&C)"));
        QVERIFY(window->Memo1->isReadOnly());
        QCOMPARE(window->Panel1->height(), 110);
        QCOMPARE(window->mpeg2Group->title(), QString("MPEG2"));
        QCOMPARE(window->optionGroup->title(), QString("オプション"));
        struct Box {
            const char* name;
            const char* caption;
        };
        // Each of the eight buttons is looked up by object name. Only RadioButton1 starts checked;
        // ext_check and all the others start unchecked.
        for (const Box& box : {Box{"RadioButton1", "DELAY xxms"}, Box{"RadioButton2", "DELAY xx.xxms"},
                               Box{"CheckBox1", "PTS"}, Box{"CheckBox2", "Sample"},
                               Box{"metaseek", "WavPack Metaシーク"}, Box{"CheckBox4", "FLVで再生時間算出を強制する"},
                               Box{"CheckBox3", "詳細情報のテキスト選択を可能にする"},
                               Box{"ext_check", "拡張子修正を有効にする"}}) {
            auto* button = window->findChild<QAbstractButton*>(box.name);
            QVERIFY2(button != nullptr, box.name);
            QCOMPARE(button->text(), QString::fromUtf8(box.caption));
            QCOMPARE(button->isChecked(), std::strcmp(box.name, "RadioButton1") == 0);
        }
        // Clicking one radio button unchecks the other, in both directions, so the two are
        // exclusive.
        window->RadioButton2->click();
        QVERIFY(!window->RadioButton1->isChecked());
        window->RadioButton1->click();
        QVERIFY(!window->RadioButton2->isChecked());
        // Both labels are hidden, yet Label3 already holds the program folder right after start.
        for (const char* name : {"Label2", "Label3"}) QVERIFY(window->findChild<QLabel*>(name)->isHidden());
        QCOMPARE(window->Label3->text(), "EXEPath= " + program.path());
        QVERIFY(window->findChild<QWidget*>("Memo1") != nullptr);
        QVERIFY(window->findChild<QWidget*>("StatusBar1") != nullptr);
        // A start that succeeds shows no message.
        QVERIFY(sink.messages.isEmpty());
    }

    void startFailuresLeaveTheSettings_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("message");
        // Each row gives the program folder a library that fails one start check; an empty library
        // means the folder has none. The message column is the single message expected.
        QTest::newRow("no library") << QString() << "libkvx.soがありません";
        QTest::newRow("missing entry point") << browsertest::StandIn("libstandin_nogetinfo.so")
                                             << "GetInfo関数のアドレス失敗";
        QTest::newRow("version 69999") << browsertest::StandIn("libstandin_old.so")
                                       << "旧バージョン(06xxxx)には対応していません";
    }
    void startFailuresLeaveTheSettings() {
        QFETCH(QString, library);
        QFETCH(QString, message);
        browsertest::RecordingSink sink;
        ProgramFolder program(library);
        {
            // The window lives in its own scope, so both close and destruction have happened
            // before the checks. After a failed start neither of them writes kelvara_veru.ini.
            TForm1 window(program.path());
            QVERIFY(!window.Start({}));
            window.close();
        }
        QCOMPARE(sink.messages, QStringList{message});
        QVERIFY(!QFile::exists(program.file("kelvara_veru.ini")));
    }

    // A library that is not a Unicode build: start goes on after its
    // message, the first report run ends the program (its settings written).
    void ansiLibraryEndsTheFirstRun() {
        browsertest::RecordingSink sink;
        ProgramFolder program(browsertest::StandIn("libstandin_ansi.so"));
        auto window = viewertest::StartedViewer(program);
        QVERIFY(window->started());
        QCOMPARE(sink.messages, QStringList{"Ansi版はつかえません"});
        window->show();
        // Dropping onto the shown window starts the first report run. Its message is worded
        // differently from the start message ("つかえません" vs "使えません"), and both are recorded in
        // order.
        QVERIFY(browsertest::Drop(window.get(), {FileUrl(SamplesFolder() + "ac3_51_448k.ac3")}));
        QCOMPARE(sink.messages, (QStringList{"Ansi版はつかえません", "Ansi版は使えません"}));
        // The run ends the program: the window is hidden and the report stays empty, yet the
        // settings file is written as on a normal close.
        QVERIFY(window->ended());
        QVERIFY(!window->isVisible());
        QVERIFY(window->Memo1->toPlainText().isEmpty());
        QVERIFY(QFile::exists(program.file("kelvara_veru.ini")));
    }

    // Without its own settings file the window opens 580 x 375 in the middle
    // of the screen; without the browser's, the read sizes stay 0 and the
    // status bar says so.  Closing writes the file.
    void defaultsAndTheFileWrittenAtClose() {
        browsertest::RecordingSink sink;
        ProgramFolder program;
        auto window = viewertest::StartedViewer(program);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(window->size(), QSize(580, 375));
        // Centred with integer halves: 580 / 2 = 290 and 375 / 2 = 187, taken off the middle of
        // the primary screen.
        QCOMPARE(window->pos(), QPoint(screen.width() / 2 - 290, screen.height() / 2 - 187));
        QCOMPARE(window->statusPanel->text(), QString("kelvara.iniが見つかりませんので、読み込みサイズは初期値になります"));
        QCOMPARE(window->readSizes().mpeg_bytes, 0u);
        QCOMPARE(window->readSizes().asf_bytes, 0u);
        QCOMPARE(window->CurrentOptions().read.mpeg_read_bytes, 0u);
        QCOMPARE(window->CurrentOptions().read.asf_read_bytes, 0u);
        // Start does not write the file; only close does.
        QVERIFY(!QFile::exists(program.file("kelvara_veru.ini")));
        window->show();
        // Position, size and the checked box are written as the strings "40", "30", "600", "410"
        // and "1", all in the single group "setting".
        window->move(30, 40);
        window->resize(600, 410);
        window->ext_check->setChecked(true);
        window->close();
        QSettings ini(program.file("kelvara_veru.ini"), QSettings::IniFormat);
        QCOMPARE(ini.childGroups(), QStringList{"setting"});
        QCOMPARE(ini.value("setting/Top").toString(), QString("40"));
        QCOMPARE(ini.value("setting/Left").toString(), QString("30"));
        QCOMPARE(ini.value("setting/Width").toString(), QString("600"));
        QCOMPARE(ini.value("setting/Height").toString(), QString("410"));
        QCOMPARE(ini.value("setting/ext_check").toString(), QString("1"));
        QVERIFY(sink.messages.isEmpty());
    }

    // Stored values apply in order: a missing position centres the stored
    // size.  A per-user file is taken before the shared one, which is left.
    void storedSettingsAndThePerUserFile() {
        browsertest::RecordingSink sink;
        ProgramFolder program;
        const QString user = QString::fromStdString(kvx::desktop::UserName());
        // The shared file holds only Width=300. The per-user file below must win over it.
        const QByteArray shared = "[setting]\r\nWidth=300\r\n";
        browsertest::WriteText(program.file("kelvara_veru.ini"), shared);
        // The per-user file's name adds the user name. Top is not a number and Left is absent, so
        // no stored position applies.
        browsertest::WriteText(program.file("kelvara_veru_" + user + ".ini"),
                               "[setting]\nWidth=640\nHeight=401\next_check=1\nTop=x\n");
        browsertest::WriteText(program.file("kelvara.ini"), "[ReadMaxSize]\r\n4\r\n[WMVReadMaxSize]\r\n12\r\n");
        auto window = viewertest::StartedViewer(program);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // 640 comes from the per-user file, not the shared one's 300. With no usable position the
        // stored size is centred: 640 / 2 = 320 and 401 / 2 = 200.
        QCOMPARE(window->size(), QSize(640, 401));
        QCOMPARE(window->pos(), QPoint(screen.width() / 2 - 320, screen.height() / 2 - 200));
        QVERIFY(window->ext_check->isChecked());
        // With the browser's kelvara.ini present the status bar is empty, and its 4 and 12 become
        // MiB read sizes.
        QVERIFY(window->statusPanel->text().isEmpty());
        QCOMPARE(window->CurrentOptions().read.mpeg_read_bytes, 4u << 20);
        QCOMPARE(window->CurrentOptions().read.asf_read_bytes, 12u << 20);
        window->close();
        // Close leaves the shared file byte for byte as it was and writes to the per-user file
        // instead.
        QCOMPARE(browsertest::ReadBytes(program.file("kelvara_veru.ini")), shared);
        QSettings ini(program.file("kelvara_veru_" + user + ".ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("setting/Width").toInt(), 640);
    }

    // Three dropped files: three blocks, each the file's name in brackets
    // and its full report, then the one caption and version line.  The next
    // drop replaces them; the library's folder is the program's.
    void droppedFilesGiveOneBlockEach() {
        browsertest::RecordingSink sink;
        ProgramFolder program;
        auto window = viewertest::StartedViewer(program);
        const QStringList files = {SamplesFolder() + "ac3_51_448k.ac3", SamplesFolder() + "mp4_h264_aac.mp4",
                                   SamplesFolder() + "mpeg2_ps_pal_mp2.mpg"};
        QVERIFY(browsertest::Drop(window.get(), {FileUrl(files[0]), FileUrl(files[1]), FileUrl(files[2])}));
        QCOMPARE(window->files().size(), 3);
        const QString text = window->Memo1->toPlainText();
        // The report holds the three blocks in drop order, then one version line, as the repeated
        // caption count below confirms.
        QCOMPARE(text, KvxinfoBlocks(files) + kVersionLine);
        QVERIFY(text.startsWith("[ac3_51_448k.ac3]\n"));
        QCOMPARE(text.count("Kelvara mini"), 1);
        // After a run Label2 shows the folder the library was taken from, which is the program
        // folder.
        QCOMPARE(window->Label2->text(), "SetPath= " + program.path());
        QCOMPARE(window->Label3->text(), "EXEPath= " + program.path());

        // A second drop replaces both the file list and the text; nothing is appended.
        QVERIFY(browsertest::Drop(window.get(), {FileUrl(files[1])}));
        QCOMPARE(window->files(), QList<QByteArray>{Native(files[1])});
        QCOMPARE(window->Memo1->toPlainText(), KvxinfoBlocks({files[1]}) + kVersionLine);
        QVERIFY(sink.messages.isEmpty());
    }

    void filesOfTheCommandLine() {
        browsertest::RecordingSink sink;
        ProgramFolder program;
        const QStringList files = {SamplesFolder() + "flac_stereo.flac", SamplesFolder() + "ogg_vorbis.ogg"};
        // Command-line files are reported during Start itself, with no drop, and the program does
        // not end afterwards.
        auto window = viewertest::StartedViewer(program, {Native(files[0]), Native(files[1])});
        QVERIFY(window->started() && !window->ended());
        QCOMPARE(window->Memo1->toPlainText(), KvxinfoBlocks(files) + kVersionLine);
    }

    // A folder, a missing file and a name that is not UTF-8 are files that
    // cannot be opened; a path too long for the record is refused whole.
    void filesThatCannotBeOpened() {
        browsertest::RecordingSink sink;
        ProgramFolder program;
        QTemporaryDir dir;
        QDir().mkdir(dir.filePath("folder.avi"));
        // Byte 0xE9 on its own is not valid UTF-8. CopyToNative writes the sample under these raw
        // bytes.
        const QByteArray latin1 = Native(dir.path()) + "/caf\xe9.ac3";
        browsertest::CopyToNative(SamplesFolder() + "ac3_51_448k.ac3", latin1);
        auto window = viewertest::StartedViewer(program);
        QVERIFY(browsertest::Drop(window.get(), {FileUrl(dir.filePath("folder.avi")), FileUrl(dir.filePath("gone.mpg")),
                                                 FileUrl(latin1)}));
        // files() keeps the raw bytes, not a decoded name.
        QCOMPARE(window->files().last(), latin1);
        // The block of a file that cannot be opened shows its name twice in brackets, then the
        // open error and three line ends.
        auto open_error = [](const QString& name) { return "[" + name + "]\n[" + name + "]\nファイルオープンエラー\n\n\n"; };
        // The invalid byte is shown as U+FFFD in the block's name.
        QCOMPARE(window->Memo1->toPlainText(),
                 open_error("folder.avi") + open_error("gone.mpg") + open_error("caf\uFFFD.ac3") + kVersionLine);

        // Two 120-character folder names push the path past 240 characters. The block still starts
        // with the bracketed name but holds neither a report nor the open error.
        const QString deep = dir.filePath(QString(120, 'a') + "/" + QString(120, 'b'));
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(QFile::copy(SamplesFolder() + "ac3_51_448k.ac3", deep + "/long.ac3"));
        window->ShowReports({Native(deep + "/long.ac3")});
        const QString text = window->Memo1->toPlainText();
        QVERIFY(text.startsWith("[long.ac3]\n"));
        QVERIFY2(!text.contains("AC3") && !text.contains("ファイルオープンエラー"), qPrintable(text));
        ::unlink(latin1.constData());  // a name the temporary folder's removal cannot spell
    }

    // The extension fix: a notice with the option on asks; Yes renames and
    // adds the new name; a name already taken leaves both files as they were.
    void extensionFix_data() {
        // One row per case: the sample, the name it is copied under, the option, the answer, and
        // whether x.avi already exists. The last three columns are the expected messages and the
        // new name.
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ext_check");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("target_exists");
        QTest::addColumn<QString>("question");  // "" when none is asked; the file's path goes first
        QTest::addColumn<QString>("renamed");   // "" when nothing is renamed
        QTest::addColumn<QString>("refusal");   // said when a rename asked for is refused
        const QString avi = "avi_mpeg4_xvid_mp3.avi", mov = "mov_h264_ac3.mov";
        // The question follows the file's path and names the old and new extensions, here .mpg and
        // .avi.
        const QString ask = "\r\n拡張子が違います\r\n修正しますか？\r\n[EXT .mpg->.avi]";
        // A QuickTime file named .mp4 raises no question.
        QTest::newRow("QuickTime named .mp4") << mov << "x.mp4" << true << true << false << "" << "" << "";
        QTest::newRow("AVI named .mpg, Yes") << avi << "x.mpg" << true << true << false << ask << "x.avi" << "";
        QTest::newRow("AVI named .mpg, No") << avi << "x.mpg" << true << false << false << ask << "" << "";
        QTest::newRow("option off") << avi << "x.mpg" << false << true << false << "" << "" << "";
        // Yes is given, but x.avi already exists, so the refusal follows the question with the
        // system's "File exists" text.
        QTest::newRow("x.avi exists") << avi << "x.mpg" << true << true << true << ask << ""
                                      << "のリネームに失敗しました\r\nFile exists";
        // With no extension the old part is empty ("[EXT ->.avi]"), and the rename adds .avi.
        QTest::newRow("no extension") << avi << "x" << true << true << false
                                      << "\r\n拡張子が違います\r\n修正しますか？\r\n[EXT ->.avi]" << "x.avi" << "";
    }
    void extensionFix() {
        QFETCH(QString, sample);
        QFETCH(QString, name);
        QFETCH(bool, ext_check);
        QFETCH(bool, yes);
        QFETCH(bool, target_exists);
        QFETCH(QString, question);
        QFETCH(QString, renamed);
        QFETCH(QString, refusal);
        viewertest::AnsweringSink sink;
        sink.yes = yes;
        ProgramFolder program;
        QTemporaryDir dir;
        QVERIFY(QFile::copy(SamplesFolder() + sample, dir.filePath(name)));
        const QByteArray other = "another file";
        if (target_exists) browsertest::WriteText(dir.filePath("x.avi"), other);
        auto window = viewertest::StartedViewer(program);
        // The option is set after start, so the row's value is the one in force when the file is
        // dropped.
        window->ext_check->setChecked(ext_check);
        QVERIFY(browsertest::Drop(window.get(), {FileUrl(dir.filePath(name))}));
        QStringList said;
        // The question comes first and the refusal second, each one after the file's full path.
        if (!question.isEmpty()) said << dir.filePath(name) + question;
        if (!refusal.isEmpty()) said << dir.filePath(name) + refusal;
        QCOMPARE(sink.messages, said);
        // section('\n', 1) drops the first line, the sample's bracketed name, because the block
        // here carries the name the copy was given.
        const QString report = KvxinfoBlocks({SamplesFolder() + sample}).section('\n', 1);
        const QString text = window->Memo1->toPlainText();
        if (renamed.isEmpty()) {
            // Without a rename the block has one bracketed name, the file keeps the sample's
            // bytes, and x.avi is either untouched or still absent.
            QCOMPARE(text, "[" + name + "]\n" + report + kVersionLine);
            QCOMPARE(browsertest::ReadBytes(dir.filePath(name)), browsertest::ReadBytes(SamplesFolder() + sample));
            if (target_exists) QCOMPARE(browsertest::ReadBytes(dir.filePath("x.avi")), other);
            else QVERIFY(!QFile::exists(dir.filePath("x.avi")));
        } else {
            // After a rename the block shows the old name and then the new one, each in brackets.
            // The old file is gone and the new one holds the sample's bytes.
            QCOMPARE(text, "[" + name + "]\n[" + renamed + "]\n" + report + kVersionLine);
            QVERIFY(!QFile::exists(dir.filePath(name)));
            QCOMPARE(browsertest::ReadBytes(dir.filePath(renamed)), browsertest::ReadBytes(SamplesFolder() + sample));
        }
    }

    // With several files dropped, each question names its own file.
    void eachQuestionNamesItsFile() {
        viewertest::AnsweringSink sink;
        ProgramFolder program;
        QTemporaryDir dir;
        for (const char* name : {"x.mpg", "y.mpg"})
            QVERIFY(QFile::copy(SamplesFolder() + "avi_mpeg4_xvid_mp3.avi", dir.filePath(name)));
        auto window = viewertest::StartedViewer(program);
        window->ext_check->setChecked(true);
        QVERIFY(browsertest::Drop(window.get(), {FileUrl(dir.filePath("x.mpg")), FileUrl(dir.filePath("y.mpg"))}));
        const QString ask = "\r\n拡張子が違います\r\n修正しますか？\r\n[EXT .mpg->.avi]";
        // Both questions are asked, in drop order, each with its own path.
        QCOMPARE(sink.messages, (QStringList{dir.filePath("x.mpg") + ask, dir.filePath("y.mpg") + ask}));
    }

    // In a folder the user may not write, Yes renames nothing and loses
    // nothing (root writes anywhere: skipped there).
    void extensionFixInAFolderThatTakesNoRename() {
        if (::geteuid() == 0) QSKIP("root may rename in any folder");
        viewertest::AnsweringSink sink;
        sink.yes = true;
        ProgramFolder program;
        QTemporaryDir dir;
        QVERIFY(QFile::copy(SamplesFolder() + "avi_mpeg4_xvid_mp3.avi", dir.filePath("x.mpg")));
        // Read and search only: the file stays readable, but no entry in the folder can be
        // renamed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        auto window = viewertest::StartedViewer(program);
        window->ext_check->setChecked(true);
        window->ShowReports({Native(dir.filePath("x.mpg"))});
        // Permissions are restored straight after the run, before any check that could return
        // early, so that QTemporaryDir can still remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Two messages: the question, then the refusal with "Permission denied".
        QCOMPARE(sink.messages.size(), 2);
        QCOMPARE(sink.messages[1], dir.filePath("x.mpg") + "のリネームに失敗しました\r\nPermission denied");
        QVERIFY(QFile::exists(dir.filePath("x.mpg")));
        QVERIFY(!window->Memo1->toPlainText().contains("[x.avi]"));
    }

    void copyPutsTheWholeReportOnTheClipboard() {
        browsertest::RecordingSink sink;
        ProgramFolder program;
        auto window = viewertest::StartedViewer(program, {Native(SamplesFolder() + "dts_51.dts")});
        // The clipboard is cleared first so that the comparison cannot pass on text left from
        // before.
        QGuiApplication::clipboard()->clear();
        // No text is selected, yet the whole report reaches the clipboard.
        window->copyAction->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), window->Memo1->toPlainText());
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("[dts_51.dts]\n"));
    }

    // Esc closes the program while the window itself has the keyboard, not
    // while a control has it.
    void escapeClosesFromTheWindowOnly() {
        browsertest::RecordingSink sink;
        ProgramFolder program;
        auto window = viewertest::StartedViewer(program);
        window->show();
        // Waiting for activation makes sure the key events reach the widgets.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->CheckBox3->setFocus();
        // Esc sent to the checkbox leaves the window open.
        QTest::keyClick(window->CheckBox3, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        window->setFocus();
        // Esc sent to the window closes it, and that close writes the settings file.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QVERIFY(QFile::exists(program.file("kelvara_veru.ini")));
    }

    // The left button on the report drags the window unless text selection
    // is on: a drag then selects no text.
    void reportTextIsSelectableOnlyWhenAllowed() {
        browsertest::RecordingSink sink;
        ProgramFolder program;
        auto window = viewertest::StartedViewer(program, {Native(SamplesFolder() + "ac3_51_448k.ac3")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QWidget* viewport = window->Memo1->viewport();
        // Puts the cursor at the start, presses at (5, 5), moves and releases at (120, 40), and
        // reports whether any text ended up selected.
        auto drag = [&] {
            window->Memo1->moveCursor(QTextCursor::Start);
            QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseMove(viewport, QPoint(120, 40));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(120, 40));
            return window->Memo1->textCursor().hasSelection();
        };
        // With CheckBox3 off the drag selects nothing; once it is checked, the same drag selects
        // text.
        QVERIFY(!drag());
        window->CheckBox3->setChecked(true);
        QVERIFY(drag());
    }
};

// A full GUI application, because these tests show windows and use the clipboard.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
