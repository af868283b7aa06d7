// SPDX-License-Identifier: MIT
// MPEG transport streams (188-byte packets, and 192-byte packets with a
// 4-byte prefix): packet layout, program tables, elementary streams, play
// time and the service names of Japanese broadcast recordings.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fields.h"
#include "kvx.h"
#include "mediafile.h"
#include "mp4_avi_flv_asf/avc.h"

namespace kvx {

constexpr int kTsPids = 8192;

struct TsProperties {
    uint32_t packet_size = 0;   // 188 or 192
    uint32_t headerdummy = 0;   // bytes before the first packet
    uint32_t tailfummy = 0;     // bytes after the last whole packet
    uint32_t dummylength = 0;   // bytes before the sync byte in a packet: 4 for 192-byte packets
    uint32_t packet_count = 0;
    uint64_t file_size = 0;
};

// The header fields the parser looks at.
struct TsPacketHeader {
    uint8_t unit_start = 0;   // payload_unit_start_indicator
    uint16_t pid = 0;
    uint8_t adaptation = 0;   // adaptation_field_control: bit 1 payload, bit 2 adaptation field
};

// Reads them from the 4 header bytes at a sync byte.
TsPacketHeader ReadTsPacketHeader(const uint8_t* p);

// The first i (i + 192 < n) where a sync byte is followed by another 188
// bytes on (returns i), or 192 bytes on with i > 3 (returns i - 4, the start
// of the 4-byte prefix); -1 when none.
int FindTsSync(const uint8_t* b, size_t n);

// The packet layout of an open file: 0, or 2 (nothing read), 3 (fewer than
// 192 bytes), 4 (no packet pattern).
int ReadTsProperties(MediaFile& f, TsProperties& p);

// Programs listed by the PAT.
struct TsPat {
    std::bitset<kTsPids> pmt_pid;
    int pmt_count = 0;
    int first_program = 0;
    int network_pid = 0;             // PID of the first program 0 entry
};

// Kinds of streams told by their descriptors (stream_type 6), or by a
// registration that changes what a stream_type means (SCTE-35 cue data).
enum TsPrivateKind : uint8_t {
    kTsAc3 = 1,
    kTsHevc = 2,
    kTsSubtitle = 3,
    kTsOpus = 4,
    kTsEac3 = 5,
    kTsDts = 6,
    kTsAac = 7,      // ADTS or LATM
    kTsAc4 = 8,
    kTsDtsHd = 9,
    kTsS302m = 10,   // AES3 PCM ("BSSD")
    kTsCue = 11,     // SCTE-35 splice information ("CUEI")
    kTsProbe = 12,   // no descriptor tells: told by the sync word its payload units start with
};

// What a PMT's descriptors state of one stream beyond its kind, kept for
// the structured view: its language, a subtitle codec, Dolby Vision.
struct TsPidNote {
    int pid = 0;
    std::string language;
    std::string subtitle_codec;  // "dvb_subtitle", "dvb_teletext", "hdmv_pgs_subtitle", "arib_caption"
    std::string dolby_vision;
};

// The working record of one analysis.
struct TsParse {
    TsProperties props;
    const uint8_t* head = nullptr;  // the head window: head positions are offsets into it
    size_t head_size = 0;

    // Program tables.
    TsPat pat;
    bool bd_recorder = false;                 // the PAT's network PID is the SIT's (0x001F)
    uint8_t stream_type[kTsPids] = {};        // handled stream_type of each listed PID
    uint8_t other_type[kTsPids] = {};         // stream_type of the other listed PIDs
    uint8_t private_kind[kTsPids] = {};
    uint8_t opus_channels[kTsPids] = {};
    bool hdmv = false;                        // a PMT carries the Blu-ray registration
    bool bluray = false;                      // 192-byte packets or the Blu-ray registration
    bool isdb = false;                        // the tables are those of a Japanese (ARIB) network
    int pcrpid = 0;
    int oneseg = 0;                           // PCR_PID of the one-segment PMT (PID 0x1FC8)
    uint64_t sit_pos = 0, eit_pos = 0, sdt_pos = 0, tot_pos = 0;  // head positions, 0 = none
    bool sync_lost = false;
    uint64_t sync_lost_at = 0;                // file position of the first loss of sync

    // Elementary streams.
    bool done[kTsPids] = {};
    int videocnt = 0;
    int audiocnt = 0;
    bool mpeg2_sequence = false;
    bool mpeg2_extension = false;
    bool start_pts_found = false;
    uint32_t start_pts = 0;
    std::string first_packet_text;
    SpsParseState sps;                        // of the last AVC SPS parsed
    int first_audio_pid = -1;                 // of the first audio line
    std::bitset<kTsPids> pts_seen;            // a PES with a PTS started on the PID
    uint32_t first_pts[kTsPids] = {};         // the PTS of the PID's first such PES

