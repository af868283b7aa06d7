// Transport stream program tables: PAT, PMT (across packets), the table
// positions, and the service names of the SIT, SDT and NIT.
#include <algorithm>
#include <bitset>
#include <cstring>

#include "arib.h"
#include "bytes.h"
#include "mpegts.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr size_t kPacket = 188;
constexpr size_t kNameBytes = 128;  // a service name and its zero
constexpr size_t kPmtWindow = 5000;   // packets a PMT or SDT section is gathered from
constexpr size_t kSitWindow = 50000;  // packets the SIT is gathered from

// MPEG-1 audio (0x03) and HEVC (0x24) are handled beside the MPEG-2 audio
// and the registered HEVC of stream_type 6 that recorders write.
bool IsHandledStreamType(int type) {
    switch (type) {
        case 0x02: case 0x03: case 0x04: case 0x06: case 0x0F: case 0x1B: case 0x24: case 0xA1: case 0xA2: return true;
        default: return type >= 0x80 && type <= 0x86;
    }
}

int SectionLength(const uint8_t* s) { return (s[6] & 0x0F) << 8 | s[7]; }
int Length12(const uint8_t* b) { return (b[0] & 0x0F) << 8 | b[1]; }

// Calls `f(tag, body, body_length)` for the descriptors in [begin, end) of
// `s`; a descriptor that runs past `end` ends the loop.
template <typename F>
void ForEachDescriptor(const uint8_t* s, size_t begin, size_t end, F&& f) {
    for (size_t i = begin; i + 2 <= end;) {
        const size_t len = s[i + 1];
        if (i + 2 + len > end) return;
        f(s[i], s + i + 2, len);
        i += 2 + len;
    }
}

// A name as the record keeps it: ARIB text decoded, or the bytes as they are.
std::string Name(const uint8_t* b, size_t n, bool arib) {
    if (arib) return AribText(b, n, kNameBytes);
    return std::string(reinterpret_cast<const char*>(b), std::min(n, kNameBytes - 1));
}

// The provider and service names of a service descriptor (tag 0x48); false
// when its lengths do not fit it.  `arib_only_for_type_1` leaves other
// service types' names undecoded.
bool ServiceNames(const uint8_t* b, size_t n, bool arib_only_for_type_1, std::string& provider, std::string& service) {
    if (n < 2) return false;
    const size_t provider_len = b[1];
    if (2 + provider_len + 1 > n) return false;
    const size_t service_len = b[2 + provider_len];
    if (3 + provider_len + service_len > n) return false;
    const bool arib = !arib_only_for_type_1 || b[0] == 1;
    provider = Name(b + 2, provider_len, arib);
    service = Name(b + 3 + provider_len, service_len, arib);
    return true;
}

// The TS name of a TS information descriptor (tag 0xCD).
std::string TsName(const uint8_t* b, size_t n) {
    if (n < 2) return {};
    return Name(b + 2, std::min<size_t>(b[1] >> 2, n - 2), true);
}

// The stream_type 6 kind its descriptors tell, 0 for none.
uint8_t PrivateKind(const uint8_t* d, size_t n, uint8_t& opus_channels) {
    static const uint8_t kAc3[] = {0x6A, 0x01, 0x00, 0x52, 0x01, 0x02};
    static const uint8_t kHevc[] = {0x05, 0x04, 0x48, 0x45, 0x56, 0x43};
    static const uint8_t kSubtitle[] = {0x88, 0x04, 0x0F, 0xFF, 0xFD, 0xFC};
    static const uint8_t kOpus[] = {0x06, 0x01, 0x01, 0x05, 0x04, 0x4F, 0x70, 0x75, 0x73};
    // The first two are compared over the descriptors' length, up to their own.
    if (std::memcmp(d, kAc3, std::min(n, sizeof kAc3)) == 0) return kTsAc3;
    if (std::memcmp(d, kHevc, std::min(n, sizeof kHevc)) == 0) return kTsHevc;
    if (n >= sizeof kSubtitle && std::memcmp(d, kSubtitle, sizeof kSubtitle) == 0) return kTsSubtitle;
    if (n >= sizeof kOpus && std::memcmp(d, kOpus, sizeof kOpus) == 0) {
        const uint8_t* mark = static_cast<const uint8_t*>(std::memchr(d, 0x7F, n));
        opus_channels = mark != nullptr && mark + 1 < d + n ? mark[1] : 0;
        return kTsOpus;
    }
    return 0;
}

