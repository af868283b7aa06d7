// SPDX-License-Identifier: MIT
// ASF files: a byte scan of the file's head for the GUIDs of the header
// objects, the stream and codec facts they hold, and the report.
#include "asf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "buffer.h"
#include "bytes.h"
#include "codec_ids.h"
#include "cp932.h"
#include "frame_rate.h"
#include "mediafile.h"
#include "record.h"
#include "riff_formats.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr int kAsfStreams = 10;  // streams of each kind, and extended entries, kept
constexpr size_t kKindsMax = 20;
constexpr size_t kProtectionMax = 15;
constexpr size_t kFirstRead = 64 << 10;  // the header normally lies in the first few KiB
// A video stream's frame rate measured over at most this many of its frames,
// in at most this many data packets.
constexpr size_t kRateTimes = 64;
constexpr size_t kRatePackets = 256;
constexpr size_t kRateIdlePackets = 64;  // packets in a row without a frame's start end the count

enum class AsfGuid {
    kData, kFileProperties, kStreamBitrate, kVideoMedia, kAudioMedia, kCodecList,
    kExtendedContentDescription, kMetadataLibrary, kContentEncryption, kExtendedContentEncryption,
    kExtendedStreamProperties, kLanguageList,
};

// The GUIDs that change the report, as their 16 bytes are stored.
struct GuidEntry {
    uint8_t bytes[16];
    AsfGuid id;
    const char* name;
};

constexpr GuidEntry kGuids[] = {
    {{0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C},
     AsfGuid::kData, "Data"},
    {{0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65},
     AsfGuid::kFileProperties, "File Properties"},
    {{0xCE, 0x75, 0xF8, 0x7B, 0x8D, 0x46, 0xD1, 0x11, 0x8D, 0x82, 0x00, 0x60, 0x97, 0xC9, 0xA2, 0xB2},
     AsfGuid::kStreamBitrate, "Stream Bitrate Properties"},
    {{0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B},
     AsfGuid::kVideoMedia, "Video Media"},
    {{0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B},
     AsfGuid::kAudioMedia, "Audio Media"},
    {{0x40, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11, 0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6},
     AsfGuid::kCodecList, "Codec List"},
    {{0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50},
     AsfGuid::kExtendedContentDescription, "Extended Content Description"},
    {{0x94, 0x1C, 0x23, 0x44, 0x98, 0x94, 0xD1, 0x49, 0xA1, 0x41, 0x1D, 0x13, 0x4E, 0x45, 0x70, 0x54},
     AsfGuid::kMetadataLibrary, "Metadata Library"},
    {{0xFB, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11, 0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E},
     AsfGuid::kContentEncryption, "Content Encryption"},
    {{0x14, 0xE6, 0x8A, 0x29, 0x22, 0x26, 0x17, 0x4C, 0xB9, 0x35, 0xDA, 0xE0, 0x7E, 0xE9, 0x28, 0x9C},
     AsfGuid::kExtendedContentEncryption, "Extended Content Encryption"},
    {{0xCB, 0xA5, 0xE6, 0x14, 0x72, 0xC6, 0x32, 0x43, 0x83, 0x99, 0xA9, 0x69, 0x52, 0x06, 0x5B, 0x5A},
     AsfGuid::kExtendedStreamProperties, "Extended Stream Properties"},
    {{0xA9, 0x46, 0x43, 0x7C, 0xE0, 0xEF, 0xFC, 0x4B, 0xB2, 0x29, 0x39, 0x3E, 0xDE, 0x41, 0x5C, 0x85},
     AsfGuid::kLanguageList, "Language List"},
};

// Whether a byte starts one of the GUIDs: the scan looks further only there.
struct FirstBytes {
    bool starts[256] = {};
    constexpr FirstBytes() {
        for (const GuidEntry& g : kGuids) starts[g.bytes[0]] = true;
    }
};
constexpr FirstBytes kFirstBytes;

const GuidEntry* FindGuid(const uint8_t* p) {
    if (!kFirstBytes.starts[p[0]]) return nullptr;
    for (const GuidEntry& g : kGuids)
        if (p[0] == g.bytes[0] && std::memcmp(p, g.bytes, 16) == 0) return &g;
    return nullptr;
}

