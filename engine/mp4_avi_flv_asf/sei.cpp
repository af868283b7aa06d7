// SPDX-License-Identifier: MIT
#include "sei.h"

#include <algorithm>
#include <vector>

#include "bitreader.h"
#include "bytes.h"

namespace kvx {
namespace {

// SEI payload types handled: registered ITU-T T.35 user data, mastering display colour volume, and
// content light level.
constexpr int kUserDataRegistered = 4, kMasteringDisplay = 137, kContentLightLevel = 144;

// Only the first bytes after the country code are tested, so a payload cut short still gives its
// marks: provider 0x003C with code 0x0001 and byte 4 sets hdr10plus; provider 0x0031 with the
// matching four-byte identifier and type 3 sets captions.
void ReadUserData(const uint8_t* p, size_t n, SeiFields& sei) {
    if (n < 3 || p[0] != 0xB5) return;  // ITU-T T.35 country code: United States
    const uint16_t provider = ReadU16BE(p + 1);
    if (provider == 0x003C && n >= 6 && ReadU16BE(p + 3) == 0x0001 && p[5] == 4) sei.hdr10plus = true;
    if (provider == 0x0031 && n >= 8 && ReadU32BE(p + 3) == 0x47413934 && p[7] == 0x03) sei.captions = true;
}

}  // namespace

void ReadSeiNal(const uint8_t* data, size_t length, SeiFields& sei) {
    if (data == nullptr || length == 0) return;
    // Unescaping removes the emulation-prevention bytes so that message sizes count real payload
    // bytes; at most the first 64 KiB are taken.
    const std::vector<uint8_t> bytes = UnescapeNal(data, std::min<size_t>(length, 1 << 16));
    const uint8_t* b = bytes.data();
    const size_t n = bytes.size();
    // A message needs at least a type byte and a size byte; a 0x80 byte where a message would
    // start is the trailing stop bit and ends the list.
    size_t at = 0;
    // Each message: type and size as runs of 0xFF plus a last byte, then the payload.
    while (at + 2 <= n && b[at] != 0x80) {
        // Example: bytes FF 89 04 give type 255 + 137 = 392 and size 4.
        uint32_t type = 0, size = 0;
        while (at < n && b[at] == 0xFF) type += b[at++];
        if (at >= n) return;
        type += b[at++];
        while (at < n && b[at] == 0xFF) size += b[at++];
        if (at >= n) return;
        size += b[at++];
        // Comparing against n - at rather than adding at + size avoids overflow with a huge size.
        if (size > n - at) {
            // Cut by the end of the bytes held: a caption or HDR10+ mark needs
            // only the message's first bytes.
            if (type == kUserDataRegistered) ReadUserData(b + at, n - at, sei);
            return;
        }
        const uint8_t* p = b + at;
        // The mastering display payload is eight 16-bit primary and white-point codes followed by
        // two 32-bit luminance values, 24 bytes in all; a shorter payload is skipped.
        if (type == kMasteringDisplay && size >= 24) {
            uint16_t xy[8];
            for (int i = 0; i < 8; ++i) xy[i] = ReadU16BE(p + 2 * i);
            sei.mastering = MasteringFromCodes(xy, ReadU32BE(p + 16), ReadU32BE(p + 20));
        } else if (type == kContentLightLevel && size >= 4) {
            sei.max_cll = ReadU16BE(p);
            sei.max_fall = ReadU16BE(p + 2);
        } else if (type == kUserDataRegistered) {
            ReadUserData(p, size, sei);
        }
        // After the last full message at may equal n, and the loop ends.
        at += size;
    }
}

// Each unit is a big-endian length of length_size bytes, then the NAL header (one byte in AVC, two
// in HEVC) and its body.
void ReadSampleSei(const uint8_t* b, size_t n, int length_size, bool hevc, SeiFields& sei) {
    if (b == nullptr || length_size < 1 || length_size > 4) return;
    const size_t header = hevc ? 2 : 1;
    for (size_t at = 0; at + static_cast<size_t>(length_size) + header <= n;) {
        uint32_t length = 0;
        for (int i = 0; i < length_size; ++i) length = length << 8 | b[at + static_cast<size_t>(i)];
        at += static_cast<size_t>(length_size);
        // A length running past the buffer is cut to what is left, so the last unit is read as far
        // as it goes.
        const size_t size = std::min<size_t>(length, n - at);
        if (size < header) return;
        // Example: AVC header byte 0x06 gives type 6 (SEI); HEVC header bytes 0x4E 0x01 give type
        // 39 (prefix SEI).
        const int type = hevc ? (b[at] >> 1) & 0x3F : b[at] & 0x1F;
        const bool is_sei = hevc ? type == 39 || type == 40 : type == 6;
        const bool slice = hevc ? type < 32 : type >= 1 && type <= 5;
        if (is_sei) ReadSeiNal(b + at + header, size - header, sei);
        // Reading stops at the first slice unit, so SEI units after the first picture are not
        // seen.
        if (slice) return;
        at += size;
    }
}

void AddUnstated(const SeiFields& from, SeiFields& into) {
    if (!into.mastering) into.mastering = from.mastering;
    // max_fall is copied only together with max_cll, so the pair always comes from one source.
    if (!into.max_cll) {
        into.max_cll = from.max_cll;
        into.max_fall = from.max_fall;
    }
    into.hdr10plus |= from.hdr10plus;
    into.captions |= from.captions;
}

void ApplySei(const SeiFields& sei, StreamFields& f) {
    if (sei.mastering) f.mastering = sei.mastering;
    if (sei.max_cll) f.max_cll = sei.max_cll;
    if (sei.max_fall) f.max_fall = sei.max_fall;
    if (sei.captions) f.captions = true;
    // HDR10+ is named only with transfer characteristics 16 (SMPTE ST 2084); with any other
    // transfer the flag has no effect here.
    if (sei.hdr10plus && f.colour.transfer == 16) f.hdr_format = "HDR10+";
}

}  // namespace kvx
