// SPDX-License-Identifier: MIT
// Message boxes, and the log that stands in for them in scripted runs.
#include "messages.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

namespace kvx::desktop {
namespace {

class BoxSink : public MessageSink {
public:
    void Show(QWidget* parent, const QString& text, MessageKind kind) override {
        QMessageBox box(kind == MessageKind::kWarning ? QMessageBox::Warning : QMessageBox::Information,
                        QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
        box.exec();
    }
    bool Confirm(QWidget* parent, const QString& text) override {
        return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    Answer Ask(QWidget* parent, const QString& text) override {
        switch (QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No)) {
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