// The head of the file, read as far as the scan needs it and never beyond
// the read size: the header objects normally take a few KiB of it.
class AsfHead {
public:
    AsfHead(MediaFile& f, uint32_t limit) : f_(f), limit_(limit) {}

    // True when the bytes [pos, pos + n) have been read.
    bool Have(uint64_t pos, uint64_t n) {
        if (pos + n <= bytes_.size()) return true;
        if (pos + n > limit_ || failed_) return false;
        Grow(std::max<uint64_t>(pos + n, std::max<uint64_t>(kFirstRead, bytes_.size() * 2)));
        return pos + n <= bytes_.size();
    }
    const uint8_t* at(uint64_t pos) const { return bytes_.data() + pos; }
    size_t size() const { return bytes_.size(); }
    // Reads on to `end` (at most the limit) in one read, for a walk whose
    // reach is known: the walk's Have() then finds its bytes held.
    void Reach(uint64_t end) {
        if (end > bytes_.size() && !failed_) Grow(end);
    }

private:
    void Grow(uint64_t want) {
        const size_t from = bytes_.size();
        const size_t to = static_cast<size_t>(std::min<uint64_t>(want, limit_));
        if (!TryResize(bytes_, to) || SeekMediaFile(f_, static_cast<int64_t>(from), kSeekBegin) != from) {
            failed_ = true;
            return;
        }
        const uint32_t got = ReadMediaFile(f_, bytes_.data() + from, static_cast<uint32_t>(to - from), kCallerKeeps);
        bytes_.resize(from + got);
        if (got < to - from) failed_ = true;  // the file ends (or fails) before the read size
    }

    MediaFile& f_;
    uint64_t limit_;
    ByteBlock bytes_;
    bool failed_ = false;
};

struct AsfVideoStream {
    int32_t number = 0;  // the stream number of its stream properties
    int32_t width = 0, height = 0;
    uint16_t bit_count = 0;
    std::string fourcc;
    double bitrate = 0;  // bit/s
    double framerate = 0;
};

// An extended stream properties entry: the stream's bit rate and frame rate.
struct AsfExtendedEntry {
    uint32_t bitrate;
    double framerate;
    int number = 0;          // the stream it describes
    int language_index = 0;  // into the language list
};

struct AsfInfo {
    double playtime = 0;
    uint32_t max_bitrate = 0;
    uint32_t packet_size = 0;  // of the data packets (File Properties' minimum, which equals the maximum)
    std::string kinds;  // 'v' or 'a' per stream properties object, in file order
    std::vector<AsfVideoStream> video;
    std::vector<WaveFormatEx> audio;
    std::vector<AsfExtendedEntry> extended;  // in file order
    std::vector<int> audio_numbers;          // the stream number of each audio stream
    std::vector<std::string> languages;      // the language list's RFC 1766 tags ("en-us"), UTF-8
    std::string video_codec_name, audio_codec_name, audio_description;
    std::string protection_type;
    bool extended_encryption = false;
};

void AddKind(AsfInfo& a, char kind) {
    if (a.kinds.size() < kKindsMax) a.kinds += kind;
}

// An audio stream's bit rate: its average bytes per second x 8.
uint32_t AudioBitrate(const WaveFormatEx& w) { return w.avg_bytes * 8u; }

// A 16-bit field at `pos`, which then moves past it; false when the field
// reaches past `end`.
bool TakeU16(AsfHead& h, uint64_t& pos, uint64_t end, uint64_t& value) {
    if (pos + 2 > end || !h.Have(pos, 2)) return false;
    value = ReadU16LE(h.at(pos));
    pos += 2;
    return true;
}

// A count of 16-bit characters and the characters: the non-zero low bytes.
// False when the text reaches past `end`.
bool ReadWideText(AsfHead& h, uint64_t& pos, uint64_t end, std::string& out) {
    uint64_t count = 0;
    if (!TakeU16(h, pos, end, count)) return false;
    if (pos + 2 * count > end || !h.Have(pos, 2 * count)) return false;
    out.clear();
    for (uint64_t i = 0; i < count; ++i) {
        const char c = static_cast<char>(h.at(pos)[2 * i]);
        if (c != 0 && out.size() < kLineText) out += c;
    }
    pos += 2 * count;
    return true;
}

