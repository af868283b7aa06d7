// SPDX-License-Identifier: MIT
// Ogg files built page by page for the tests: pages with their segment
// tables, the identification headers of Vorbis, Speex and Opus, the Opus
// comment header, and the OGM stream headers of video, audio and text.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace oggtest {

using Data = std::vector<uint8_t>;

inline void PutLE(Data& d, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline Data Cat(std::initializer_list<Data> parts) {
    Data out;
    for (const Data& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Data Text(const std::string& s) { return Data(s.begin(), s.end()); }

struct PageFields {
    uint32_t serial = 0x1234;
    uint32_t sequence = 0;
    uint64_t granule = 0;
    uint8_t header_type = 0;
};

// One page holding whole packets (each gets its lacing values).
inline Data Page(const PageFields& f, std::initializer_list<Data> packets) {
    Data lacing, body;
    for (const Data& p : packets) {
        size_t n = p.size();
        while (n >= 255) {
            lacing.push_back(255);
            n -= 255;
        }
        lacing.push_back(static_cast<uint8_t>(n));
        body.insert(body.end(), p.begin(), p.end());
    }
    Data d = Text("OggS");
    d.push_back(0);
    d.push_back(f.header_type);
    PutLE(d, f.granule, 8);
    PutLE(d, f.serial, 4);
    PutLE(d, f.sequence, 4);
    PutLE(d, 0, 4);  // checksum: not looked at
    d.push_back(static_cast<uint8_t>(lacing.size()));
    return Cat({d, lacing, body});
}

// Vorbis identification header (30 bytes).
inline Data VorbisId(int channels, uint32_t rate, int32_t maximum, int32_t nominal, int32_t minimum) {
    Data d = Cat({{1}, Text("vorbis")});
    PutLE(d, 0, 4);
    d.push_back(static_cast<uint8_t>(channels));
    PutLE(d, rate, 4);
    PutLE(d, static_cast<uint32_t>(maximum), 4);
    PutLE(d, static_cast<uint32_t>(nominal), 4);
    PutLE(d, static_cast<uint32_t>(minimum), 4);
    d.push_back(0xB8);
    d.push_back(1);
    return d;
}

struct SpeexFields {
    uint32_t rate = 16000;
    int32_t mode = 1;
    int32_t channels = 1;
    int32_t bitrate = -1;
    int32_t vbr = 0;
    std::string version = "1.2.1";
};

// Speex header (80 bytes).
inline Data SpeexHeader(const SpeexFields& f) {
    Data d = Text("Speex   ");
    Data version(20, 0);
    std::memcpy(version.data(), f.version.data(), std::min<size_t>(f.version.size(), 20));
    d.insert(d.end(), version.begin(), version.end());
    PutLE(d, 1, 4);   // version id
    PutLE(d, 80, 4);  // header size
    PutLE(d, f.rate, 4);
    PutLE(d, static_cast<uint32_t>(f.mode), 4);
    PutLE(d, 4, 4);  // mode bitstream version
    PutLE(d, static_cast<uint32_t>(f.channels), 4);
    PutLE(d, static_cast<uint32_t>(f.bitrate), 4);
    PutLE(d, 320, 4);  // frame size
    PutLE(d, static_cast<uint32_t>(f.vbr), 4);
    PutLE(d, 1, 4);  // frames per packet
    PutLE(d, 0, 8);  // extra headers, reserved
    PutLE(d, 0, 4);
    return d;
}

inline Data OpusHead(int channels, uint16_t pre_skip, uint32_t input_rate) {
    Data d = Text("OpusHead");
    d.push_back(1);
    d.push_back(static_cast<uint8_t>(channels));
    PutLE(d, pre_skip, 2);
    PutLE(d, input_rate, 4);
    PutLE(d, 0, 3);  // output gain, mapping family
    return d;
}

inline Data OpusTags(const std::string& vendor, const std::vector<std::string>& comments) {
    Data d = Text("OpusTags");
    PutLE(d, vendor.size(), 4);
    d = Cat({d, Text(vendor)});
    PutLE(d, comments.size(), 4);
    for (const std::string& c : comments) {
        PutLE(d, c.size(), 4);
        d = Cat({d, Text(c)});
    }
    return d;
}

// OGM stream header packets (57 bytes with the packet type).
inline Data OgmHeader(const std::string& type, const std::string& subtype, uint64_t time_unit, uint64_t samples_per_unit,
                      uint16_t bits, uint32_t a, uint32_t b) {
    Data d = {1};
    Data t(8, 0), s(4, 0);
    std::memcpy(t.data(), type.data(), std::min<size_t>(type.size(), 8));
    std::memcpy(s.data(), subtype.data(), std::min<size_t>(subtype.size(), 4));
    d = Cat({d, t, s});
    PutLE(d, 56, 4);  // size
    PutLE(d, time_unit, 8);
    PutLE(d, samples_per_unit, 8);
    PutLE(d, 1, 4);       // default length
    PutLE(d, 0x8000, 4);  // buffer size
    PutLE(d, bits, 2);
    PutLE(d, 0, 2);
    PutLE(d, a, 4);
    PutLE(d, b, 4);
    return d;
}

// width and height; time unit in 100 ns
inline Data OgmVideo(const std::string& fourcc, uint64_t time_unit, uint16_t bits, uint32_t width, uint32_t height) {
    return OgmHeader("video", fourcc, time_unit, 10000000, bits, width, height);
}

inline Data OgmAudio(const std::string& subtype, uint32_t rate, uint16_t bits, uint16_t channels, uint32_t avg_bytes) {
    return OgmHeader("audio", subtype, 10000000, rate, bits, channels, avg_bytes);
}

inline Data OgmText() { return OgmHeader("text", "", 10000, 1, 0, 0, 0); }

// An OGM comment packet: the Vorbis comment layout with its own type byte.
inline Data OgmComment() { return Cat({{3}, Text("vorbis"), {13, 0, 0, 0}, Text("ogmmerge v1.5"), {0, 0, 0, 0, 1}}); }

// An OGM data packet: the flags byte, then the payload.
inline Data OgmData(const Data& payload) { return Cat({{0x08}, payload}); }

// A sparse file: `head` at its start, `tail` ending at `data_end`, and a
// hole up to `size`.  False when it cannot be written.
inline bool WriteSparse(const std::string& path, const Data& head, const Data& tail, off_t data_end, off_t size) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
                    ::pwrite(fd, tail.data(), tail.size(), data_end - static_cast<off_t>(tail.size())) ==
                        static_cast<ssize_t>(tail.size()) &&
                    ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

// GetFileFormat and GetInfo on the bytes written to a temporary file.
inline FileInfo AnalyzeBytes(const Data& bytes) { return kvxtest::AnalyzeBytes(bytes, "f.ogg"); }

}  // namespace oggtest
