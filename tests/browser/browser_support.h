// SPDX-License-Identifier: MIT
// What the folder browser's tests share: a program folder of their own, the
// message seam recording instead of showing, and a started main window.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

#include "command_seams.h"
#include "dialogs.h"
#include "messages.h"

namespace kelvara {
class TForm1;
}
class QAction;
class QWidget;

namespace browsertest {

// Records every message instead of showing a box; installed while alive.
class RecordingSink : public kvx::desktop::MessageSink {
public:
    RecordingSink() { kvx::desktop::SetMessageSink(this); }
    ~RecordingSink() override { kvx::desktop::SetMessageSink(nullptr); }
    void Show(QWidget*, const QString& text, kvx::desktop::MessageKind) override { messages << text; }
    bool Confirm(QWidget*, const QString& text) override {
        messages << text;
        return answer;
    }
    // Yes, No and Cancel: Cancel when `cancel`, otherwise as `answer`.
    kvx::desktop::Answer Ask(QWidget*, const QString& text) override {
        messages << text;
        if (cancel) return kvx::desktop::Answer::kCancel;
        return answer ? kvx::desktop::Answer::kYes : kvx::desktop::Answer::kNo;
    }
    QStringList messages;
    bool answer = false;  // to every question
    bool cancel = false;  // to every question that offers Cancel
};

// Answers the file and folder dialogs instead of showing them; installed
// while alive.
class FakeDialogs : public kelvara::DialogSink {
public:
    FakeDialogs() { kelvara::SetDialogSink(this); }
    ~FakeDialogs() override { kelvara::SetDialogSink(nullptr); }
    QString SaveFileName(QWidget*, const QString& proposed, const QString& filter) override {
        asked << "save " + proposed + " " + filter;
        return save;
    }
    QString ProgramFileName(QWidget*, const QString& filter) override {
        asked << "program " + filter;
        return program;
    }
    QString FolderName(QWidget*, const QString& start) override {
        asked << "folder " + start;
        return folder;
    }
    QStringList asked;            // one line per dialog shown
    QString save, program, folder;  // the answers ("" cancels)
};

// Stands in for the window under the commands over listed files: records
// what they tell and ask (in order) and each progress report.
class CommandRecorder {
public:
    kelvara::CommandSeams seams();
    QStringList messages;
    bool answer = false;  // to every question
    bool cancel = false;  // to every question that offers Cancel
    // "name done/total" for each report before a file, "name part" (two
    // decimals) for each between the pieces of a copy.
    QStringList steps;
    // Whether the loop goes on after the report; always, unless set.
    std::function<bool(const kelvara::LoopProgress& at)> goOn;
};

// A program folder in a temporary place: `library` (a path) as libkvx.so,
// the shipped codec table unless `with_table` is false.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& library = RealLibrary(), bool with_table = true);
    ~ProgramFolder();
    QString path() const;  // with a trailing '/'
    QString file(const QString& name) const { return path() + name; }
    static QString RealLibrary();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

QString StandIn(const char* name);  // a stand-in library built next to the tests
QString SamplesFolder();            // with a trailing '/'
QString BinFolder();                // the program's folder of the build

// Writes `text` (UTF-8) to a file.
void WriteText(const QString& path, const QByteArray& text);
QByteArray ReadBytes(const QString& path);
// Copies a file to a path given as the file system's bytes (a name that is
// not UTF-8 has no QString form).
void CopyToNative(const QString& from, const QByteArray& to);

// The file URL of a path given as bytes, as a file manager drags it.
QUrl FileUrl(const QByteArray& path);
inline QUrl FileUrl(const QString& path) { return QUrl::fromLocalFile(path); }
// Drags `urls` into the window and drops them there, as the window system
// does; false when the window refused the drag.
bool Drop(QWidget* window, const QList<QUrl>& urls);

// Whether `font` draws U+005C as a backslash, whose ink runs from the top
// left down to the bottom right (a yen sign, which many Japanese fonts put
// there, is symmetric about its middle).
bool DrawsABackslash(QFont font);

// The window's menu item or action with the text `text`, or nullptr.
QAction* Action(QWidget* window, const QString& text);

// What the build's kvxinfo prints for `arguments` (UTF-8), or the line
// "kvxinfo did not finish" when it has not within a minute.
QString KvxinfoOutput(const QStringList& arguments);

// Selects the list's row `row` (file i has rows 3i, 3i + 1, 3i + 2) and
// keeps what was selected.
void SelectRow(kelvara::TForm1* window, int row);

// A main window of the folder, started with `arguments`.
std::unique_ptr<kelvara::TForm1> StartedWindow(const ProgramFolder& folder, const QList<QByteArray>& arguments = {});

}  // namespace browsertest