void ReadCodecList(AsfHead& h, uint64_t at, AsfInfo& a) {
    if (!h.Have(at, 44)) return;
    const uint64_t object_end = at + std::max<uint64_t>(ReadU64LE(h.at(at + 16)), 44);
    const uint32_t count = ReadU32LE(h.at(at + 40));
    uint64_t pos = at + 44;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t type = 0, information = 0;
        std::string name, description;
        if (!TakeU16(h, pos, object_end, type)) return;
        if (!ReadWideText(h, pos, object_end, name) || !ReadWideText(h, pos, object_end, description)) return;
        if (type == 2) {
            a.audio_codec_name = name;
            a.audio_description = description;
        } else if (type == 1) {
            name.erase(name.find_last_not_of(' ') + 1);
            if (!description.empty() && description[0] != ' ') name += " " + description;
            a.video_codec_name = name;
        }
        if (!TakeU16(h, pos, object_end, information)) return;
        pos += information;  // codec information
    }
}

void ReadContentEncryption(AsfHead& h, uint64_t at, AsfInfo& a) {
    if (!h.Have(at, 28)) return;
    const uint64_t type_at = at + 28 + uint64_t{ReadU32LE(h.at(at + 24))};
    if (!h.Have(type_at, 4)) return;
    const uint64_t length = std::min<uint64_t>(ReadU32LE(h.at(type_at)), kProtectionMax);
    std::string type;
    for (uint64_t i = 0; i < length && h.Have(type_at + 4 + i, 1); ++i) {
        const uint8_t c = *h.at(type_at + 4 + i);
        if (c < 0x20 || c >= 0x7F) break;
        type += static_cast<char>(c);
    }
    a.protection_type = type;
}

// Walks the head one byte at a time up to the data object; returns the
// offset where the walk ended.
// The language list: a count, then each tag's length in bytes and its
// UTF-16LE characters.
void ReadLanguageList(AsfHead& h, uint64_t pos, AsfInfo& a) {
    if (!h.Have(pos, 26)) return;
    const uint16_t count = ReadU16LE(h.at(pos + 24));
    uint64_t at = pos + 26;
    for (uint16_t i = 0; i < count && i < kAsfStreams * 4 && h.Have(at, 1); ++i) {
        const uint8_t length = *h.at(at);
        if (!h.Have(at + 1, length)) return;
        std::u16string tag;
        for (size_t k = 0; k + 1 < length; k += 2) {
            const char16_t c = ReadU16LE(h.at(at + 1 + k));
            if (c == 0) break;
            tag += c;
        }
        std::string utf8;
        Utf16ToUtf8(tag, utf8);
        a.languages.push_back(std::move(utf8));
        at += 1 + uint64_t{length};
    }
}

// The language the extended entry of stream `number` names, or "".
std::string LanguageOf(const AsfInfo& a, int number) {
    for (const AsfExtendedEntry& e : a.extended)
        if (e.number == number && e.language_index >= 0 && static_cast<size_t>(e.language_index) < a.languages.size())
            return a.languages[static_cast<size_t>(e.language_index)];
    return "";
}