    std::vector<TsPidNote> pid_notes;         // gathered only for the structured view
    // Names, play time.
    std::string service_name;
    bool sdt_done = false;
    bool nit_name_found = false;
    bool sit_done = false;
    uint32_t last_pts = 0;
    bool time_limit = false;
};

// Moves `pos` (below `size` - 16) on to the first sync byte at or after it
// that lies below `size` - 16; false when there is none.
inline bool SeekTsSync(const uint8_t* data, size_t size, size_t& pos) {
    if (data[pos] == 0x47) return true;
    const void* next = std::memchr(data + pos, 0x47, size - 16 - pos);
    if (next == nullptr) return false;
    pos = static_cast<size_t>(static_cast<const uint8_t*>(next) - data);
    return true;
}

// The 188 bytes from `pos`: in place, or copied into `padded` and filled up
// with zeros when the data end before them.
inline const uint8_t* TsPacketAt(const uint8_t* data, size_t size, size_t pos, uint8_t (&padded)[188]) {
    if (size - pos >= sizeof padded) return data + pos;
    std::memset(padded, 0, sizeof padded);
    std::memcpy(padded, data + pos, size - pos);
    return padded;
}

// Calls `visit(pos, packet)` for the packets of `size` bytes at `data`, from
// the sync byte at `first` on, while `visit` returns true.  `packet` holds
// 188 bytes from a sync byte (zero-padded where the window ends).  A byte
// that is not a sync byte is passed over to the next 0x47; the first such
// loss goes to `lost` (its position, plus `lost_base`) when given.
template <typename Visit>
void WalkTsPackets(const uint8_t* data, size_t size, size_t first, size_t packet_size, Visit&& visit,
                   TsParse* lost = nullptr, uint64_t lost_base = 0);

// Where a packet's payload begins: after the header and the adaptation
// field; 188 when it has none.
size_t TsPayloadOffset(const uint8_t* packet);

// The packet with the section that starts in it moved to byte 5 (as if
// pointer_field were 0 and no adaptation field came first), which is where
// the table readers look; `end` gets how many of its bytes came from the
// packet.  A packet laid out so already is returned as it is.  nullptr when
// no section starts in the packet.
const uint8_t* SectionPacket(const uint8_t* packet, uint8_t (&buffer)[188], size_t& end);

// Program tables (mpegts_tables.cpp).  The readers take packets from
// SectionPacket with their `end`.
bool PatCheck(const uint8_t* packet, size_t end, TsPat& pat);
int PatSeek(TsParse& t);                        // 0 when a PAT listing a program was found
int ParsePmts(TsParse& t);                      // 0 when a handled stream was listed
void ScanTablePositions(TsParse& t);
// The section that starts in `packet` (from SectionPacket, at head position
// `pos`), completed from the payloads of the PID's packets that follow within
// `window_packets` packets: section_length + 8 bytes laid out as in one
// packet.  Empty when the section is not complete within the window.
std::vector<uint8_t> CollectSection(const TsParse& t, size_t pos, const uint8_t* packet, size_t end, int pid,
                                    size_t window_packets);
// Service-name readers, run on packets that start a payload unit.
void ReadSit(TsParse& t, size_t pos, const uint8_t* packet, size_t end);
void ReadSdt(TsParse& t, size_t pos, const uint8_t* packet, size_t end);
void ReadNit(TsParse& t, const uint8_t* packet, size_t end);

// Elementary streams (mpegts_es.cpp): the head walk writes the stream lines.
void WalkHead(TsParse& t, FileInfo* fi);
// The first video PES start (00 00 01 E0) with a PTS in a 188-byte packet.
bool FindVideoPts(const uint8_t* packet, uint32_t& pts);
// The PTS of a PES that starts at the payload of a packet (any stream).
bool FindPayloadPts(const uint8_t* packet, uint32_t& pts);

// The tail search's clock in milliseconds, replaceable by tests (for the
// calling thread; nullptr restores the steady clock).
using TsClock = uint64_t (*)();
void SetTsClockForTests(TsClock clock);

// Parser of transport stream files (codes 18 and 19).
int ParseMpegTs(FileInfo* fi);

template <typename Visit>
void WalkTsPackets(const uint8_t* data, size_t size, size_t first, size_t packet_size, Visit&& visit, TsParse* lost,
                   uint64_t lost_base) {
    if (size <= 16) return;
    uint8_t padded[188];
    for (size_t pos = first; pos < size - 16; pos += packet_size) {
        if (data[pos] != 0x47 && lost != nullptr && !lost->sync_lost) {
            lost->sync_lost = true;
            lost->sync_lost_at = lost_base + pos;
        }
        if (!SeekTsSync(data, size, pos)) return;
        if (!visit(pos, TsPacketAt(data, size, pos, padded))) return;
    }
}

}  // namespace kvx
