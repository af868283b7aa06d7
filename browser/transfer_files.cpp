// SPDX-License-Identifier: MIT
// The copy and move commands' loop over the chosen files.
#include "transfer_files.h"

#include "file_operations.h"
#include "filelist_model.h"
#include "program_start.h"

namespace kelvara {

// Only an empty folder text is refused. The message names the command, copy or move, and the
// caller then ends it; any other text passes here unchecked.
bool TargetChosen(const QString& folder, bool move, const CommandSeams& seams) {
    if (!folder.isEmpty()) return true;
    seams.tell(move ? QStringLiteral("移動先が指定されなかったので中断します")
                    : QStringLiteral("コピー先が指定されなかったので中断します"));
    return false;
}

void TransferFiles(FileListModel& list, const QList<int>& files, const QString& folder, bool move,
                   const CommandSeams& seams) {
    // Yes replaces, No leaves this file, Cancel stops the command.
    const ReplaceQuestion replace = [&](const QString& target) {
        // Cancel, like any answer outside the three, leaves the switch and becomes kAbort, which
        // the loop below treats as the end of the whole command.
        switch (seams.ask(target + QStringLiteral("\r\nこの名前のファイルは既にあります。置き換えますか?"))) {
            case kvx::desktop::Answer::kYes: return Replace::kYes;
            case kvx::desktop::Answer::kNo: return Replace::kSkip;
            case kvx::desktop::Answer::kCancel: break;
        }
        return Replace::kAbort;
    };
    const int total = static_cast<int>(files.size());
    for (int i = 0; i < total; ++i) {
        const int file = files[i];
        const FileEntry& e = list.entry(file);
        // Progress is reported with fraction 0 before the file is touched. A false return ends the
        // loop there, and the files already handled stay where they went.
        if (!seams.progress({&e, i, total, 0})) break;
        // Reports the copied share of this file, for example 1 MiB of 4 MiB gives 0.25. The
        // progress answer is handed back to CopyInto or MoveInto.
        const CopyProgress pieces = [&](uint64_t copied, uint64_t size) {
            return seams.progress({&e, i, total, static_cast<double>(copied) / static_cast<double>(size)});
        };
        const QByteArray path = e.nativePath();
        const Transfer done = move ? MoveInto(path, folder, replace, pieces) : CopyInto(path, folder, replace, pieces);
        // Aborted and stopped both end the command. A failure is told with the system's text, and
        // the loop then goes on to the next file.
        if (done.result == TransferResult::kAborted || done.result == TransferResult::kStopped) break;
        if (done.result == TransferResult::kFailed)
            seams.tell(e.path() + (move ? QStringLiteral("の移動に失敗しました") : QStringLiteral("のコピーに失敗しました")) +
                       "\r\n" + done.error);
        // Only a completed move changes the list entry, which is pointed at the target folder
        // given through WithSlash.
        if (move && done.result == TransferResult::kDone)
            list.edit(file, [&](FileEntry& moved) { moved.MoveTo(kvx::desktop::WithSlash(folder)); });
    }
}

}  // namespace kelvara
