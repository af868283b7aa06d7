// SPDX-License-Identifier: MIT
// The settings file: its exact layout, reading rules, the listed folder's
// check, and the round trip through the main window.
#include <QTemporaryDir>
#include <QtTest>

#include "Unit1.h"
#include "browser_support.h"
#include "filelist_model.h"
#include "settings_file.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvara;

namespace {

const QByteArray kDefaults =
    "[player]\r\n*\r\n[player2]\r\n*\r\n[player3]\r\n*\r\n[rename]\r\n0\r\n[csvselect]\r\n1023\r\n"
    "[dir1]\r\n/videos/\r\n[delay]\r\n3\r\nGOKAN=1\r\nPTS=0\r\nSAMPLING=0\r\n"
    "[Width v0.84]\r\n947\r\n220\r\n400\r\n90\r\n190\r\n[Height v0.85]\r\n440\r\n[ReadMaxSize]\r\n2\r\n"
    "[WMVReadMaxSize]\r\n10\r\n[csvmulti]\r\nOFF\r\n[option]\r\n2\r\nMETASEEK=0\r\nFLVFORCEDPLAYTIME=0\r\n"
    "[location]\r\n0\r\n0\r\n";

// Writes the settings file as a user who may write the file but not create
// anything in its folder.  Root may write anywhere, so as root the writing
// runs in a child process that has become "nobody"; true when it succeeded.
bool WriteInReadOnlyFolder(const QString& folder, const QString& path, const OptionState& s) {
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        const bool ok = WriteSettings(path, s, false).isEmpty();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        return ok;
    }
    constexpr uid_t kNobody = 65534;
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        ::_exit(WriteSettings(path, s, false).isEmpty() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Write(const QByteArray& text) {
        const QString path = dir_.path() + "/kelvara.ini";
        browsertest::WriteText(path, text);
        return path;
    }

private slots:
    void writesTheExactLayout() {
        OptionState s;
        s.listed_folder = "/videos/";
        QCOMPARE(SettingsText(s), kDefaults);
        s.players[1] = "/usr/bin/mpv";
        s.rename[12] = s.rename[0] = true;
        s.csv[0] = false;
        s.delay_item = 1;
        s.delay_pts = s.delay_samples = s.csv_multi = s.metaseek = s.flv_force = true;
        s.window_left = -8;
        s.window_top = 30;
        const QByteArray text = SettingsText(s);
        for (const char* piece : {"[player2]\r\n/usr/bin/mpv\r\n", "[rename]\r\n4097\r\n", "[csvselect]\r\n1022\r\n",
                                  "GOKAN=0\r\nPTS=1\r\nSAMPLING=1\r\n", "[csvmulti]\r\nON\r\n",
                                  "METASEEK=1\r\nFLVFORCEDPLAYTIME=1\r\n", "[location]\r\n-8\r\n30\r\n"})
            QVERIFY2(text.contains(piece), piece);
        // Read back, the same state.
        OptionState back;
        ReadOutcome outcome = ReadSettings(Write(text), back, "/home/");
        QVERIFY(outcome.exists);
        QCOMPARE(SettingsText(back).replace("[dir1]\r\n/\r\n", "[dir1]\r\n/videos/\r\n"), text);
    }

    void readingRules() {
        OptionState s;
        ReadOutcome out = ReadSettings(Write("[rename]\r\n8191\r\n[csvselect]\r\n0\r\n[option]\r\n1\r\nMETASEEK=1\r\n"
                                             "[delay]\r\n0\r\n[ReadMaxSize]\r\n500\r\n[WMVReadMaxSize]\r\n1\r\n"),
                                       s, "/home/");
        for (bool on : s.rename) QVERIFY(on);
        for (bool on : s.csv) QVERIFY(!on);  // the three hidden boxes too
        QVERIFY(s.metaseek);
        QCOMPARE(s.mpeg_read_mb, 100);  // kept within the arrows' bounds
        QCOMPARE(s.wmv_read_mb, 10);
        QCOMPARE(s.delay_item, 0);
        // A count of 0 is followed directly by the next header.
        OptionState t;
        ReadSettings(Write("[delay]\r\n0\r\n[csvmulti]\r\nON\r\n[rename]\r\n0\r\n[csvselect]\r\n1023\r\n"), t, "/home/");
        QVERIFY(t.csv_multi);
        for (bool on : t.rename) QVERIFY(!on);
        for (bool on : t.csv) QVERIFY(on);
        // Sections in any order; a missing one keeps its default.
        OptionState u;
        ReadSettings(Write("[Height v0.85]\r\n500\r\n[player]\r\n/opt/p.bin\r\n"), u, "/home/");
        QCOMPARE(u.window_height, 500);
        QCOMPARE(u.window_width, 947);
        QCOMPARE(u.players[0], QString("/opt/p.bin"));
        QCOMPARE(PlayerCaption(0, u.players[0]), QString("プレイヤー1(p)"));
    }

    void aNumberThatDoesNotConvertStopsTheReading() {
        OptionState s;
        ReadOutcome out = ReadSettings(Write("[csvmulti]\r\nON\r\n[Height v0.85]\r\nabc\r\n[rename]\r\n8191\r\n"), s, "/home/");
        QCOMPARE(out.messages, QStringList{"'abc' is not a valid integer value"});
        QVERIFY(s.csv_multi);
        QVERIFY(!s.rename[0]);
    }

    // A folder where no temporary file can be made, the file itself writable:
    // the file is rewritten in place.
    void aReadOnlyFolderRewritesTheFileInPlace() {
        QTemporaryDir folder;
        const QString path = folder.path() + "/kelvara.ini";
        browsertest::WriteText(path, "[csvmulti]\r\nON\r\n");
        OptionState s;
        s.listed_folder = "/videos/";
        QVERIFY(WriteInReadOnlyFolder(folder.path(), path, s));
        QCOMPARE(browsertest::ReadBytes(path), kDefaults);
    }

    void listedFolder() {
        QTemporaryDir tree;
        const QString existing = tree.path() + "/a";
        QDir().mkpath(existing);
        FolderCheck same = CheckListedFolder(existing + "/", "/home/", true);
        QCOMPARE(same.folder, existing + "/");
        QCOMPARE(same.message, QString());
        FolderCheck climbed = CheckListedFolder(existing + "/b/c", "/home/", true);
        QCOMPARE(climbed.folder, existing);
        QCOMPARE(climbed.message, QString("\"リスト表示するフォルダ\"が削除されているので、上位フォルダに変更しました"));
        QCOMPARE(CheckListedFolder("/no/such/place", "/home/", true).folder, QString("/"));
        QCOMPARE(CheckListedFolder(existing + "/b", "/home/", false).message, QString());  // the older section says nothing
        for (const QString& unusable : {QString(), QString("c:\\video"), QString("relative/dir")}) {
            FolderCheck check = CheckListedFolder(unusable, "/home/u/", true);
            QCOMPARE(check.folder, QString("/home/u/"));
            QCOMPARE(check.message, QString("初期設定として、リスト表示するフォルダを/home/u/に設定します"));
        }
        // The older "[dir]" section: a drive code, then the folder.
        OptionState s;
        ReadOutcome out = ReadSettings(Write(("[dir]\r\n99\r\n" + existing + "/x\r\n").toUtf8()), s, "/home/");
        QCOMPARE(s.listed_folder, existing);
        QVERIFY(out.messages.isEmpty());
        // No file at all: the default folder, and the message.
        OptionState none;
        out = ReadSettings(dir_.path() + "/absent.ini", none, "/home/u/");
        QVERIFY(!out.exists);
        QCOMPARE(none.listed_folder, QString("/home/u/"));
        QCOMPARE(out.messages.size(), 1);
    }

    void choosesThePersonalFileWhenItExists() {
        QTemporaryDir folder;
        QCOMPARE(ChooseSettingsFile(folder.path(), "alice"), folder.path() + "/kelvara.ini");
        browsertest::WriteText(folder.path() + "/kelvara_alice.ini", "");
        QCOMPARE(ChooseSettingsFile(folder.path() + "/", "alice"), folder.path() + "/kelvara_alice.ini");
    }

    void delayExample() {
        QCOMPARE(DelayExample(0, false, false), QString("例)-xxms"));
        QCOMPARE(DelayExample(1, true, true), QString("例)-xx.xxxms(xxxx/90)(xxxx/サンプリング周波数)"));
    }

    // Settings that cannot be written are said, with the path and the reason
    // (here the settings file's name is taken by a folder).
    void settingsThatCannotBeWrittenAreSaid() {
        browsertest::RecordingSink sink;
        browsertest::ProgramFolder program;
        QDir().mkpath(program.file("kelvara.ini"));
        auto window = browsertest::StartedWindow(program);
        QVERIFY(window->started());
        sink.messages.clear();
        window->close();
        QCOMPARE(sink.messages.size(), 1);
        QVERIFY2(sink.messages[0].startsWith(program.file("kelvara.ini") + "に設定を保存できません\r\n"),
                 qPrintable(sink.messages[0]));
        QVERIFY(sink.messages[0].size() > (program.file("kelvara.ini") + "に設定を保存できません\r\n").size());
    }

    // When reading stopped at a number that does not convert, the exit write
    // would put defaults in place of the later sections: the file as it was
    // is kept beside it first.  A file read to its end gets no copy.
    void aStoppedReadingKeepsTheFileAsItWas() {
        browsertest::RecordingSink sink;
        browsertest::ProgramFolder program;
        const QByteArray stored = "[csvmulti]\r\nON\r\n[Height v0.85]\r\nabc\r\n[rename]\r\n8191\r\n";
        browsertest::WriteText(program.file("kelvara.ini"), stored);
        browsertest::StartedWindow(program)->close();
        QCOMPARE(browsertest::ReadBytes(program.file("kelvara.ini.bak")), stored);
        QVERIFY(browsertest::ReadBytes(program.file("kelvara.ini")).contains("[rename]\r\n0\r\n"));
        QFile::remove(program.file("kelvara.ini.bak"));
        browsertest::StartedWindow(program)->close();
        QVERIFY(!QFile::exists(program.file("kelvara.ini.bak")));
    }

    // A value with a line end would spill over the lines after it (a folder
    // named "x\n[rename]" would even add a section): the key keeps what the
    // file held, and that is said.
    void lineEndsNeverReachTheFile() {
        browsertest::RecordingSink sink;
        browsertest::FakeDialogs dialogs;
        browsertest::ProgramFolder program;
        QTemporaryDir listed;
        QByteArray initial = kDefaults;
        initial.replace("/videos/", (listed.path() + "/").toUtf8());
        initial.replace("[player2]\r\n*", "[player2]\r\n/usr/bin/vlc");
        browsertest::WriteText(program.file("kelvara.ini"), initial);
        const QString odd = listed.path() + "/x\r\n[rename]\r\n8191";
        QVERIFY(QDir().mkpath(odd));
        {
            auto window = browsertest::StartedWindow(program);
            window->DropPaths({QFile::encodeName(odd)});
            QCOMPARE(window->dir->text(), odd + "/");
            dialogs.program = listed.path() + "/my\nplayer";
            window->playerButtons[1]->click();
            window->renameBoxes[3]->setChecked(true);
            sink.messages.clear();
            window->close();
        }
        QCOMPARE(sink.messages, (QStringList{"プレイヤー2のパスに改行が含まれているので、設定ファイルには前の値を残します",
                                             "リスト表示するフォルダに改行が含まれているので、設定ファイルには前の値を残します"}));
        QByteArray expected = initial;
        expected.replace("[rename]\r\n0", "[rename]\r\n8");
        QCOMPARE(browsertest::ReadBytes(program.file("kelvara.ini")), expected);
    }

    // Closing the window writes the file; the next start restores it.
    void roundTripThroughTheWindow() {
        browsertest::RecordingSink sink;
        browsertest::ProgramFolder program;
        QTemporaryDir listed;
        QByteArray initial = kDefaults;
        initial.replace("/videos/", (listed.path() + "/").toUtf8());
        browsertest::WriteText(program.file("kelvara.ini"), initial);
        {
            auto window = browsertest::StartedWindow(program);
            QVERIFY(window->started());
            QVERIFY(sink.messages.isEmpty());
            window->CheckBox15->setChecked(true);
            window->delayItems[1]->setChecked(true);
            window->UpDown1->setValue(7);
            window->renameBoxes[3]->setChecked(true);
            window->Edit3->setText("/usr/bin/vlc");
            window->ListView1->setColumnWidth(1, 333);
            window->resize(800, 500 + window->menuBar()->heightForWidth(800));  // client area 800 x 500
            window->close();
        }
        const QByteArray written = browsertest::ReadBytes(program.file("kelvara.ini"));
        for (const char* piece : {"[player2]\r\n/usr/bin/vlc\r\n", "[rename]\r\n8\r\n", "GOKAN=0\r\nPTS=1\r\n",
                                  "[Width v0.84]\r\n800\r\n220\r\n333\r\n", "[Height v0.85]\r\n500\r\n",
                                  "[ReadMaxSize]\r\n7\r\n"})
            QVERIFY2(written.contains(piece), piece);
        auto again = browsertest::StartedWindow(program);
        QVERIFY(again->CheckBox15->isChecked());
        QVERIFY(again->delayItems[1]->isChecked());
        QCOMPARE(again->UpDown1->value(), 7);
        QVERIFY(again->renameBoxes[3]->isChecked());
        QCOMPARE(again->ListView1->columnWidth(1), 333);
        QCOMPARE(again->size(), QSize(800, 500 + again->menuBar()->heightForWidth(800)));
        QCOMPARE(again->dir->text(), listed.path() + "/");
        QCOMPARE(again->Label7->text(), QString("例)-xx.xxxms(xxxx/90)"));
        QCOMPARE(again->playerActions[1]->text(), QString("プレイヤー2(vlc)"));
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