uint64_t ScanHeader(AsfHead& h, AsfInfo& a) {
    uint64_t pos = 0;
    for (; h.Have(pos, 16); ++pos) {
        // The bytes read so far, passed over where no GUID can start.
        for (const uint64_t held = h.size() - 15; pos < held && !kFirstBytes.starts[*h.at(pos)];) ++pos;
        if (!h.Have(pos, 16)) break;
        const GuidEntry* g = FindGuid(h.at(pos));
        if (g == nullptr) continue;
        Trace("asf: %s at %llu", g->name, static_cast<unsigned long long>(pos));
        switch (g->id) {
        case AsfGuid::kData:
            return pos;
        case AsfGuid::kFileProperties:
            if (!h.Have(pos, 104)) break;
            a.playtime = ReadU64LE(h.at(pos + 64)) * 1e-7 - ReadU64LE(h.at(pos + 80)) * 0.001;
            if (ReadU32LE(h.at(pos + 92)) == ReadU32LE(h.at(pos + 96))) a.packet_size = ReadU32LE(h.at(pos + 92));
            a.max_bitrate = ReadU32LE(h.at(pos + 100));
            break;
        case AsfGuid::kStreamBitrate:
            if (h.Have(pos, 26)) pos += 25 + 6 * uint64_t{ReadU16LE(h.at(pos + 24))};
            break;
        case AsfGuid::kVideoMedia: {
            if (!h.Have(pos, 85)) break;
            AddKind(a, 'v');
            if (a.video.size() >= kAsfStreams) break;
            const uint8_t* d = h.at(pos);
            const BitmapInfoHeader bih = ReadBitmapInfoHeader(d + 65);
            AsfVideoStream v;
            v.number = ReadU16LE(d + 48) & 0x7F;  // the stream properties' flags, after the type GUID
            v.width = static_cast<uint16_t>(ReadU32LE(d + 69));
            v.height = static_cast<uint16_t>(ReadU32LE(d + 73));
            v.bit_count = bih.bit_count;
            v.fourcc = bih.compression;
            a.video.push_back(v);
            break;
        }
        case AsfGuid::kAudioMedia: {
            if (!h.Have(pos, 70)) break;
            AddKind(a, 'a');
            if (a.audio.size() >= kAsfStreams) break;
            a.audio.push_back(ReadWaveFormatEx(h.at(pos + 54)));
            a.audio_numbers.push_back(ReadU16LE(h.at(pos + 48)) & 0x7F);
            break;
        }
        case AsfGuid::kCodecList:
            ReadCodecList(h, pos, a);
            break;
        case AsfGuid::kExtendedContentDescription:
        case AsfGuid::kMetadataLibrary:
            if (h.Have(pos, 24)) {
                const uint64_t size = ReadU64LE(h.at(pos + 16));
                if (size > UINT32_MAX) return pos;  // beyond any read size
                if (size > 0) pos += size - 1;
            }
            break;
        case AsfGuid::kContentEncryption:
            ReadContentEncryption(h, pos, a);
            break;
        case AsfGuid::kExtendedContentEncryption:
            a.extended_encryption = true;
            break;
        case AsfGuid::kExtendedStreamProperties: {
            if (!h.Have(pos, 80) || a.extended.size() >= kAsfStreams) break;
            const uint32_t per_frame = ReadU32LE(h.at(pos + 76));
            a.extended.push_back({ReadU32LE(h.at(pos + 40)), per_frame != 0 ? 1 / (per_frame * 1e-7) : 0,
                                  ReadU16LE(h.at(pos + 72)) & 0x7F, ReadU16LE(h.at(pos + 74))});
            break;
        }
        case AsfGuid::kLanguageList:
            ReadLanguageList(h, pos, a);
            break;
        }
    }
    return pos;
}

// The video streams' bit rates and frame rates: the extended entries left
// once those of the audio streams are taken out, or, without extended
// entries, the maximum bit rate less the audio streams' rates.
void AssignVideoRates(AsfInfo& a) {
    if (a.extended.empty()) {
        double audio = 0;
        for (const WaveFormatEx& w : a.audio) audio += AudioBitrate(w);
        const double rest = std::max(0.0, a.max_bitrate - audio);
        for (AsfVideoStream& v : a.video) v.bitrate = rest;
        return;
    }
    struct Entry {
        uint32_t bitrate;
        double framerate;
        char kind;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < a.extended.size(); ++i)
        entries.push_back({a.extended[i].bitrate, a.extended[i].framerate, i < a.kinds.size() ? a.kinds[i] : ' '});
    for (auto it = entries.begin(); it != entries.end();) {
        const bool audio = std::any_of(a.audio.begin(), a.audio.end(),
                                       [&](const WaveFormatEx& w) { return AudioBitrate(w) == it->bitrate; });
        it = audio ? entries.erase(it) : it + 1;
    }
    while (entries.size() > a.video.size()) {
        auto first_video = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.kind == 'v'; });
        auto audio = std::find_if(entries.begin(), first_video, [](const Entry& e) { return e.kind == 'a'; });
        if (audio == first_video) break;
        entries.erase(audio);
    }
    for (size_t i = 0; i < a.video.size() && i < entries.size(); ++i) {
        a.video[i].bitrate = entries[i].bitrate;
        a.video[i].framerate = entries[i].framerate;
    }
}

