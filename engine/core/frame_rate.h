// SPDX-License-Identifier: MIT
// Frame rates measured from the time stamps of the frames a container
// carries, for streams whose headers state no usable rate.
#pragma once

#include <cstdint>
#include <vector>

namespace kvx {

// Above this a stated frame rate is no real one (a time base, a tick count).
constexpr double kMaxFrameRate = 240;

// Whether a rate a header states can be shown as the stream's rate.
inline bool PlausibleFrameRate(double rate) { return rate > 0 && rate <= kMaxFrameRate; }

// The common frame rate (24000/1001, 25, 30000/1001 ...) nearest `rate`
// when it lies within `tolerance` frames per second of it; else `rate`.
double SnapFrameRate(double rate, double tolerance);

// Frames per second from time stamps in units of `unit_ns` nanoseconds, in
// any order (reordered frames are sorted back): the mean step between
// successive distinct stamps, steps far from the median (frames not read,
// gaps) left out, snapped to a common rate when that lies within the
// stamps' rounding.  0 with fewer than two distinct stamps.
double FrameRateOfTimes(std::vector<int64_t> times, double unit_ns);

}  // namespace kvx
