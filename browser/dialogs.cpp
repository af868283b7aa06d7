// SPDX-License-Identifier: MIT
// The real file and folder dialogs, and the folder picker's check of a typed
// path.
#include "dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#include "messages.h"

namespace kelvara {
namespace {

// The folder picker: a typed path that is not a folder is said and the
// dialog stays open.
class FolderDialog : public QFileDialog {
public:
    FolderDialog(QWidget* parent, const QString& start)
        : QFileDialog(parent, QStringLiteral("フォルダを選択して下さい。"), start) {
        setObjectName("FolderDialog");
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && !QFileInfo(chosen.first()).isDir()) {
            const auto* typed = findChild<QLineEdit*>("fileNameEdit");
            const QString text = typed != nullptr && !typed->text().isEmpty() ? typed->text() : chosen.first();
            kvx::desktop::ShowMessage(text + QStringLiteral(" ディレクトリは存在しません"), this);
            return;
        }
        QFileDialog::accept();
    }
};

// The player picker's view of the file system: folders, to walk through, and
// the files this user may run.  (The dialog's own permission filter cannot
// say this: asked for executable entries, it hides every readable or
// writable one, which leaves nothing.)
class ProgramFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }
};

class RealDialogs : public DialogSink {
public:
    QString SaveFileName(QWidget* parent, const QString& proposed, const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, QString(), proposed, filter);
    }
    QString ProgramFileName(QWidget* parent, const QString& filter) override {
        QFileDialog dialog(parent);
        dialog.setOption(QFileDialog::DontUseNativeDialog);  // the filter below needs Qt's own dialog
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(filter);
        dialog.setProxyModel(new ProgramFilter(&dialog));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    QString FolderName(QWidget* parent, const QString& start) override {
        FolderDialog dialog(parent, start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return QDir::cleanPath(dialog.selectedFiles().first());
    }
};

RealDialogs g_real;
DialogSink* g_sink = &g_real;

}  // namespace

DialogSink& Dialogs() { return *g_sink; }

void SetDialogSink(DialogSink* sink) { g_sink = sink != nullptr ? sink : &g_real; }

}  // namespace kelvara
