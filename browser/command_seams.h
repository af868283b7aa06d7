// SPDX-License-Identifier: MIT
// What the commands over listed files (copy, move, delete, rename, trim,
// extension fix) need from the window: its questions, its messages, and the
// progress report through which a long loop hands control back.
#pragma once

#include <QString>
#include <functional>

#include "filelist.h"
#include "messages.h"

namespace kelvara {

// Where a loop over files stands: the file whose turn it is, how many of
// `total` files are behind it, and the share of this file done (0 to 1).
struct LoopProgress {
    const FileEntry* entry = nullptr;
    int done = 0;
    int total = 0;
    double part = 0;
};

// The window fills these with its message boxes and progress window; tests
// fill them with recorders.
struct CommandSeams {
    std::function<void(const QString& text)> tell;               // a box with OK
    std::function<bool(const QString& question)> confirm;        // Yes (true) or No
    std::function<kvx::desktop::Answer(const QString& question)> ask;  // Yes, No or Cancel
    // Called before each file and between the pieces of a long copy; the
    // window hands control back here when it is time.  False when the user
    // has asked the loop to stop.
    std::function<bool(const LoopProgress& at)> progress;
};

}  // namespace kelvara
