// SPDX-License-Identifier: MIT
// The rule that keeps the file list still while a long loop runs over it (a
// folder scan, a batch analysis, the analysis of dropped or given files).
// The loops hand control to the window system between files, so any command
// could run inside them; while one runs, every command that changes the list
// is refused, and the controls that start such commands stay locked until
// the loop that locked them has ended.
#pragma once

#include <functional>

namespace kelvara {

class LoopGuard {
public:
    // Called with true when the first loop starts and with false when the
    // last one has ended: the window locks and unlocks its controls there.
    std::function<void(bool locked)> lockChanged;
    // Called once the last loop has ended after a close was asked for.
    std::function<void()> closeDue;

    // What a running loop holds; the last one released unlocks the controls.
    class Hold {
    public:
        explicit Hold(LoopGuard& guard);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        LoopGuard& guard_;
    };

    bool busy() const { return depth_ > 0; }
    // Asked first by every command that changes the list: drops, clearing,
    // listing again, sorting, deleting and renaming files.  A command that
    // is refused does nothing.
    bool mayChangeList() const { return depth_ == 0; }

    // The window is asked to close: true when it may close now.  Otherwise
    // the running loop is to stop at its next file (closeRequested()), and
    // closeDue follows when it has ended.
    bool RequestClose();
    bool closeRequested() const { return close_requested_; }

private:
    int depth_ = 0;
    bool close_requested_ = false;
};

}  // namespace kelvara
