// SPDX-License-Identifier: MIT
// A backslash in a file name reads as one in message boxes, menus and Qt's
// dialogs, and a name that looks like markup is shown as text.  This suite
// runs under a Japanese locale, whose default font is often one that draws
// U+005C as a yen sign.
#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include "Unit1.h"
#include "browser_support.h"
#include "dialogs.h"
#include "filelist_model.h"
#include "fonts.h"

using namespace kelvara;

namespace {

// Answers the modal windows while alive: a message box is looked at (its
// text and the font of its text) and answered No; a file dialog is looked
// at and gets Enter in its name field, or is cancelled once a question has
// been answered.
class Driver : public QObject {
public:
    Driver() {
        connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
        timer_.start(50);
    }
    QStringList texts;         // of the message boxes, in order
    QList<bool> boxes_draw;    // whether each box's text draws a backslash
    QList<bool> dialogs_draw;  // whether each file dialog's font does
    QList<Qt::TextFormat> formats;  // of the message boxes' texts

private:
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            texts << box->text();
            formats << box->textFormat();
            boxes_draw << browsertest::DrawsABackslash(label != nullptr ? label->font() : box->font());
            box->button(QMessageBox::No)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (!texts.isEmpty()) {
                dialog->reject();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            dialogs_draw << browsertest::DrawsABackslash(edit->font());
            // Posted: the key may open a question in a loop of its own.
            QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
        }
    }
    QTimer timer_;
};

}  // namespace

class FontsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<browsertest::ProgramFolder> program_;
    QTemporaryDir dir_;

    // A started window listing `name` (back\slash.mp3), its file row selected.
    std::unique_ptr<TForm1> Window(const QString& name = "back\\slash.mp3") {
        browsertest::WriteText(dir_.filePath(name), "x");
        browsertest::RecordingSink start;  // what the start says is no matter here
        auto window = browsertest::StartedWindow(*program_);
        window->model()->append(ScannedEntry(dir_.path() + "/", name, 1, QDateTime()));
        browsertest::SelectRow(window.get(), 0);
        return window;
    }

private slots:
    void initTestCase() {
        program_ = std::make_unique<browsertest::ProgramFolder>();
        if (browsertest::DrawsABackslash(QFont()))
            qInfo("the locale's default font draws a backslash here: these cases cannot show the fault");
    }
    void cleanupTestCase() { program_.reset(); }

    // The delete question names the file in a real message box; the box
    // draws its backslash whatever the application's font (the viewer's
    // boxes are the same boxes).
    void messageBoxes() {
        auto window = Window();
        Driver driver;
        window->DeleteSelectedFiles();
        QCOMPARE(driver.texts, QStringList{dir_.filePath("back\\slash.mp3") + "\r\nをゴミ箱に移動しますか?"});
        QCOMPARE(driver.boxes_draw, QList<bool>{true});
        QVERIFY(QFile::exists(dir_.filePath("back\\slash.mp3")));
    }

    // A name that looks like markup is shown as it is, not rendered.
    void markupInANameIsShownAsText() {
        auto window = Window("a<br>b.mp3");
        Driver driver;
        window->DeleteSelectedFiles();
        QCOMPARE(driver.texts, QStringList{dir_.filePath("a<br>b.mp3") + "\r\nをゴミ箱に移動しますか?"});
        QCOMPARE(driver.formats, QList<Qt::TextFormat>{Qt::PlainText});
    }

    // With the default font the program sets at its start: the context menu
    // (whose player items name the player's file), its sub-menu, Qt's save
    // dialog and the question it asks before it replaces a file.
    void menusAndDialogs() {
        kvx::desktop::UsePathFontByDefault();
        auto window = Window();
        QVERIFY(browsertest::DrawsABackslash(window->PopupMenu1->font()));
        for (const QMenu* menu : window->PopupMenu1->findChildren<QMenu*>())
            QVERIFY2(browsertest::DrawsABackslash(menu->font()), qPrintable(menu->title()));
        const QString existing = dir_.filePath("back\\slash.mp3");
        Driver driver;
        QCOMPARE(Dialogs().SaveFileName(window.get(), existing, "LST(*.lst)"), QString());
        QCOMPARE(driver.dialogs_draw, QList<bool>{true});
        QCOMPARE(driver.texts.size(), 1);
        QVERIFY2(driver.texts[0].contains("back\\slash.mp3"), qPrintable(driver.texts[0]));
        QCOMPARE(driver.boxes_draw, QList<bool>{true});
    }
};

QTEST_MAIN(FontsTest)
#include "fonts_test.moc"
