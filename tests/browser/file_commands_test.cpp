// SPDX-License-Identifier: MIT
// The copy, move and delete commands beneath the window: the replace
// question, entries that follow their files, moves across file systems, the
// trash (made when missing), names that are not UTF-8, and loops that report
// their progress and stop without leaving a partial file.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "browser_support.h"
#include "file_operations.h"
#include "filelist_model.h"
#include "listing.h"
#include "transfer_files.h"
#include "trash_files.h"

using namespace kelvara;

namespace {

QStringList Names(const FileListModel& list) {
    QStringList names;
    for (const FileEntry& e : list.entries()) names << e.name();
    return names;
}

// Everything in the folder, hidden files included.
QStringList Contents(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// A folder on another file system than `here` (the RAM disk), or "" when
// there is none.
QString OtherFileSystem(const QTemporaryDir& memory, const QString& here) {
    struct stat a, b;
    if (!memory.isValid() || ::stat(QFile::encodeName(here).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(memory.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        return {};
    return memory.path();
}

// A file of `mebibytes` without data (a hole reads as zeros).
void Sparse(const QString& path, int mebibytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(mebibytes) << 20));
}

}  // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QTemporaryDir data_home_;

    QString Folder() const { return dir_->path() + "/"; }

    // A list of `names`, files written in the test's folder holding their
    // own names.
    std::unique_ptr<FileListModel> List(const QStringList& names) {
        auto list = std::make_unique<FileListModel>();
        for (const QString& name : names) {
            browsertest::WriteText(Folder() + name, name.toUtf8());
            list->append(ScannedEntry(Folder(), name, static_cast<uint64_t>(name.size()), QDateTime()));
        }
        return list;
    }

private slots:
    void initTestCase() {
        // The trash of these tests.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_home_.path()));
    }
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir_.reset(); }

    // Copy and move ask before a file is replaced; a declined move leaves
    // that file; Cancel stops the command; a moved entry follows its file; a
    // move onto itself fails and says so; a move to another file system
    // copies, then removes the original.
    void copyAndMove() {
        QTemporaryDir target;
        browsertest::WriteText(target.filePath("b.mp3"), "old b");
        auto list = List({"a.mp3", "b.mp3", "c.mp3"});
        browsertest::CommandRecorder ui;
        TransferFiles(*list, {0, 1}, target.path(), false, ui.seams());  // replacing declined
        QCOMPARE(ui.messages, QStringList{target.filePath("b.mp3") + "\r\nこの名前のファイルは既にあります。置き換えますか?"});
        QCOMPARE(browsertest::ReadBytes(target.filePath("a.mp3")), QByteArray("a.mp3"));
        QCOMPARE(browsertest::ReadBytes(target.filePath("b.mp3")), QByteArray("old b"));
        ui.answer = true;
        TransferFiles(*list, {0, 1}, target.path(), false, ui.seams());
        QCOMPARE(browsertest::ReadBytes(target.filePath("b.mp3")), QByteArray("b.mp3"));
        QCOMPARE(QFileInfo(target.filePath("b.mp3")).lastModified(), QFileInfo(Folder() + "b.mp3").lastModified());
        QCOMPARE(list->entry(0).folder(), Folder());
        QCOMPARE(Contents(target.path()), (QStringList{"a.mp3", "b.mp3"}));  // no copy left behind

        // Move a.mp3 and c.mp3: No to replacing a.mp3 leaves that file only.
        ui.answer = false;
        ui.messages.clear();
        TransferFiles(*list, {0, 2}, target.path(), true, ui.seams());
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(QFile::exists(Folder() + "a.mp3"));
        QCOMPARE(list->entry(0).folder(), Folder());
        QVERIFY(!QFile::exists(Folder() + "c.mp3"));
        QCOMPARE(browsertest::ReadBytes(target.filePath("c.mp3")), QByteArray("c.mp3"));
        QCOMPARE(list->entry(2).folder(), target.path() + "/");
        // Cancel stops the command: b.mp3, whose question would follow, stays.
        ui.cancel = true;
        ui.messages.clear();
        TransferFiles(*list, {0, 1}, target.path(), true, ui.seams());
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(QFile::exists(Folder() + "a.mp3") && QFile::exists(Folder() + "b.mp3"));
        ui.cancel = false;
        ui.answer = true;
        TransferFiles(*list, {0}, target.path(), true, ui.seams());
        QCOMPARE(list->entry(0).folder(), target.path() + "/");
        QVERIFY(!QFile::exists(Folder() + "a.mp3"));
        QCOMPARE(browsertest::ReadBytes(target.filePath("a.mp3")), QByteArray("a.mp3"));

        // Into the folder it is in: the file stays and the entry too.
        ui.messages.clear();
        TransferFiles(*list, {1}, dir_->path(), true, ui.seams());
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(ui.messages[0].startsWith(Folder() + "b.mp3の移動に失敗しました\r\n"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "b.mp3"), QByteArray("b.mp3"));
        QCOMPARE(list->entry(1).folder(), Folder());

        // To another file system: a copy, then the original is removed.
        QTemporaryDir memory("/dev/shm/kelvara-XXXXXX");
        const QString other = OtherFileSystem(memory, Folder());
        if (other.isEmpty()) QSKIP("no second file system to move to");
        TransferFiles(*list, {1}, other, true, ui.seams());
        QCOMPARE(list->entry(1).folder(), other + "/");
        QVERIFY(!QFile::exists(Folder() + "b.mp3"));
        QCOMPARE(browsertest::ReadBytes(other + "/b.mp3"), QByteArray("b.mp3"));
    }

