// SPDX-License-Identifier: MIT
// Every message box of the programs goes through this seam, so tests can read
// what would have been shown instead of a window waiting for a click.
#pragma once

#include <QString>

class QWidget;

namespace kvx::desktop {

enum class MessageKind { kInformation, kWarning };
// The answers of a box with Yes, No and Cancel.
enum class Answer { kYes, kNo, kCancel };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A box with an OK button.
    virtual void Show(QWidget* parent, const QString& text, MessageKind kind) = 0;
    // A box with Yes and No; true for Yes.
    virtual bool Confirm(QWidget* parent, const QString& text) = 0;
    // A box with Yes, No and Cancel (closing it cancels).  A sink that knows
    // only Yes and No never cancels.
    virtual Answer Ask(QWidget* parent, const QString& text) {
        return Confirm(parent, text) ? Answer::kYes : Answer::kNo;
    }
};

// Appends every message to a file, one per line, instead of showing it, and
// answers No to every question: scripted runs never wait for a click.
class MessageLog : public MessageSink {
public:
    explicit MessageLog(const QString& path) : path_(path) {}
    void Show(QWidget* parent, const QString& text, MessageKind kind) override;
    bool Confirm(QWidget* parent, const QString& text) override;
    Answer Ask(QWidget* parent, const QString& text) override;

private:
    QString path_;
};

// With KELVARA_MESSAGE_LOG set, installs a MessageLog on that file for the
// rest of the process.
void LogMessagesIfAsked();

// The sink in use: message boxes, unless a test installed its own.
MessageSink& Messages();
// Installs `sink` (not owned); nullptr restores the message boxes.
void SetMessageSink(MessageSink* sink);

inline void ShowMessage(const QString& text, QWidget* parent = nullptr,
                        MessageKind kind = MessageKind::kInformation) {
    Messages().Show(parent, text, kind);
}

}  // namespace kvx::desktop
