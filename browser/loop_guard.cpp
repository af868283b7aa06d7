// SPDX-License-Identifier: MIT
#include "loop_guard.h"

namespace kelvara {

LoopGuard::Hold::Hold(LoopGuard& guard) : guard_(guard) {
    // Only the first hold, the one taking the depth from 0 to 1, locks the controls.
    if (guard_.depth_++ == 0 && guard_.lockChanged) guard_.lockChanged(true);
}

LoopGuard::Hold::~Hold() {
    // Inner holds only count down; the outermost release unlocks, then runs a pending close.
    if (--guard_.depth_ > 0) return;
    if (guard_.lockChanged) guard_.lockChanged(false);
    if (guard_.close_requested_ && guard_.closeDue) guard_.closeDue();
}

bool LoopGuard::RequestClose() {
    if (!busy()) return true;
    close_requested_ = true;
    return false;
}

}  // namespace kelvara
