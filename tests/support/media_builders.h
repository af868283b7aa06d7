// SPDX-License-Identifier: MIT
// Byte builders for the media structures the tests put together: tags, MPEG
// audio frames, AC-3, E-AC-3 and DTS headers, and MPEG system packets.
#pragma once

#include <cstdint>
#include <vector>

namespace kvxtest {

std::vector<uint8_t> Id3v2Tag(uint32_t total);  // an ID3v2.3 tag of `total` bytes
std::vector<uint8_t> Id3v1Tag();
std::vector<uint8_t> ApeFooter();

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, joint stereo: 417-byte frames.
std::vector<uint8_t> Mp3Frames(int count);

struct Ac3Fields {
    int fscod = 0, frmsizecod = 30, bsid = 8, bsmod = 0, acmod = 7, dsurmod = 0, lfe = 1;
    int dsurexmod = -1;  // bsid 6: written when 0-3
};
std::vector<uint8_t> Ac3Frame(const Ac3Fields& a);  // the first 24 bytes

// An E-AC-3 frame header: the fields up to the service (bsmod), with
// mixing metadata ahead of it when `mixing` is set.
struct Eac3Fields {
    int strmtyp = 0, frmsiz = 383, fscod = 0, fscod2 = 0, numblkscod = 3, acmod = 7, lfe = 1, bsid = 16;
    int bsmod = -1;  // informational metadata when 0-7
    bool mixing = false;
    int joc = -1;    // additional bit stream information with this JOC flag when 0-1
};
std::vector<uint8_t> Eac3Frame(const Eac3Fields& e);  // the first 40 bytes

struct DtsFields {
    int cpf = 0, amode = 9, sfreq = 13, rate = 24, ext_id = 0, ext = 0, lff = 2, pcmr = 5;
};
std::vector<uint8_t> DtsCore(const DtsFields& d);  // 32 bytes, 16-bit big-endian words

// An MPEG-2 pack header with the given system clock.
std::vector<uint8_t> PackHeader(uint64_t scr);
// A PES packet with an MPEG-2 header, and a PTS unless `pts` is negative.
std::vector<uint8_t> Pes(uint8_t stream_id, const std::vector<uint8_t>& payload, int64_t pts = -1);

// The SPS x265 writes for 176x144 Main@2 4:2:0 with square pixels, and for
// the same picture coded as fields (176x72, field_seq_flag set).
const std::vector<uint8_t>& HevcSps();
const std::vector<uint8_t>& HevcFieldSps();
// An HEVC decoder configuration record (hvcC) with one array holding `sps`,
// or with no array at all when it is empty.
std::vector<uint8_t> HevcConfigRecord(const std::vector<uint8_t>& sps);

}  // namespace kvxtest