// One PMT section (`len` bytes from the sync byte of its first packet),
// merged into the record.
void ParsePmtSection(TsParse& t, const uint8_t* s, size_t len, int pmt_pid) {
    if (len < 21 || (s[6] >> 4) != 0xB || s[10] < 0xC0) return;
    const bool pcr_taken = (s[13] >> 5) == 7;
    const int pcr = (s[13] & 0x1F) << 8 | s[14];
    if (s[15] < 0xF0) return;
    const size_t end = len - 4;  // the CRC
    for (size_t i = 17 + Length12(s + 15); i + 5 <= end;) {
        const uint8_t type = s[i];
        const int pid = (s[i + 1] & 0x1F) << 8 | s[i + 2];
        const size_t info = Length12(s + i + 3);
        const size_t avail = std::min(info, end - (i + 5));
        if (type == 6 && avail > 0) {
            uint8_t channels = 0;
            if (uint8_t kind = PrivateKind(s + i + 5, avail, channels)) {
                t.private_kind[pid] = kind;
                if (kind == kTsOpus) t.opus_channels[pid] = channels;
            }
        }
        if (type != 0) (IsHandledStreamType(type) ? t.stream_type : t.other_type)[pid] = type;
        i += 5 + info;
    }
    if (pcr_taken) (pmt_pid == 0x1FC8 ? t.oneseg : t.pcrpid) = pcr;
}

}  // namespace

TsPacketHeader ReadTsPacketHeader(const uint8_t* p) {
    TsPacketHeader h;
    h.unit_start = p[1] >> 6 & 1;
    h.pid = static_cast<uint16_t>((p[1] & 0x1F) << 8 | p[2]);
    h.adaptation = p[3] >> 4 & 3;
    return h;
}

size_t TsPayloadOffset(const uint8_t* p) {
    const int control = p[3] >> 4 & 3;
    if ((control & 1) == 0) return kPacket;
    return control & 2 ? std::min<size_t>(kPacket, 5 + p[4]) : 4;
}

const uint8_t* SectionPacket(const uint8_t* p, uint8_t (&buffer)[188], size_t& end) {
    const size_t q = TsPayloadOffset(p);
    if (q >= kPacket) return nullptr;
    const size_t start = q + 1 + p[q];
    if (start >= kPacket) return nullptr;
    end = 5 + (kPacket - start);
    if (start == 5) return p;
    std::memcpy(buffer, p, 4);
    buffer[4] = 0;
    std::memcpy(buffer + 5, p + start, kPacket - start);
    std::memset(buffer + end, 0xFF, kPacket - end);
    return buffer;
}

bool PatCheck(const uint8_t* p, size_t end, TsPat& pat) {
    if (p[5] != 0 || (p[6] >> 4) != 0xB || p[10] < 0xC0) return false;
    const size_t entries_end = std::min<size_t>(end, 13 + std::max(SectionLength(p) - 9, 0));
    for (size_t k = 13; k + 4 <= entries_end; k += 4) {
        const int program = ReadU16BE(p + k);
        const int pid = ReadU16BE(p + k + 2) & 0x1FFF;
        if (program == 0) {
            if (pat.network_pid == 0) pat.network_pid = pid;
            continue;
        }
        if (pat.pmt_count == 0) pat.first_program = program;
        pat.pmt_pid.set(static_cast<size_t>(pid));
        ++pat.pmt_count;
    }
    return true;
}

