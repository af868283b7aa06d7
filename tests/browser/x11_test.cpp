// SPDX-License-Identifier: MIT
// The commands that need a real X server (run under Xvfb): a report copied to
// the clipboard is read back by another process, the CSV export goes through
// the real save dialog with its own question before a file is replaced, and
// a backslash in a file name is drawn as one.
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "Unit1.h"
#include "browser_support.h"
#include "csv_export.h"
#include "filelist_model.h"

using namespace kelvara;

namespace {

// Answers the modal dialogs while alive: a save dialog gets `path` typed and
// Enter, a question gets `replace` (Yes or No); after a refused replace the
// save dialog is cancelled.
class DialogDriver : public QObject {
public:
    DialogDriver(const QString& path, bool replace) : path_(path), replace_(replace) {
        connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
        timer_.start(50);
    }
    int questions = 0;

private:
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++questions;
            box->button(replace_ ? QMessageBox::Yes : QMessageBox::No)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (questions > 0 && !replace_) {
                dialog->reject();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            edit->setText(path_);
            // Posted: the key may open a question in a loop of its own, and
            // this timer does not fire again until its call has returned.
            QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
        }
    }
    QString path_;
    bool replace_;
    QTimer timer_;
};

}  // namespace

class X11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<browsertest::RecordingSink> sink_;
    std::unique_ptr<browsertest::ProgramFolder> program_;
    QTemporaryDir dir_;
    std::unique_ptr<TForm1> window_;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        sink_ = std::make_unique<browsertest::RecordingSink>();
        program_ = std::make_unique<browsertest::ProgramFolder>();
        QFile::copy(browsertest::SamplesFolder() + "ac3_51_448k.ac3", dir_.filePath("a.ac3"));
        QFile::copy(browsertest::SamplesFolder() + "avi_mpeg4_mp3_ac3_two_audio.avi", dir_.filePath("b.avi"));
        window_ = browsertest::StartedWindow(*program_);
        window_->show();
        window_->DropPaths({QFile::encodeName(dir_.filePath("a.ac3")), QFile::encodeName(dir_.filePath("b.avi"))});
        QCOMPARE(window_->model()->fileCount(), 2);
    }
    void cleanupTestCase() {
        window_.reset();
        program_.reset();
        sink_.reset();
    }

    void anotherProcessReadsTheCopiedReport() {
        browsertest::SelectRow(window_.get(), 0);
        window_->CopyReport();
        const QString expected = "a.ac3\r\nAC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 448kbps\r\n"
                                 " 168,448Byte 0:00:03.008(3.0080sec)\r\n\r\nKelvara 200601 Unicode /DLL 200601\r\n";
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        // The clipboard's owner answers while xclip waits: keep the event loop running.
        QProcess xclip;
        xclip.start("xclip", {"-o", "-selection", "clipboard"});
        QVERIFY2(xclip.waitForStarted(5000), "xclip is not installed");
        QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 20000);
        QCOMPARE(xclip.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(xclip.readAllStandardOutput()), expected);
    }

    void csvExportThroughTheSaveDialog() {
        const QString path = dir_.filePath("list.csv");
        window_->CheckBox28->setChecked(true);
        bool boxes[10] = {true, true, true, true, true, true, true, true, true, true};
        const QByteArray document = CsvDocument(window_->model()->entries(), CsvColumnsOf(boxes, true, false));
        {
            DialogDriver driver(path, false);
            window_->ExportCsv();
            QCOMPARE(driver.questions, 0);
        }
        QCOMPARE(browsertest::ReadBytes(path), document);
        // An existing file: the dialog asks; declined, the file stays.
        browsertest::WriteText(path, "keep");
        {
            DialogDriver driver(path, false);
            window_->ExportCsv();
            QCOMPARE(driver.questions, 1);
        }
        QCOMPARE(browsertest::ReadBytes(path), QByteArray("keep"));
        {
            DialogDriver driver(path, true);
            window_->ExportCsv();
            QCOMPARE(driver.questions, 1);
        }
        QCOMPARE(browsertest::ReadBytes(path), document);
        QVERIFY(sink_->messages.filter("書き込めません").isEmpty());
    }

    // A file named back\slash.flac reads so in the list: the list's font
    // draws U+005C as a backslash.  The window's picture is kept as
    // kelvara_backslash.png beside this test for a look.
    void aBackslashIsDrawnAsABackslash() {
        const QString path = dir_.filePath("back\\slash.flac");
        QVERIFY(QFile::copy(browsertest::SamplesFolder() + "flac_stereo.flac", path));
        window_->DropPaths({QFile::encodeName(path)});
        const int file = window_->model()->fileCount() - 1;
        QCOMPARE(window_->model()->entry(file).name(), QString("back\\slash.flac"));
        window_->ListView1->scrollTo(window_->model()->index(file * 3, 0));

        QVERIFY(browsertest::DrawsABackslash(window_->ListView1->font()));

        const QString picture = QCoreApplication::applicationDirPath() + "/kelvara_backslash.png";
        QVERIFY(window_->grab().save(picture));
    }
};

QTEST_MAIN(X11Test)
#include "x11_test.moc"
