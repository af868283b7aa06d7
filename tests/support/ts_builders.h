// SPDX-License-Identifier: MIT
// Transport stream pieces for the tests: packets, PSI sections with their
// CRC-32, PAT, PMT and service-information sections, PES packets split into
// packets, and a small AVC sequence parameter set with its Exp-Golomb writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kvxtest {

using TsPacketBytes = std::vector<uint8_t>;  // 188 bytes from the sync byte

// The MPEG-2 CRC-32 of PSI sections.
uint32_t MpegCrc32(const uint8_t* data, size_t n);

// A packet of `pid`; `payload` is cut to what fits, or followed by 0xFF.
// With `adaptation` >= 0 an adaptation field of that length comes first
// (its flags byte `flags`, then stuffing).
TsPacketBytes TsPacket(int pid, bool unit_start, const std::vector<uint8_t>& payload, int adaptation = -1,
                       uint8_t flags = 0);

// A long-form section: table_id, section_length, the extension, version 0,
// section 0 of 0, `body`, CRC-32.  `private_bit` sets the bit after the
// syntax indicator (service information tables set it).
std::vector<uint8_t> Section(int table_id, int extension, const std::vector<uint8_t>& body, bool private_bit = false);
// The packets of a section: pointer_field 0 in the first, continued in as
// many packets as it needs.
std::vector<TsPacketBytes> SectionPackets(int pid, const std::vector<uint8_t>& section);

std::vector<uint8_t> PatSection(const std::vector<std::pair<int, int>>& programs);  // (program, PID)
struct TsStream {
    int type;
    int pid;
    std::vector<uint8_t> descriptors;
};
// `program_descriptors` go into the program_info loop.
std::vector<uint8_t> PmtSection(int program, int pcr_pid, const std::vector<TsStream>& streams,
                                const std::vector<uint8_t>& program_descriptors = {});

// A descriptor: tag, length, body.
std::vector<uint8_t> Descriptor(int tag, const std::vector<uint8_t>& body);
// A service descriptor (0x48) with raw name bytes.
std::vector<uint8_t> ServiceDescriptor(int service_type, const std::vector<uint8_t>& provider,
                                       const std::vector<uint8_t>& name);
// A TS information descriptor (0xCD) with a raw name.
std::vector<uint8_t> TsInformationDescriptor(const std::vector<uint8_t>& name);
// A registration descriptor (0x05) of a four-character format identifier.
std::vector<uint8_t> Registration(const char (&id)[5]);

// A PES split into packets of `pid`: the first starts the unit (after an
// adaptation field of `adaptation` bytes with `flags` when >= 0); the last
// is filled up with adaptation-field stuffing.
std::vector<TsPacketBytes> PesPackets(int pid, const std::vector<uint8_t>& pes, int adaptation = -1,
                                      uint8_t flags = 0);

// File bytes; 192-byte packets get a 4-byte prefix.
std::vector<uint8_t> TsFile(const std::vector<TsPacketBytes>& packets, int packet_size = 188);


// An escaped AVC SPS NAL unit (High profile, 4:2:0, 8 bits) of a picture of
// `width_mbs` x `height_units` macroblocks (frame_mbs_only 1) or map units
// (0), frame_crop_bottom_offset `crop_bottom`, with a VUI of square pixels
// and the timing `num_units`/`time_scale` (none when `num_units` is 0) with
// its fixed_frame_rate_flag.
std::vector<uint8_t> AvcSps(int level, int width_mbs, int height_units, int frame_mbs_only, int crop_bottom,
                            uint32_t num_units, uint32_t time_scale, bool fixed_rate = true);

}  // namespace kvxtest
