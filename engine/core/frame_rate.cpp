// SPDX-License-Identifier: MIT
// Frame rates measured from time stamps: sorted back into presentation
// order, the mean step, snapped to a common rate.
#include "frame_rate.h"

#include <algorithm>
#include <cmath>

namespace kvx {

namespace {

constexpr double kCommonRates[] = {8,  10, 12, 12.5, 15, 20, 24000 / 1001.0, 24, 25, 30000 / 1001.0,
                                   30, 48000 / 1001.0, 48, 50, 60000 / 1001.0, 60, 100, 120000 / 1001.0, 120};

// The common rate whose error (`error(rate)`) is least and at most
// `tolerance`; 0 when none is that close.
template <typename Error>
double NearestCommonRate(double tolerance, Error&& error) {
    double best = 0, best_error = tolerance;
    for (double common : kCommonRates) {
        const double e = error(common);
        if (e <= best_error) {
            best = common;
            best_error = e;
        }
    }
    return best;
}

}  // namespace

double SnapFrameRate(double rate, double tolerance) {
    const double common = NearestCommonRate(tolerance, [&](double c) { return std::fabs(c - rate); });
    return common != 0 ? common : rate;
}

double FrameRateOfTimes(std::vector<int64_t> times, double unit_ns) {
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < 2 || unit_ns <= 0) return 0;
    std::vector<int64_t> steps(times.size() - 1);
    for (size_t i = 0; i + 1 < times.size(); ++i) steps[i] = times[i + 1] - times[i];
    std::vector<int64_t> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = static_cast<double>(sorted[sorted.size() / 2]);
    double sum = 0;
    size_t count = 0, runs = 0;
    bool in_run = false;
    for (int64_t step : steps) {
        const bool kept = step >= median * 0.5 && step <= median * 1.5;
        if (kept) {
            sum += static_cast<double>(step);
            ++count;
            if (!in_run) ++runs;
        }
        in_run = kept;
    }
    if (count == 0 || sum <= 0) return 0;
    const double mean = sum / static_cast<double>(count) * unit_ns;  // ns
    // Time stamps are rounded to their unit: over a run of steps the error is
    // at most one unit.  A common rate within that error is the rate.
    const double tolerance = static_cast<double>(runs) * unit_ns / static_cast<double>(count);
    const double best = NearestCommonRate(tolerance, [&](double rate) { return std::fabs(1e9 / rate - mean); });
    return best != 0 ? best : 1e9 / mean;
}

}  // namespace kvx