    // Across file systems, out of a folder the user may not write: the
    // original cannot be removed, so nothing is copied and the file the user
    // agreed to replace is still whole.  Root writes anywhere: this runs as
    // an ordinary user.
    void moveAcrossFileSystemsOutOfAReadOnlyFolder() {
        if (::geteuid() == 0) QSKIP("root may remove from any folder");
        QTemporaryDir memory("/dev/shm/kelvara-XXXXXX");
        const QString other = OtherFileSystem(memory, Folder());
        if (other.isEmpty()) QSKIP("no second file system to move to");
        browsertest::WriteText(other + "/a.mp3", "old a");
        auto list = List({"a.mp3", "b.mp3"});
        browsertest::CommandRecorder ui;
        ui.answer = true;
        QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::ExeOwner);
        TransferFiles(*list, {0, 1}, other, true, ui.seams());
        QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(ui.messages.size(), 3);  // the question, then one failure per file
        QVERIFY(ui.messages[1].startsWith(Folder() + "a.mp3の移動に失敗しました\r\n"));
        QVERIFY(ui.messages[2].startsWith(Folder() + "b.mp3の移動に失敗しました\r\n"));
        QCOMPARE(browsertest::ReadBytes(other + "/a.mp3"), QByteArray("old a"));
        QCOMPARE(Contents(other), QStringList{"a.mp3"});
        QCOMPARE(browsertest::ReadBytes(Folder() + "a.mp3"), QByteArray("a.mp3"));
        QCOMPARE(browsertest::ReadBytes(Folder() + "b.mp3"), QByteArray("b.mp3"));
        QCOMPARE(list->entry(0).folder(), Folder());
        QCOMPARE(list->entry(1).folder(), Folder());
    }

    // A copy goes in pieces of a mebibyte, its progress heard between them;
    // a stop removes the partial copy, and the file it was to replace, or
    // the original of a move to another file system, stays whole.
    void aStoppedCopyLeavesNoPartialFile() {
        QTemporaryDir target;
        Sparse(Folder() + "big.mkv", 4);
        QList<uint64_t> heard;
        const CopyProgress all = [&](uint64_t copied, uint64_t) {
            heard << copied;
            return true;
        };
        const ReplaceQuestion yes = [](const QString&) { return Replace::kYes; };
        QCOMPARE(CopyInto(QFile::encodeName(Folder() + "big.mkv"), target.path(), yes, all).result, TransferResult::kDone);
        QCOMPARE(heard, (QList<uint64_t>{1u << 20, 2u << 20, 3u << 20}));
        QCOMPARE(QFileInfo(target.filePath("big.mkv")).size(), qint64(4) << 20);

        browsertest::WriteText(target.filePath("big.mkv"), "old");
        const CopyProgress stop_at_two = [](uint64_t copied, uint64_t) { return copied < 2u << 20; };
        const Transfer stopped = CopyInto(QFile::encodeName(Folder() + "big.mkv"), target.path(), yes, stop_at_two);
        QCOMPARE(stopped.result, TransferResult::kStopped);
        QCOMPARE(Contents(target.path()), QStringList{"big.mkv"});
        QCOMPARE(browsertest::ReadBytes(target.filePath("big.mkv")), QByteArray("old"));

        QTemporaryDir memory("/dev/shm/kelvara-XXXXXX");
        const QString other = OtherFileSystem(memory, Folder());
        if (other.isEmpty()) QSKIP("no second file system to move to");
        QCOMPARE(MoveInto(QFile::encodeName(Folder() + "big.mkv"), other, yes, stop_at_two).result,
                 TransferResult::kStopped);
        QVERIFY(Contents(other).isEmpty());
        QCOMPARE(QFileInfo(Folder() + "big.mkv").size(), qint64(4) << 20);
    }

    // The copy loop reports each file before it is copied, and the pieces of
    // a large one; a stop ends the command with the rest untouched.
    void theCopyLoopReportsItsProgressAndStops() {
        QTemporaryDir target;
        auto list = List({"a.mp3", "b.mp3", "c.mp3"});
        Sparse(Folder() + "b.mp3", 3);
        browsertest::CommandRecorder ui;
        TransferFiles(*list, {0, 1, 2}, target.path(), false, ui.seams());
        QCOMPARE(ui.steps, (QStringList{"a.mp3 0/3", "b.mp3 1/3", "b.mp3 0.33", "b.mp3 0.67", "c.mp3 2/3"}));
        QVERIFY(ui.messages.isEmpty());

        // Stopped part-way through b.mp3: a.mp3 is copied, nothing else.
        QTemporaryDir again;
        ui.steps.clear();
        ui.goOn = [](const LoopProgress& at) { return at.part < 0.5; };
        TransferFiles(*list, {0, 1, 2}, again.path(), false, ui.seams());
        QCOMPARE(ui.steps, (QStringList{"a.mp3 0/3", "b.mp3 1/3", "b.mp3 0.33", "b.mp3 0.67"}));
        QCOMPARE(Contents(again.path()), QStringList{"a.mp3"});
        QVERIFY(ui.messages.isEmpty());
        // A stop before a file's turn: nothing more is done.
        QTemporaryDir third;
        ui.goOn = [](const LoopProgress& at) { return at.done < 1; };
        TransferFiles(*list, {0, 1, 2}, third.path(), true, ui.seams());
        QCOMPARE(Contents(third.path()), QStringList{"a.mp3"});
        QCOMPARE(list->entry(0).folder(), third.path() + "/");
        QCOMPARE(list->entry(1).folder(), Folder());
        QVERIFY(QFile::exists(Folder() + "b.mp3") && QFile::exists(Folder() + "c.mp3"));
    }

    // Deleting two of five files asks once, with the count: confirmed, they
    // go to the trash, the last first, and three entries stay; declined, all
    // five stay.  A name that is not UTF-8 has no path to hand to the trash:
    // its file and its entry stay, and that is said.
    void deleteToTheTrash() {
        auto list = List({"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"});
        browsertest::CommandRecorder ui;
        QCOMPARE(TrashFiles(*list, {1, 3}, ui.seams()), 0);  // declined
        QCOMPARE(list->fileCount(), 5);
        QCOMPARE(ui.messages, QStringList{"2個のファイルをゴミ箱に移動しますか?"});
        QVERIFY(QFile::exists(Folder() + "2.mp3"));
        QVERIFY(ui.steps.isEmpty());
        ui.answer = true;
        QCOMPARE(TrashFiles(*list, {1, 3}, ui.seams()), 2);
        QCOMPARE(ui.steps, (QStringList{"4.mp3 0/2", "2.mp3 1/2"}));
        QCOMPARE(Names(*list), (QStringList{"1.mp3", "3.mp3", "5.mp3"}));
        QVERIFY(!QFile::exists(Folder() + "2.mp3"));
        QCOMPARE(browsertest::ReadBytes(data_home_.path() + "/Trash/files/4.mp3"), QByteArray("4.mp3"));

        const QByteArray odd = QFile::encodeName(Folder()) + "caf\xe9.mp3";
        browsertest::CopyToNative(Folder() + "1.mp3", odd);
        list->append(DroppedFileEntry(odd));
        ui.messages.clear();
        QCOMPARE(TrashFiles(*list, {3}, ui.seams()), 0);
        QCOMPARE(list->fileCount(), 4);
        QCOMPARE(ui.messages.size(), 2);
        QCOMPARE(ui.messages[0], Folder() + "caf\uFFFD.mp3\r\nをゴミ箱に移動しますか?");
        QCOMPARE(ui.messages[1], Folder() + "caf\uFFFD.mp3\r\nをゴミ箱に移動できませんでした\r\n名前がUTF-8ではありません");
        QVERIFY(PathExists(odd));
        ::unlink(odd.constData());  // a name the temporary folder's removal cannot spell
    }

    // A stop during the delete leaves the files whose turn had not come, and
    // their entries.
    void aStoppedDeleteLeavesTheRest() {
        auto list = List({"1.mp3", "2.mp3", "3.mp3"});
        browsertest::CommandRecorder ui;
        ui.answer = true;
        ui.goOn = [](const LoopProgress& at) { return at.done < 1; };
        QCOMPARE(TrashFiles(*list, {0, 1, 2}, ui.seams()), 1);
        QCOMPARE(Names(*list), (QStringList{"1.mp3", "2.mp3"}));
        QCOMPARE(Contents(dir_->path()), (QStringList{"1.mp3", "2.mp3"}));
        QCOMPARE(ui.messages.size(), 1);  // the question only
    }

    // Without a data folder the trash is made, private to the user, with its
    // two folders; the file lands there and nowhere near the working folder.
    // A trash that cannot be made keeps the file where it was, and says why.
    void theTrashIsMadeWhenMissing() {
        const QByteArray kept = qgetenv("XDG_DATA_HOME");
        QTemporaryDir cwd;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        const QString data = data_home_.path() + "/fresh/share";
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        auto list = List({"a.mp3", "b.mp3"});
        browsertest::CommandRecorder ui;
        ui.answer = true;
        TrashFiles(*list, {0}, ui.seams());
        QCOMPARE(list->fileCount(), 1);
        QCOMPARE(browsertest::ReadBytes(data + "/Trash/files/a.mp3"), QByteArray("a.mp3"));
        QVERIFY(QFile::exists(data + "/Trash/info/a.mp3.trashinfo"));
        for (const QString& folder : {data + "/Trash", data + "/Trash/files", data + "/Trash/info"}) {
            struct stat st;
            QVERIFY(::stat(QFile::encodeName(folder).constData(), &st) == 0);
            QCOMPARE(st.st_mode & 0777, 0700u);
        }
        QVERIFY(QDir(cwd.path()).isEmpty());

        browsertest::WriteText(data_home_.path() + "/plain", "not a folder");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_home_.path() + "/plain/share"));
        ui.messages.clear();
        TrashFiles(*list, {0}, ui.seams());
        QCOMPARE(list->fileCount(), 1);
        QCOMPARE(browsertest::ReadBytes(Folder() + "b.mp3"), QByteArray("b.mp3"));
        QCOMPARE(ui.messages.size(), 2);
        QVERIFY2(ui.messages[1].startsWith(Folder() + "b.mp3\r\nをゴミ箱に移動できませんでした\r\n" +
                                           data_home_.path() + "/plain"),
                 qPrintable(ui.messages[1]));
        QVERIFY(QDir(cwd.path()).isEmpty());
        QDir::setCurrent(previous);
        qputenv("XDG_DATA_HOME", kept);
    }
};

QTEST_GUILESS_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
