#include "messages.h"

#include <QApplication>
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
};

BoxSink g_boxes;
MessageSink* g_sink = &g_boxes;

}  // namespace

MessageSink& Messages() { return *g_sink; }

void SetMessageSink(MessageSink* sink) { g_sink = sink != nullptr ? sink : &g_boxes; }

}  // namespace kvx::desktop
