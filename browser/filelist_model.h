// SPDX-License-Identifier: MIT
// The file list behind ListView1 (three rows per file) and the hidden stream
// list behind ListView2.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "filelist.h"

namespace kelvara {

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int fileCount() const { return static_cast<int>(entries_.size()); }
    const std::vector<FileEntry>& entries() const { return entries_; }
    const FileEntry& entry(int file) const { return entries_[static_cast<size_t>(file)]; }

    void append(FileEntry entry);
    // Edits one file's rows and tells the views.
    template <typename Edit>
    void edit(int file, Edit&& change) {
        change(entries_[static_cast<size_t>(file)]);
        emitFileChanged(file);
    }
    void clear();
    // Removes one file's three rows and stream texts.
    void remove(int file);
    // Puts the files in the given order (element i: the file that goes to i).
    void reorder(const std::vector<size_t>& order);

private:
    void emitFileChanged(int file);
    std::vector<FileEntry> entries_;
};

// One column "Audio": the three stream texts of each file, row by row.
class StreamTextModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StreamTextModel(FileListModel* files);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    FileListModel* files_;
};

}  // namespace kelvara
