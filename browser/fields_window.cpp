// SPDX-License-Identifier: MIT
#include "fields_window.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvara {

// The table is the dialog's child and dies with it; its rows are set only by ShowRows.
FieldsWindow::FieldsWindow(QWidget* parent) : QDialog(parent), table_(new QTableWidget(0, 2, this)) {
    setObjectName("FieldsWindow");
    table_->setObjectName("FieldsTable");
    table_->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("値")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    resize(520, 480);
}

// The dialog is reused: setRowCount drops rows beyond the new count, setItem replaces the old
// items, and raise brings an already open window to the front.
void FieldsWindow::ShowRows(const QString& name, const QList<FieldRow>& rows) {
    setWindowTitle(name);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        table_->setItem(i, 0, new QTableWidgetItem(rows[i].first));
        table_->setItem(i, 1, new QTableWidgetItem(rows[i].second));
    }
    // The name column fits its text while the value column takes the rest.
    table_->resizeColumnToContents(0);
    show();
    raise();
}

}  // namespace kelvara
