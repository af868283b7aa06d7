// SPDX-License-Identifier: MIT
#include "file_fields.h"

#include <memory>

#include "fields_json.h"
#include "qtext.h"

namespace kelvara {

QList<FieldRow> FieldRowsOf(const kvx::desktop::KvxApi& api, const FileEntry& entry,
                            const kvx::desktop::ReadOptions& options) {
    QList<FieldRow> rows;
    // Without GetInfoFields the library has no structured export, so the list stays empty.
    if (api.GetInfoFields == nullptr) return rows;
    auto fi = std::make_unique<FileInfo>();
    auto fields = std::make_unique<KvxFields>();
    // A path that cannot be prepared or analysed also gives an empty list, which the caller cannot
    // tell apart from a missing export.
    if (kvx::desktop::PrepareRecord(*fi, kvx::desktop::ToU16(entry.path())) != kvx::desktop::PathStatus::kOk ||
        !kvx::desktop::DetectAndAnalyze(api, *fi, options, {}, fields.get()))
        return rows;
    // Each name and value is read as UTF-8 into the row.
    for (const auto& [name, value] : kvx::desktop::FieldRows(kvx::desktop::FieldsJson(*fields)))
        rows << FieldRow(QString::fromStdString(name), QString::fromStdString(value));
    return rows;
}

}  // namespace kelvara
