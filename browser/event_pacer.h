// How often a long loop over the list hands control back to the window
// system: often enough that the window answers at once, seldom enough that
// repainting the list does not cost more than the work itself.
#pragma once

#include <QElapsedTimer>

namespace kelvara {

class EventPacer {
public:
    // The time from the end of one hand-back to the next; with one file's
    // work and a repaint on top, the window still handles its events well
    // within a tenth of a second.
    static constexpr qint64 kIntervalMs = 40;

    // True before the first hand-back and once the interval has passed
    // since the last one ended.
    bool due() const { return !clock_.isValid() || clock_.elapsed() >= kIntervalMs; }
    // The loop has handed control back (processed the pending events).
    void handedBack() { clock_.start(); }

private:
    QElapsedTimer clock_;
};

}  // namespace kelvara
