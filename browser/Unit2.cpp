#include "Unit2.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvara {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName("Form2");
    setWindowTitle("Kelvara");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Kelvara", this));
    auto* ok = new QPushButton("OK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}

}  // namespace kelvara
