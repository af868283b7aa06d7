// SPDX-License-Identifier: MIT
#include "filelist_model.h"

#include <QBrush>
#include <QColor>

#include "icons.h"

namespace kelvara {

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // Each file takes three model rows; the model is flat, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size() * 3);
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Row 7 is file 2, and 7 % 3 = 1 makes it its folder row.
    const FileEntry& e = entries_[static_cast<size_t>(index.row() / 3)];
    const int row = index.row() % 3;
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            // The column indexes the cell array directly; it stays within 0..3 because columnCount
            // is 4.
            return e.cells[row][column];
        case Qt::DecorationRole: {
            if (column != 0) return {};
            // The folder and notice rows share other_icon; kNoIcon gives no decoration.
            const int icon = row == kFileRow ? e.file_icon : e.other_icon;
            return icon == kNoIcon ? QVariant() : QVariant(ListIcon(icon));
        }
        case Qt::BackgroundRole:
            // The file row's name cell is tinted; the notice row is tinted only when its name cell
            // holds text; the folder row keeps the default background.
            if (row == kFileRow) return QBrush(column == 0 ? QColor(196, 223, 248) : QColor(Qt::white));
            if (row == kNoticeRow && !e.cells[kNoticeRow][kNameColumn].isEmpty())
                return QBrush(column == 0 ? QColor(255, 186, 186) : QColor(Qt::white));
            return {};
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kCaptions[4] = {"ファイル名/サブ/解析内容", "ビデオ/オーディオ/編集ソフト", "サイズ/再時",
                                             "更新日/その他の情報1/2"};
    return section >= 0 && section < 4 ? QString::fromUtf8(kCaptions[section]) : QVariant();
}

void FileListModel::append(FileEntry entry) {
    const int first = rowCount();
    // The new file's three rows are announced before the push so views see rows first..first+2
    // appear.
    beginInsertRows({}, first, first + 2);
    entries_.push_back(std::move(entry));
    endInsertRows();
}

void FileListModel::emitFileChanged(int file) {
    // The change covers the file's whole 3×4 block.
    emit dataChanged(index(file * 3, 0), index(file * 3 + 2, 3));
}

void FileListModel::clear() {
    beginResetModel();
    entries_.clear();
    endResetModel();
}

void FileListModel::remove(int file) {
    beginRemoveRows({}, file * 3, file * 3 + 2);
    entries_.erase(entries_.begin() + file);
    endRemoveRows();
}

void FileListModel::reorder(const std::vector<size_t>& order) {
    std::vector<FileEntry> sorted;
    sorted.reserve(entries_.size());
    // The order must name each current index once; entries are moved out, then the whole vector is
    // replaced under a reset, since any row may change.
    for (size_t from : order) sorted.push_back(std::move(entries_[from]));
    beginResetModel();
    entries_ = std::move(sorted);
    endResetModel();
}

// The stream model has no data of its own: it forwards the file model's structure signals so that
// its rows stay three per file.
StreamTextModel::StreamTextModel(FileListModel* files) : QAbstractTableModel(files), files_(files) {
    connect(files, &QAbstractItemModel::modelReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(files, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(files, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(files, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
    connect(files, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(files, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // A change in any column of the file model maps onto the single stream column.
        emit dataChanged(index(from.row(), 0), index(to.row(), 0));
    });
}

int StreamTextModel::rowCount(const QModelIndex& parent) const { return files_->rowCount(parent); }
int StreamTextModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant StreamTextModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // Row % 3 picks the video, audio or end-position text of file row / 3.
    return files_->entry(index.row() / 3).streams[index.row() % 3];
}

QVariant StreamTextModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0 ? QVariant("Audio") : QVariant();
}

}  // namespace kelvara