// A field of 0, 1, 2 or 4 bytes by its two-bit length type.
bool TakeSized(const uint8_t* p, size_t n, size_t& at, int type, uint32_t& value) {
    static constexpr size_t kBytes[4] = {0, 1, 2, 4};
    const size_t len = kBytes[type & 3];
    if (at + len > n) return false;
    value = len == 0 ? 0 : len == 1 ? p[at] : len == 2 ? ReadU16LE(p + at) : ReadU32LE(p + at);
    at += len;
    return true;
}

// The presentation times (ms) of the media objects whose first bytes the
// payloads of one data packet carry, for the video streams whose rate is
// unknown: how many it took.
size_t ReadPacketTimes(const uint8_t* p, size_t n, const AsfInfo& a, std::vector<std::vector<int64_t>>& times) {
    size_t at = 0, taken = 0;
    if (n == 0) return 0;
    if (p[0] & 0x80) at = 1 + (p[0] & 0x0F);  // error correction data
    if (at + 2 > n) return 0;
    const uint8_t length_flags = p[at], property_flags = p[at + 1];
    at += 2;
    uint32_t ignored = 0;
    if (!TakeSized(p, n, at, length_flags >> 5, ignored) || !TakeSized(p, n, at, length_flags >> 1, ignored) ||
        !TakeSized(p, n, at, length_flags >> 3, ignored))
        return 0;
    at += 6;  // send time, duration
    uint32_t payloads = 1;
    int payload_length_type = 0;
    const bool multiple = (length_flags & 1) != 0;
    if (multiple) {
        if (at >= n) return 0;
        payloads = p[at] & 0x3F;
        payload_length_type = p[at] >> 6;
        ++at;
    }
    for (uint32_t i = 0; i < payloads && at < n; ++i) {
        const int stream = p[at++] & 0x7F;
        uint32_t object = 0, offset = 0, replicated = 0, length = 0;
        if (!TakeSized(p, n, at, property_flags >> 4, object) || !TakeSized(p, n, at, property_flags >> 2, offset) ||
            !TakeSized(p, n, at, property_flags, replicated) || at + replicated > n)
            return taken;
        // A compressed payload (replicated length 1) holds the time in the offset field.
        int64_t time = -1;
        if (replicated >= 8) time = ReadU32LE(p + at + 4);
        else if (replicated == 1) time = offset;
        const bool starts_object = replicated == 1 || offset == 0;
        at += replicated;
        if (replicated == 1) ++at;  // presentation time delta
        if (multiple && !TakeSized(p, n, at, payload_length_type, length)) return taken;
        for (size_t v = 0; v < a.video.size(); ++v)
            if (a.video[v].number == stream && a.video[v].framerate == 0 && time >= 0 && starts_object &&
                times[v].size() < kRateTimes) {
                times[v].push_back(time);
                ++taken;
            }
        if (!multiple) return taken;
        at += length;
    }
    return taken;
}

// Without an average time per frame, the video streams' frame rates from the
// presentation times of their media objects in the data packets read.
void MeasureVideoFrameRates(AsfHead& h, uint64_t data, AsfInfo& a) {
    const bool wanted = std::any_of(a.video.begin(), a.video.end(), [](const AsfVideoStream& v) { return v.framerate == 0; });
    if (!wanted || a.packet_size < 16 || !h.Have(data, 50)) return;
    std::vector<std::vector<int64_t>> times(a.video.size());
    // The packets the data object holds (0: not stated).
    const uint64_t stated = ReadU64LE(h.at(data + 40));
    const uint64_t limit = stated != 0 ? std::min<uint64_t>(stated, kRatePackets) : kRatePackets;
    uint64_t pos = data + 50;
    h.Reach(pos + limit * a.packet_size);
    size_t idle = 0;
    for (size_t packets = 0; packets < limit && idle < kRateIdlePackets && h.Have(pos, a.packet_size);
         ++packets, pos += a.packet_size) {
        idle = ReadPacketTimes(h.at(pos), a.packet_size, a, times) > 0 ? 0 : idle + 1;
        if (std::all_of(times.begin(), times.end(), [](const auto& t) { return t.size() >= kRateTimes; })) break;
    }
    for (size_t v = 0; v < a.video.size(); ++v)
        if (a.video[v].framerate == 0) a.video[v].framerate = FrameRateOfTimes(std::move(times[v]), 1e6);
}

