// SPDX-License-Identifier: MIT
// Transport stream pieces for the tests: packets, sections with their CRC-32,
// PES packets split into packets, and an AVC sequence parameter set.
#include "ts_builders.h"

#include <algorithm>

#include "test_support.h"

namespace kvxtest {

// This is a most-significant-bit-first CRC-32 with polynomial 0x04C11DB7, starting from all ones
// and with no final inversion. As a result, the CRC over a section plus its appended CRC is zero.
uint32_t MpegCrc32(const uint8_t* data, size_t n) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t{data[i]} << 24;
        for (int b = 0; b < 8; ++b) crc = crc & 0x80000000 ? crc << 1 ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

// The continuity counter is 0 in every packet. The control field is 3 (adaptation plus payload)
// when `adaptation` is 0 or more, else 1.
TsPacketBytes TsPacket(int pid, bool unit_start, const std::vector<uint8_t>& payload, int adaptation, uint8_t flags) {
    TsPacketBytes p = {0x47, static_cast<uint8_t>((unit_start ? 0x40 : 0) | (pid >> 8 & 0x1F)),
                       static_cast<uint8_t>(pid), static_cast<uint8_t>(adaptation >= 0 ? 0x30 : 0x10)};
    if (adaptation >= 0) {
        p.push_back(static_cast<uint8_t>(adaptation));
        if (adaptation > 0) p.push_back(flags);
        // When `adaptation` is positive, the flags byte is followed by 0xFF stuffing up to 5 +
        // adaptation bytes. For example, adaptation 10 leaves 173 payload bytes.
        p.resize(5 + static_cast<size_t>(adaptation), 0xFF);
    }
    const size_t room = 188 - std::min<size_t>(p.size(), 188);
    // Payload beyond the room left is dropped, and any shortfall is filled with 0xFF.
    p.insert(p.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(std::min(room, payload.size())));
    p.resize(188, 0xFF);
    return p;
}

std::vector<uint8_t> Section(int table_id, int extension, const std::vector<uint8_t>& body, bool private_bit) {
    // section_length counts everything after it: 5 bytes (extension, version byte, section
    // numbers), the body, and the 4-byte CRC.
    const size_t length = 5 + body.size() + 4;
    Bytes s;
    s.Raw({table_id, (private_bit ? 0xF0 : 0xB0) | static_cast<int>(length >> 8 & 0x0F), static_cast<int>(length & 0xFF)});
    // 0xC1 gives version 0 with current_next set. Section number and last section number are both
    // 0.
    s.U16BE(static_cast<uint32_t>(extension)).Raw({0xC1, 0, 0}).Append(body);
    // The CRC covers every byte written before it, starting at table_id.
    return s.U32BE(MpegCrc32(s.data.data(), s.size())).data;
}

std::vector<TsPacketBytes> SectionPackets(int pid, const std::vector<uint8_t>& section) {
    // A pointer_field of 0 puts the section right after it in the first packet.
    std::vector<uint8_t> rest = {0};  // pointer_field
    rest.insert(rest.end(), section.begin(), section.end());
    std::vector<TsPacketBytes> out;
    for (size_t at = 0; at < rest.size(); at += 184)
        out.push_back(TsPacket(pid, at == 0, std::vector<uint8_t>(rest.begin() + static_cast<std::ptrdiff_t>(at), rest.end())));
    return out;
}

std::vector<uint8_t> PatSection(const std::vector<std::pair<int, int>>& programs) {
    Bytes body;
    // Each entry is a program number and a PID with the three reserved bits set. The transport
    // stream id is 1.
    for (auto [program, pid] : programs) body.U16BE(static_cast<uint32_t>(program)).U16BE(0xE000u | static_cast<uint32_t>(pid));
    return Section(0x00, 1, body.data);
}

std::vector<uint8_t> PmtSection(int program, int pcr_pid, const std::vector<TsStream>& streams,
                                const std::vector<uint8_t>& program_descriptors) {
    Bytes body;
    // Descriptor loop lengths share 16 bits with four reserved bits, so they must stay below 4096.
    body.U16BE(0xE000u | static_cast<uint32_t>(pcr_pid)).U16BE(0xF000u | static_cast<uint32_t>(program_descriptors.size()));
    body.Append(program_descriptors);
    for (const TsStream& s : streams) {
        body.Raw({s.type}).U16BE(0xE000u | static_cast<uint32_t>(s.pid));
        body.U16BE(0xF000u | static_cast<uint32_t>(s.descriptors.size())).Append(s.descriptors);
    }
    return Section(0x02, program, body.data);
}

std::vector<uint8_t> Descriptor(int tag, const std::vector<uint8_t>& body) {
    // The one-byte length requires a body of at most 255 bytes.
    return Bytes().Raw({tag, static_cast<int>(body.size())}).Append(body).data;
}

std::vector<uint8_t> ServiceDescriptor(int service_type, const std::vector<uint8_t>& provider,
                                       const std::vector<uint8_t>& name) {
    Bytes b;
    // Provider and service names each carry a one-byte length prefix.
    b.Raw({service_type, static_cast<int>(provider.size())}).Append(provider).Raw({static_cast<int>(name.size())}).Append(name);
    return Descriptor(0x48, b.data);
}

// The five-char array takes a four-letter literal with its NUL, and only the four letters are
// written.
std::vector<uint8_t> Registration(const char (&id)[5]) {
    return Descriptor(0x05, {static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]), static_cast<uint8_t>(id[2]),
                             static_cast<uint8_t>(id[3])});
}