int PatSeek(TsParse& t) {
    bool found = false;
    WalkTsPackets(t.head, t.head_size, t.props.dummylength, t.props.packet_size, [&](size_t, const uint8_t* p) {
        const TsPacketHeader h = ReadTsPacketHeader(p);
        uint8_t buffer[kPacket];
        size_t end = 0;
        if (!h.unit_start || h.pid != 0 || (p = SectionPacket(p, buffer, end)) == nullptr) return true;
        TsPat pat;
        if (!PatCheck(p, end, pat) || pat.pmt_count == 0) return true;
        t.pat = pat;
        found = true;
        return false;
    }, &t, t.props.headerdummy);
    t.bd_recorder = found && t.pat.network_pid == 0x001F;
    return found ? 0 : 1;
}

std::vector<uint8_t> CollectSection(const TsParse& t, size_t pos, const uint8_t* first, size_t end, int pid,
                                    size_t window_packets) {
    const size_t ps = t.props.packet_size;
    const size_t window_end = std::min(t.head_size, pos - t.props.dummylength + window_packets * ps);
    end = std::min(end, window_end - std::min(window_end, pos));
    if (end < 8) return {};
    const size_t need = 8 + static_cast<size_t>(SectionLength(first));
    std::vector<uint8_t> out(first, first + std::min(need, end));
    WalkTsPackets(t.head, window_end, pos + ps, ps, [&](size_t at, const uint8_t* p) {
        if (out.size() >= need) return false;
        if (ReadTsPacketHeader(p).pid == pid) {
            const size_t from = TsPayloadOffset(p);
            const size_t avail = std::min(kPacket, window_end - at);
            if (avail > from) out.insert(out.end(), p + from, p + from + std::min(avail - from, need - out.size()));
        }
        return out.size() < need;
    });
    if (out.size() < need) return {};
    return out;
}

int ParsePmts(TsParse& t) {
    // A section longer than its packet is gathered once per PMT PID: later
    // start packets of the PID would gather the same window again.
    std::bitset<kTsPids> gathered;
    WalkTsPackets(t.head, t.head_size, t.props.dummylength, t.props.packet_size, [&](size_t pos, const uint8_t* p) {
        const TsPacketHeader h = ReadTsPacketHeader(p);
        uint8_t buffer[kPacket];
        size_t end = 0;
        if (!h.unit_start || !t.pat.pmt_pid.test(h.pid) || (p = SectionPacket(p, buffer, end)) == nullptr ||
            p[5] != 2)
            return true;
        const size_t len = 8 + static_cast<size_t>(SectionLength(p));
        if (len <= end) {
            ParsePmtSection(t, p, len, h.pid);
        } else if (!gathered.test(h.pid)) {
            gathered.set(h.pid);
            const std::vector<uint8_t> s = CollectSection(t, pos, p, end, h.pid, kPmtWindow);
            if (!s.empty()) ParsePmtSection(t, s.data(), s.size(), h.pid);
        }
        return true;
    }, &t, t.props.headerdummy);
    for (int pid = 0; pid < kTsPids; ++pid)
        if (t.stream_type[pid] != 0) return 0;
    return 1;
}

void ScanTablePositions(TsParse& t) {
    const size_t dl = t.props.dummylength;
    WalkTsPackets(t.head, t.head_size, dl, t.props.packet_size, [&](size_t pos, const uint8_t* p) {
        const TsPacketHeader h = ReadTsPacketHeader(p);
        if (!h.unit_start) return true;
        uint64_t* slot = nullptr;
        uint8_t buffer[kPacket];
        size_t end = 0;
        const uint8_t* s = h.pid == 0x0012 ? SectionPacket(p, buffer, end) : nullptr;
        if (h.pid == 0x001F) slot = &t.sit_pos;
        else if (s != nullptr && s[5] == 0x4E && s[6] >= 0xF0) slot = &t.eit_pos;
        else if (h.pid == 0x0011) slot = &t.sdt_pos;
        else if (h.pid == 0x0014) slot = &t.tot_pos;
        if (slot != nullptr && *slot == 0) *slot = pos - dl;
        return t.sit_pos == 0 && (t.eit_pos == 0 || t.tot_pos == 0);
    }, &t, t.props.headerdummy);
}