std::string VideoCodecText(const AsfInfo& a) {
    if (!a.video_codec_name.empty()) return a.video_codec_name;
    const std::string fourcc = a.video.empty() ? std::string() : a.video[0].fourcc;
    if (fourcc == "WMV3") return "Windows Media Video 9";
    if (fourcc == "WMV2") return "Windows Media Video 8";
    if (fourcc == "WMV1") return "Windows Media Video 7";
    return fourcc.empty() ? "Windows Media Video Series" : "";
}

void WriteReport(const AsfInfo& a, FileInfo* fi) {
    const std::string video_codec = VideoCodecText(a);
    for (const AsfVideoStream& v : a.video) {
        StreamFields fields;
        if (ActiveFields() != nullptr) {
            fields.id = v.number;
            fields.codec = CodecIdOfFourcc(v.fourcc);
            if (v.width > 0 && v.height > 0) {
                fields.width = v.width;
                fields.height = v.height;
            }
            if (PlausibleFrameRate(v.framerate)) SetFrameRate(fields, v.framerate);
            if (v.bitrate > 0) fields.bit_rate = v.bitrate;
            fields.language = LanguageOf(a, v.number);
        }
        AddVideoLine(fi, Sprintf("[%s] %dx%d %dbit %s %.3ffps %.3fkbps", video_codec.c_str(), v.width, v.height,
                                 v.bit_count, v.fourcc.c_str(), v.framerate, v.bitrate * 0.001)
                             .c_str(),
                     std::move(fields));
    }
    const std::string audio_codec = a.audio_codec_name.empty() ? "Windows Media Audio Series" : a.audio_codec_name;
    for (size_t i = 0; i < a.audio.size(); ++i) {
        const WaveFormatEx& w = a.audio[i];
        std::string line = Sprintf("[%s] %uHz %dch %.3fkbps %dbit", audio_codec.c_str(), w.samplerate, w.channels,
                                   w.avg_bytes * 8 * 0.001, w.bits);
        if (i == 0 && !a.audio_description.empty()) line += " [" + a.audio_description + "]";
        StreamFields fields;
        fields.codec = CodecIdOfWaveFormat(w.format_tag);
        if (w.samplerate > 0 && w.samplerate <= INT32_MAX) fields.sample_rate = static_cast<int>(w.samplerate);
        if (w.channels > 0) fields.channels = w.channels;
        if (w.avg_bytes > 0) fields.bit_rate = w.avg_bytes * 8.0;
        if (ActiveFields() != nullptr && i < a.audio_numbers.size()) {
            fields.id = a.audio_numbers[i];
            fields.language = LanguageOf(a, a.audio_numbers[i]);
        }
        AddAudioLine(fi, line.c_str(), std::move(fields));
    }
    fi->playtime = std::max(0.0, a.playtime);
    std::string protection = a.protection_type;
    if (protection.empty() && a.extended_encryption) protection = "DRM";
    SetText(fi->label, protection.empty() ? "[Windows Media]" : Sprintf("[Windows Media(%s)]", protection.c_str()).c_str());
}

}  // namespace

int ParseAsf(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    uint64_t read_size = std::max<uint32_t>(fi->max_read_size, kAsfDefaultReadSize);
    read_size = std::min<uint64_t>(read_size, f.size);
    fi->max_read_size = static_cast<uint32_t>(read_size);

    AsfHead head(f, static_cast<uint32_t>(read_size));
    if (!head.Have(0, 1)) return 1;
    AsfInfo a;
    const uint64_t end = ScanHeader(head, a);
    AssignVideoRates(a);
    MeasureVideoFrameRates(head, end, a);
    Trace("asf: scan ended at %llu of %zu bytes read; streams '%s', %zu extended entries",
          static_cast<unsigned long long>(end), head.size(), a.kinds.c_str(), a.extended.size());
    WriteReport(a, fi);
    return 0;
}

}  // namespace kvx
