// SPDX-License-Identifier: MIT
// How often a long loop over the list hands control back to the window
// system: often enough that the window answers at once, seldom enough that
// repainting the list does not cost more than the work itself.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace kelvara {

class EventPacer {
public:
    // The time from the end of one hand-back to the next; with one file's
    // work and a repaint on top, the window still handles its events well
    // within a tenth of a second.
    static constexpr qint64 kIntervalMs = 40;

    // When a hand-back is due (before the first one, and once the interval
    // has passed since the last one ended): `update` brings the window's
    // labels up to date, then the pending events are processed.
    template <typename Update>
    void HandBack(Update&& update) {
        if (clock_.isValid() && clock_.elapsed() < kIntervalMs) return;
        update();
        QCoreApplication::processEvents();
        clock_.start();
    }
    void HandBack() {
        HandBack([] {});
    }

private:
    QElapsedTimer clock_;
};

}  // namespace kelvara