void ReadSit(TsParse& t, size_t pos, const uint8_t* packet, size_t packet_end) {
    t.sit_done = true;
    const std::vector<uint8_t> v = CollectSection(t, pos, packet, packet_end, t.pat.network_pid, kSitWindow);
    const uint8_t* s = v.data();
    if (v.size() < 19 || s[8] != 0xFF || s[9] != 0xFF || (s[13] >> 4) != 0xF) {
        Trace("mpegts: SIT at %zu not read", pos);
        return;
    }
    const size_t end = v.size() - 4;
    const size_t info_end = std::min(end, 15 + static_cast<size_t>(Length12(s + 13)));
    std::string ts_name, provider, service;
    bool have_ts_name = false, have_service = false;
    ForEachDescriptor(s, 15, info_end, [&](uint8_t tag, const uint8_t* b, size_t n) {
        if (tag == 0xCD && !have_ts_name) {
            ts_name = TsName(b, n);
            have_ts_name = true;
        }
    });
    for (size_t i = info_end; i + 4 <= end;) {
        const size_t loop = Length12(s + i + 2);
        ForEachDescriptor(s, i + 4, std::min(end, i + 4 + loop), [&](uint8_t tag, const uint8_t* b, size_t n) {
            if (tag == 0x48 && !have_service) have_service = ServiceNames(b, n, false, provider, service);
        });
        i += 4 + loop;
    }
    const std::string& name = !service.empty() ? service : !provider.empty() ? provider : ts_name;
    if (!name.empty()) t.service_name = name;
}

void ReadSdt(TsParse& t, size_t pos, const uint8_t* p, size_t packet_end) {
    t.sdt_done = true;
    std::vector<uint8_t> v;
    const uint8_t* s = p;
    size_t len = 8 + static_cast<size_t>(SectionLength(p));
    if (len > packet_end) {
        v = CollectSection(t, pos, p, packet_end, 0x0011, kPmtWindow);
        s = v.data();
        len = v.size();
    }
    if (len < 20) return;
    const size_t end = len - 4;
    std::string provider, service;
    bool have_service = false;
    for (size_t i = 16; i + 5 <= end;) {
        const int service_id = ReadU16BE(s + i);
        const size_t loop = Length12(s + i + 3);
        if (service_id == t.pat.first_program) {
            ForEachDescriptor(s, i + 5, std::min(end, i + 5 + loop), [&](uint8_t tag, const uint8_t* b, size_t n) {
                if (tag == 0x48 && !have_service) have_service = ServiceNames(b, n, true, provider, service);
            });
        }
        i += 5 + loop;
    }
    const std::string& name = !service.empty() ? service : provider;
    if (!t.nit_name_found && !name.empty()) t.service_name = name;
}

void ReadNit(TsParse& t, const uint8_t* s, size_t packet_end) {
    const size_t end = std::min<size_t>(packet_end, 8 + static_cast<size_t>(SectionLength(s))) - 4;
    size_t i = 15 + static_cast<size_t>(Length12(s + 13));  // past the network descriptors
    i += 2;                                                   // transport_stream_loop_length
    if (i + 6 > end) return;
    std::string name;
    ForEachDescriptor(s, i + 6, std::min(end, i + 6 + Length12(s + i + 4)), [&](uint8_t tag, const uint8_t* b, size_t n) {
        if (tag == 0xCD && name.empty()) name = TsName(b, n);
    });
    if (name.empty()) return;
    t.service_name = name;
    t.nit_name_found = true;
}

}  // namespace kvx
