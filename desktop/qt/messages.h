// Every message box of the programs goes through this seam, so tests can read
// what would have been shown instead of a window waiting for a click.
#pragma once

#include <QString>

class QWidget;

namespace kvx::desktop {

enum class MessageKind { kInformation, kWarning };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A box with an OK button.
    virtual void Show(QWidget* parent, const QString& text, MessageKind kind) = 0;
    // A box with Yes and No; true for Yes.
    virtual bool Confirm(QWidget* parent, const QString& text) = 0;
};

// The sink in use: message boxes, unless a test installed its own.
MessageSink& Messages();
// Installs `sink` (not owned); nullptr restores the message boxes.
void SetMessageSink(MessageSink* sink);

inline void ShowMessage(const QString& text, QWidget* parent = nullptr,
                        MessageKind kind = MessageKind::kInformation) {
    Messages().Show(parent, text, kind);
}

}  // namespace kvx::desktop
