// SPDX-License-Identifier: MIT
// Message boxes, and the log that stands in for them in scripted runs.
#include "messages.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include "fonts.h"

namespace kvx::desktop {
namespace {

// A box with `buttons`, its text in a font that draws a backslash as one
// (file names are shown in boxes), whatever the application's font, and
// always as plain text.
QMessageBox::StandardButton RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, buttons, parent);
    box.setFont(WithPathFamilies(box.font()));
    box.setTextFormat(Qt::PlainText);  // a file name that looks like markup is shown as it is
    if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
    box.exec();
    return box.standardButton(box.clickedButton());
}

class BoxSink : public MessageSink {
public:
    void Show(QWidget* parent, const QString& text, MessageKind kind) override {
        RunBox(parent, kind == MessageKind::kWarning ? QMessageBox::Warning : QMessageBox::Information, text,
               QMessageBox::Ok);
    }
    bool Confirm(QWidget* parent, const QString& text) override {
        return RunBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    Answer Ask(QWidget* parent, const QString& text) override {
        switch (RunBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                       QMessageBox::No)) {
            case QMessageBox::Yes: return Answer::kYes;
            case QMessageBox::No: return Answer::kNo;
            default: return Answer::kCancel;
        }
    }
};

BoxSink g_boxes;
MessageSink* g_sink = &g_boxes;

}  // namespace

MessageSink& Messages() { return *g_sink; }

void SetMessageSink(MessageSink* sink) { g_sink = sink != nullptr ? sink : &g_boxes; }

void MessageLog::Show(QWidget*, const QString& text, MessageKind) {
    QFile file(path_);
    if (file.open(QIODevice::Append)) file.write((text + "\n").toUtf8());
}

bool MessageLog::Confirm(QWidget* parent, const QString& text) {
    Show(parent, text, MessageKind::kInformation);
    return false;
}

Answer MessageLog::Ask(QWidget* parent, const QString& text) {
    Show(parent, text, MessageKind::kInformation);
    return Answer::kNo;
}

void LogMessagesIfAsked() {
    const QString path = qEnvironmentVariable("KELVARA_MESSAGE_LOG");
    if (path.isEmpty()) return;
    static MessageLog log(path);
    SetMessageSink(&log);
}

}  // namespace kvx::desktop
