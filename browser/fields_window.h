// SPDX-License-Identifier: MIT
// The fields window: the structured view of one file (container, streams,
// chapters) as a two-column table of names and values.
#pragma once

#include <QDialog>

#include "file_fields.h"

class QTableWidget;

namespace kelvara {

class FieldsWindow : public QDialog {
public:
    explicit FieldsWindow(QWidget* parent);
    // Shows `rows` for the file `name` (the title), replacing what was shown.
    void ShowRows(const QString& name, const QList<FieldRow>& rows);
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_;
};

}  // namespace kelvara
