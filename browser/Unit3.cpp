// SPDX-License-Identifier: MIT
// The progress windows: a title, what is being worked on, and a stop button.
#include "Unit3.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvara {

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without close, minimise or
// maximise buttons.
ProgressWindow::ProgressWindow(QWidget* parent, const QString& object_name)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(object_name);
    setWindowTitle("Kelvara");
    setModal(false);
    // The stop button is made here, but the base class sets no layout. Each subclass places stop_
    // at the bottom of its own layout.
    stop_ = new QPushButton(QStringLiteral("中断"), this);
    // A click is only re-emitted as stopClicked. The listeners decide what stopping means.
    connect(stop_, &QPushButton::clicked, this, &ProgressWindow::stopClicked);
}

void ProgressWindow::showCentredOn(QWidget* owner) {
    adjustSize();
    if (owner != nullptr) move(owner->geometry().center() - rect().center());
    show();
}

// close() and window-manager close requests both end here and are refused. The windows must be
// hidden with hide(), which sends no close event.
void ProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }  // no title-bar close

TForm3::TForm3(QWidget* parent) : ProgressWindow(parent, "Form3") {
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(AnalysisTitle(), this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    // The range is 0 to 100, so callers set the value as a percentage.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addWidget(ProgressBar1);
    layout->addWidget(stop_, 0, Qt::AlignCenter);
    // With the width fixed at 420 pixels, long folder or file names in Label2 and Label3 cannot
    // widen the window.
    setFixedWidth(420);
}

// The heading label is not kept as a member. Only Label11 changes while a search runs.
TForm4::TForm4(QWidget* parent) : ProgressWindow(parent, "Form4") {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("検索中のフォルダ"), this));
    Label11 = new QLabel(this);
    Label11->setObjectName("Label11");
    layout->addWidget(Label11);
    layout->addWidget(stop_, 0, Qt::AlignCenter);
    setFixedWidth(420);
}

}  // namespace kelvara
