// TForm2, the about box.
#pragma once

#include <QDialog>

namespace kelvara {

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};

}  // namespace kelvara