std::vector<uint8_t> TsInformationDescriptor(const std::vector<uint8_t>& name) {
    // The name length sits in the upper six bits, with the low two bits set to 1. For example, a
    // 6-byte name gives 25.
    return Descriptor(0xCD, Bytes().Raw({1, static_cast<int>(name.size() << 2 | 1)}).Append(name).Raw({0x0F, 0}).data);
}

std::vector<TsPacketBytes> PesPackets(int pid, const std::vector<uint8_t>& pes, int adaptation, uint8_t flags) {
    std::vector<TsPacketBytes> out;
    size_t at = 0;
    // `first` forces one packet even for an empty PES, and that packet is then all stuffing. Only
    // the first packet carries `adaptation` and `flags`.
    for (bool first = true; first || at < pes.size(); first = false) {
        const size_t left = pes.size() - at;
        int af = first ? adaptation : -1;
        size_t room = 184 - (af >= 0 ? 1 + static_cast<size_t>(af) : 0);
        if (left < room) {  // stuffing in the adaptation field fills the packet
            const int extra = static_cast<int>(room - left);
            // When the rest is short, the adaptation field grows to fill the packet. A new field
            // loses one byte to its own length byte. For example, 100 bytes left gives af 83, and
            // 4 + 1 + 83 + 100 = 188.
            af = af >= 0 ? af + extra : extra - 1;
            room = left;
        }
        const auto from = pes.begin() + static_cast<std::ptrdiff_t>(at);
        out.push_back(TsPacket(pid, first, std::vector<uint8_t>(from, from + static_cast<std::ptrdiff_t>(room)), af,
                               first ? flags : 0));
        at += room;
    }
    return out;
}

std::vector<uint8_t> TsFile(const std::vector<TsPacketBytes>& packets, int packet_size) {
    Bytes b;
    uint32_t clock = 0x1000;
    for (const TsPacketBytes& p : packets) {
        // With 192-byte packets each packet gets a 4-byte prefix that rises by 300 per packet,
        // starting at 0x1000 + 300.
        if (packet_size == 192) b.U32BE(clock += 300);
        b.Append(p);
    }
    return b.data;
}

std::vector<uint8_t> AvcSps(int level, int width_mbs, int height_units, int frame_mbs_only, int crop_bottom,
                            uint32_t num_units, uint32_t time_scale, bool fixed_rate) {
    BitWriter w;
    // The NAL header 0x67 is followed by profile_idc 100 and zeroed constraint flags. Profile 100
    // is why the chroma and bit-depth fields follow.
    w.Put(0x67, 8).Put(100, 8).Put(0, 8).Put(static_cast<uint32_t>(level), 8);
    Ue(w, 0);                          // seq_parameter_set_id
    Ue(w, 1);                          // chroma_format_idc 4:2:0
    Ue(w, 0);                          // bit_depth_luma_minus8
    Ue(w, 0);                          // bit_depth_chroma_minus8
    w.Put(0, 1).Put(0, 1);             // qpprime bypass, no scaling matrices
    Ue(w, 0);                          // log2_max_frame_num_minus4
    Ue(w, 2);                          // pic_order_cnt_type
    Ue(w, 1);                          // max_num_ref_frames
    w.Put(0, 1);                       // gaps_in_frame_num_value_allowed_flag
    // Width is given in macroblocks and height in map units, which are fields when frame_mbs_only
    // is 0. For example, 11 and 9 give 176x144 for frames.
    Ue(w, static_cast<uint32_t>(width_mbs - 1));
    Ue(w, static_cast<uint32_t>(height_units - 1));
    w.Put(static_cast<uint32_t>(frame_mbs_only), 1);
    if (!frame_mbs_only) w.Put(0, 1);  // mb_adaptive_frame_field_flag
    w.Put(1, 1);                       // direct_8x8_inference_flag
    w.Put(crop_bottom > 0 ? 1 : 0, 1);
    if (crop_bottom > 0) {
        Ue(w, 0);
        Ue(w, 0);
        Ue(w, 0);
        // Only bottom cropping is written, in crop units: 2 rows for 4:2:0 frames and 4 rows for
        // fields.
        Ue(w, static_cast<uint32_t>(crop_bottom));
    }
    w.Put(1, 1);                       // vui_parameters_present_flag
    w.Put(1, 1).Put(1, 8);             // aspect_ratio_idc 1 (1:1)
    w.Put(0, 1).Put(0, 1).Put(0, 1);   // overscan, video signal type, chroma location
    w.Put(num_units != 0 ? 1 : 0, 1);  // timing_info_present_flag
    // num_units 0 leaves timing out. For example, 1001 and 60000 give 29.97 frames per second.
    if (num_units != 0) w.Put(num_units, 32).Put(time_scale, 32).Put(fixed_rate ? 1 : 0, 1);
    w.Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 1);  // no HRD, pic_struct, no restriction
    w.Put(1, 1);                       // rbsp_stop_one_bit
    // The stop bit's byte is padded with zeros before escaping.
    return EscapeNal(w.Bytes());
}

}  // namespace kvxtest
