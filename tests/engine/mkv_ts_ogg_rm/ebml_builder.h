// SPDX-License-Identifier: MIT
// Matroska files built element by element for the tests: EBML elements with
// sizes of any length, the common track entries and blocks, and the analysis
// of the built bytes through the exports.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "test_support.h"

namespace mkvtest {

using Data = std::vector<uint8_t>;

inline Data Cat(std::initializer_list<Data> parts) {
    Data out;
    for (const Data& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The ID's bytes (its marker bits are part of the value).
inline Data IdBytes(uint32_t id) {
    Data out;
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) != 0 || shift == 0 || !out.empty()) out.push_back(static_cast<uint8_t>(id >> shift));
    return out;
}

// A size field of `length` bytes (0: the shortest that holds the value).
inline Data SizeBytes(uint64_t size, int length = 0) {
    if (length == 0) {
        length = 1;
        while (length < 8 && size >= (uint64_t{1} << (7 * length)) - 1) ++length;
    }
    Data out(length);
    uint64_t v = size | (uint64_t{1} << (7 * length));
    for (int i = length - 1; i >= 0; --i, v >>= 8) out[i] = static_cast<uint8_t>(v);
    return out;
}

inline Data El(uint32_t id, const Data& body, int size_length = 0) {
    return Cat({IdBytes(id), SizeBytes(body.size(), size_length), body});
}
// An element whose size field states `size` whatever follows.
inline Data ElSized(uint32_t id, uint64_t size, const Data& body, int size_length = 0) {
    return Cat({IdBytes(id), SizeBytes(size, size_length), body});
}
inline Data Uint(uint32_t id, uint64_t value) {
    Data body;
    do body.insert(body.begin(), static_cast<uint8_t>(value)); while ((value >>= 8) != 0);
    return El(id, body);
}
inline Data Str(uint32_t id, const std::string& s, int size_length = 0) {
    return El(id, Data(s.begin(), s.end()), size_length);
}
inline Data F4(uint32_t id, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return El(id, {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)});
}
inline Data F8(uint32_t id, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    Data body;
    for (int s = 56; s >= 0; s -= 8) body.push_back(static_cast<uint8_t>(u >> s));
    return El(id, body);
}

// The EBML header and a Segment around the given top-level elements.  (The
// header's Void gives every file a zero byte, without which it is text.)
inline Data File(std::initializer_list<Data> top) {
    return Cat({El(0x1A45DFA3, Cat({Str(0x4282, "matroska"), El(0xEC, {0, 0})})), El(0x18538067, Cat(top))});
}
inline Data Info(std::initializer_list<Data> children) { return El(0x1549A966, Cat(children)); }
inline Data Tracks(std::initializer_list<Data> entries) { return El(0x1654AE6B, Cat(entries)); }
inline Data Cluster(std::initializer_list<Data> children) {
    return El(0x1F43B675, Cat({Uint(0xE7, 0), Cat(children)}));
}

// A TrackEntry: number, type, codec, then the rest.
inline Data Track(int number, int type, const std::string& codec, std::initializer_list<Data> rest = {}) {
    return El(0xAE, Cat({Uint(0xD7, number), Uint(0x83, type), Str(0x86, codec), Cat(rest)}));
}
inline Data Video(int width, int height, std::initializer_list<Data> rest = {}) {
    return El(0xE0, Cat({Uint(0xB0, width), Uint(0xBA, height), Cat(rest)}));
}
inline Data Audio(double rate, int channels, std::initializer_list<Data> rest = {}) {
    return El(0xE1, Cat({F8(0xB5, rate), Uint(0x9F, channels), Cat(rest)}));
}
inline Data CodecPrivate(const Data& data) { return El(0x63A2, data); }

// A SimpleBlock (0xA3) or Block (0xA1) without lacing.
inline Data Block(int track, int timecode, const Data& frame, uint32_t id = 0xA3, uint8_t flags = 0x80) {
    return El(id, Cat({{uint8_t(0x80 | track), uint8_t(timecode >> 8), uint8_t(timecode), flags}, frame}));
}
inline Data BlockGroup(int track, int timecode, const Data& frame) {
    return El(0xA0, Block(track, timecode, frame, 0xA1, 0));
}

// GetFileFormat and GetInfo on the bytes written to a temporary file.
// A Cluster at `time` (in timecode units) with its blocks; `unknown_size`
// leaves its size open, as live recordings write it.
inline Data TimedCluster(uint64_t time, const Data& blocks, bool unknown_size = false) {
    const Data body = Cat({Uint(0xE7, time), blocks});
    return unknown_size ? ElSized(0x1F43B675, 0x7F, body, 1) : El(0x1F43B675, body);
}

// SimpleBlocks of track 1 at the given relative times, `bytes` each.
inline Data BlocksAt(std::initializer_list<int> times, size_t bytes = 60) {
    Data out;
    for (int t : times) out = Cat({out, Block(1, t, Data(bytes, 0x21))});
    return out;
}

inline FileInfo AnalyzeBytes(const Data& bytes) { return kvxtest::AnalyzeBytes(bytes, "f.mkv"); }

}  // namespace mkvtest
