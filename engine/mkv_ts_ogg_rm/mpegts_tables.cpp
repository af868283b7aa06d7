// SPDX-License-Identifier: MIT
// Transport stream program tables: PAT, PMT (across packets), the table
// positions, and the service names of the SIT, SDT and NIT.
#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstring>
#include <utility>

#include "arib.h"
#include "bytes.h"
#include "dvb_text.h"
#include "mpegts.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr size_t kPacket = 188;
constexpr size_t kNameBytes = 128;  // a service name and its zero
constexpr size_t kPmtWindow = 5000;   // packets a PMT or SDT section is gathered from
constexpr size_t kSitWindow = 50000;  // packets the SIT is gathered from

// MPEG-1 audio (0x03) and HEVC (0x24) are handled beside the MPEG-2 audio
// and the registered HEVC of stream_type 6 that recorders write; MPEG-4
// Visual (0x10), AAC in LATM (0x11) and E-AC-3 (0x87) as broadcasters and
// streaming services write them.
bool IsHandledStreamType(int type) {
    switch (type) {
        case 0x02: case 0x03: case 0x04: case 0x06: case 0x0F: case 0x10: case 0x11: case 0x1B: case 0x24:
        case 0xA1: case 0xA2:
            return true;
        default: return type >= 0x80 && type <= 0x87;
    }
}

// Descriptors that only Japanese broadcasts (ARIB) define: digital copy
// control, audio component, data content, TS information, logo transmission,
// content availability, terrestrial delivery system, partial reception, data
// component, system management.  Elsewhere these tags are private, and a
// private data specifier (0x5F) in the same loop says so.
bool IsAribOnlyTag(uint8_t tag) {
    switch (tag) {
        case 0xC1: case 0xC4: case 0xC7: case 0xCD: case 0xCF: case 0xDE: case 0xFA: case 0xFB: case 0xFD: case 0xFE:
            return true;
        default:
            return false;
    }
}

// Networks of Japanese terrestrial broadcasting, by their network_id (and
// original_network_id).
bool IsIsdbNetwork(int id) { return id >= 0x7880 && id <= 0x7FEF; }

// Networks of Japanese satellite broadcasting (BS, the CS networks, SKY
// PerfecTV premium) by their original_network_id.  DVB allots the same
// small numbers to European satellite operators, so the id alone does not
// decide how a name is coded.
bool IsJapaneseSatelliteNetwork(int id) { return id == 4 || id == 6 || id == 7 || id == 10; }

// Whether a name reads as ARIB text rather than DVB text: an ARIB
// designation or shift code (ESC, LS0, LS1, SS2, SS3, MSZ, NSZ) before any
// EN 300 468 table selector (0x01-0x1F at its start), or, without either,
// two-byte JIS X 0208 characters only (the default G0 set), one of them at
// least from the rows that only Japanese text uses this way (symbols and
// the full-width space, full-width letters and digits, hiragana, katakana).
bool ReadsAsAribText(const uint8_t* b, size_t n) {
    auto arib_code = [](uint8_t c) { return c == 0x1B || c == 0x0E || c == 0x0F || c == 0x19 || c == 0x1D || c == 0x89 || c == 0x8A; };
    if (n == 0) return false;
    if (arib_code(b[0])) return true;
    if (b[0] < 0x20) return false;  // a DVB table selector
    for (size_t i = 0; i < n; ++i)
        if (arib_code(b[i])) return true;
    if (n % 2 != 0) return false;
    bool japanese_row = false;
    for (size_t i = 0; i < n; i += 2) {
        const uint8_t row = b[i], cell = b[i + 1];
        if (row < 0x21 || row > 0x74 || (row > 0x28 && row < 0x30) || cell < 0x21 || cell > 0x7E) return false;
        japanese_row |= row <= 0x25;
    }
    return japanese_row;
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

// Tells, from the tags of a descriptor loop, whether it holds one that only
// ARIB defines (and no private data specifier, under which DVB tables use
// those tags too).
struct AribOnlyTags {
    bool arib = false, private_data = false;
    void See(uint8_t tag) {
        arib |= IsAribOnlyTag(tag);
        private_data |= tag == 0x5F;
    }
    bool Found() const { return arib && !private_data; }
};

// True when the descriptors in [begin, end) hold one that only ARIB defines.
bool HasAribOnlyDescriptor(const uint8_t* s, size_t begin, size_t end) {
    AribOnlyTags tags;
    ForEachDescriptor(s, begin, end, [&](uint8_t tag, const uint8_t*, size_t) { tags.See(tag); });
    return tags.Found();
}

// How a name is coded: Japanese broadcast text, the DVB tables, or bytes
// taken as they are.
enum class NameCoding { kArib, kDvb, kRaw };

// A name as the record keeps it.
std::string Name(const uint8_t* b, size_t n, NameCoding coding) {
    switch (coding) {
        case NameCoding::kArib: return AribText(b, n, kNameBytes);
        case NameCoding::kDvb: return DvbText(b, n, kNameBytes);
        default: return std::string(reinterpret_cast<const char*>(b), std::min(n, kNameBytes - 1));
    }
}

// The provider and service names of a service descriptor (tag 0x48); false
// when its lengths do not fit it.  With `arib_only_for_type_1` the names of
// other service types stay undecoded, as Japanese broadcasts send them.
bool ServiceNames(const uint8_t* b, size_t n, NameCoding coding, bool arib_only_for_type_1, std::string& provider,
                  std::string& service) {
    if (n < 2) return false;
    const size_t provider_len = b[1];
    if (2 + provider_len + 1 > n) return false;
    const size_t service_len = b[2 + provider_len];
    if (3 + provider_len + service_len > n) return false;
    if (coding == NameCoding::kArib && arib_only_for_type_1 && b[0] != 1) coding = NameCoding::kRaw;
    provider = Name(b + 2, provider_len, coding);
    service = Name(b + 3 + provider_len, service_len, coding);
    return true;
}

// The TS name of a TS information descriptor (tag 0xCD).
std::string TsName(const uint8_t* b, size_t n) {
    if (n < 2) return {};
    return Name(b + 2, std::min<size_t>(b[1] >> 2, n - 2), NameCoding::kArib);
}

// What the descriptors of one elementary stream tell.
struct EsDescriptors {
    uint8_t kind = 0;          // TsPrivateKind of a format descriptor, else of a registration
    uint8_t opus_channels = 0;
    bool hdmv = false;         // Blu-ray registration
    bool arib = false;         // a descriptor only ARIB defines, no private data specifier
};

// The channel count of the Opus channel configuration code (0 unknown).
uint8_t OpusChannels(const uint8_t* b, size_t n) {
    if (n < 1) return 0;
    const uint8_t code = b[0];
    if (code == 0) return 2;                   // dual mono
    if (code <= 8) return code;                // Vorbis channel order
    if (code >= 0x81 && code <= 0x88) return static_cast<uint8_t>(code - 0x80);
    if (code == 0xFF && n >= 2) return b[1];   // explicit channel count
    return 0;
}

// Walks the descriptors of a stream by their tags, wherever they stand: an
// audio format's own descriptor decides the kind, a registration decides it
// when there is none.
EsDescriptors ReadEsDescriptors(const uint8_t* s, size_t begin, size_t end) {
    EsDescriptors r;
    uint8_t format = 0, registered = 0;
    AribOnlyTags arib;  // decided in the same walk
    ForEachDescriptor(s, begin, end, [&](uint8_t tag, const uint8_t* b, size_t n) {
        arib.See(tag);
        uint8_t kind = 0;
        switch (tag) {
            case 0x05: {  // registration: format_identifier
                if (n < 4) break;
                const std::string id(reinterpret_cast<const char*>(b), 4);
                if (id == "HDMV") r.hdmv = true;
                uint8_t k = id == "AC-3" ? kTsAc3 : id == "EAC3" ? kTsEac3 : id == "Opus" ? kTsOpus
                          : id == "HEVC" ? kTsHevc : id == "BSSD" ? kTsS302m : id == "CUEI" ? kTsCue
                          : id == "DTS1" || id == "DTS2" || id == "DTS3" ? kTsDts : 0;
                if (registered == 0) registered = k;
                break;
            }
            case 0x6A: kind = kTsAc3; break;
            case 0x7A: kind = kTsEac3; break;
            case 0x7B: kind = kTsDts; break;
            case 0x7C: kind = kTsAac; break;
            case 0x7F:  // extension: descriptor_tag_extension first
                if (n >= 1 && b[0] == 0x15) kind = kTsAc4;
                if (n >= 1 && b[0] == 0x0E) kind = kTsDtsHd;
                if (n >= 2 && b[0] == 0x80) r.opus_channels = OpusChannels(b + 1, n - 1);
                break;
            case 0x88:
                if (n >= 4 && b[0] == 0x0F && b[1] == 0xFF && b[2] == 0xFD && b[3] == 0xFC) kind = kTsSubtitle;
                break;
            default: break;
        }
        if (format == 0) format = kind;
    });
    r.arib = arib.Found();
    r.kind = format != 0 ? format : registered;
    return r;
}

// The language, subtitle kind and Dolby Vision configuration that a
// stream's descriptors state, from the first PMT that lists the stream (the
// head's PMTs repeat the same table).
void NotePidDescriptors(TsParse& t, int pid, uint8_t type, const uint8_t* s, size_t begin, size_t end) {
    for (const TsPidNote& n : t.pid_notes)
        if (n.pid == pid) return;
    TsPidNote note;
    note.pid = pid;
    if (type == 0x90) note.subtitle_codec = "hdmv_pgs_subtitle";
    if (type == 0x92) note.subtitle_codec = "hdmv_text_subtitle";
    auto language = [&](const uint8_t* b, size_t n) {
        if (n >= 3 && note.language.empty() && std::isalpha(b[0]) && std::isalpha(b[1]) && std::isalpha(b[2]))
            note.language.assign(reinterpret_cast<const char*>(b), 3);
    };
    ForEachDescriptor(s, begin, end, [&](uint8_t tag, const uint8_t* b, size_t n) {
        switch (tag) {
            case 0x0A: language(b, n); break;  // ISO 639 language
            case 0x56:                         // teletext
                if (type == 6) note.subtitle_codec = "dvb_teletext";
                language(b, n);
                break;
            case 0x59:  // DVB subtitling
                if (type == 6) note.subtitle_codec = "dvb_subtitle";
                language(b, n);
                break;
            case 0xFD:  // ARIB data component: 0x0008 is captions
                if (type == 6 && n >= 2 && b[0] == 0x00 && b[1] == 0x08) note.subtitle_codec = "arib_caption";
                break;
            case 0xB0:  // DOVI video stream descriptor
                note.dolby_vision = DolbyVisionText(b, n);
                break;
            default: break;
        }
    });
    if (t.pid_notes.size() < 256) t.pid_notes.push_back(std::move(note));
}

// One PMT section (`len` bytes from the sync byte of its first packet),
// merged into the record.
void ParsePmtSection(TsParse& t, const uint8_t* s, size_t len, int pmt_pid) {
    if (len < 21 || (s[6] >> 4) != 0xB || s[10] < 0xC0) return;
    const bool pcr_taken = (s[13] >> 5) == 7;
    const int pcr = (s[13] & 0x1F) << 8 | s[14];
    if (s[15] < 0xF0) return;
    const size_t end = len - 4;  // the CRC
    const size_t programs_end = std::min(end, 17 + static_cast<size_t>(Length12(s + 15)));
    // Japanese programs carry ARIB's descriptors in their first loop (copy
    // control, content availability); streams' loops are not looked at, where
    // other networks' private descriptors stand more often.
    const EsDescriptors program = ReadEsDescriptors(s, 17, programs_end);
    t.hdmv |= program.hdmv;
    t.isdb |= program.arib || pmt_pid == 0x1FC8;
    for (size_t i = 17 + Length12(s + 15); i + 5 <= end;) {
        const uint8_t type = s[i];
        const int pid = (s[i + 1] & 0x1F) << 8 | s[i + 2];
        const size_t info = Length12(s + i + 3);
        const size_t avail = std::min(info, end - (i + 5));
        const EsDescriptors es = ReadEsDescriptors(s, i + 5, i + 5 + avail);
        t.hdmv |= es.hdmv;
        if (ActiveFields() != nullptr) NotePidDescriptors(t, pid, type, s, i + 5, i + 5 + avail);
        if (type == 6 && es.kind != 0 && es.kind != kTsCue) {
            t.private_kind[pid] = es.kind;
            if (es.kind == kTsOpus) t.opus_channels[pid] = es.opus_channels;
        }
        // A private stream that no descriptor names (ffmpeg's M2TS audio) is
        // told by its content.
        if (type == 6 && es.kind == 0 && t.private_kind[pid] == 0) t.private_kind[pid] = kTsProbe;
        // SCTE-35 splice information registered on its stream or its program.
        if (type == 0x86 && (es.kind == kTsCue || program.kind == kTsCue)) t.private_kind[pid] = kTsCue;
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
    t.isdb |= t.bd_recorder;  // a recorder's SIT is Japanese broadcasting's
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
    // 0x84-0x86 name Blu-ray audio only in Blu-ray streams (192-byte packets,
    // or the HDMV registration).  Elsewhere 0x86 is SCTE-35 cue data, and
    // 0x84 and 0x85, whose lines rest on nothing but their type, are not
    // taken for audio either.
    t.bluray = t.props.packet_size == 192 || t.hdmv;
    for (int pid = 0; pid < kTsPids; ++pid) {
        const uint8_t type = t.stream_type[pid];
        if ((type >= 0x84 && type <= 0x86 && !t.bluray) || t.private_kind[pid] == kTsCue) {
            t.other_type[pid] = type;
            t.stream_type[pid] = 0;
        }
    }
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
            if (tag == 0x48 && !have_service)
                have_service = ServiceNames(b, n, NameCoding::kArib, false, provider, service);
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
    // Japanese networks send ARIB text; every other network the DVB tables.
    bool arib = t.isdb || IsIsdbNetwork(ReadU16BE(s + 13));
    for (size_t i = 16; i + 5 <= end && !arib;) {
        const size_t loop = Length12(s + i + 3);
        arib = HasAribOnlyDescriptor(s, i + 5, std::min(end, i + 5 + loop));
        i += 5 + loop;
    }
    const bool satellite = !arib && IsJapaneseSatelliteNetwork(ReadU16BE(s + 13));
    std::string provider, service;
    bool have_service = false;
    for (size_t i = 16; i + 5 <= end;) {
        const int service_id = ReadU16BE(s + i);
        const size_t loop = Length12(s + i + 3);
        if (service_id == t.pat.first_program) {
            ForEachDescriptor(s, i + 5, std::min(end, i + 5 + loop), [&](uint8_t tag, const uint8_t* b, size_t n) {
                if (tag != 0x48 || have_service) return;
                // On a Japanese satellite network's id the name's own bytes decide.
                if (satellite && n >= 2 && 2 + size_t{b[1]} < n) {
                    const size_t name_at = 3 + size_t{b[1]};
                    const size_t name_len = std::min<size_t>(b[2 + b[1]], n - std::min(n, name_at));
                    arib = name_len != 0 ? ReadsAsAribText(b + name_at, name_len) : ReadsAsAribText(b + 2, b[1]);
                }
                have_service = ServiceNames(b, n, arib ? NameCoding::kArib : NameCoding::kDvb, true, provider, service);
            });
        }
        i += 5 + loop;
    }
    t.isdb = arib;
    const std::string& name = !service.empty() ? service : provider;
    if (!t.nit_name_found && !name.empty()) t.service_name = name;
}

void ReadNit(TsParse& t, const uint8_t* s, size_t packet_end) {
    const size_t end = std::min<size_t>(packet_end, 8 + static_cast<size_t>(SectionLength(s))) - 4;
    size_t i = 15 + static_cast<size_t>(Length12(s + 13));  // past the network descriptors
    i += 2;                                                   // transport_stream_loop_length
    if (i + 6 > end) return;
    // The TS information descriptor is ARIB's: in other networks its tag is a
    // private one (a private data specifier in the loop says so).
    const size_t loop_end = std::min(end, i + 6 + Length12(s + i + 4));
    if (!t.isdb && !IsIsdbNetwork(ReadU16BE(s + 8)) && !HasAribOnlyDescriptor(s, i + 6, loop_end)) return;
    std::string name;
    ForEachDescriptor(s, i + 6, loop_end, [&](uint8_t tag, const uint8_t* b, size_t n) {
        if (tag == 0xCD && name.empty()) name = TsName(b, n);
    });
    if (name.empty()) return;
    t.service_name = name;
    t.nit_name_found = true;
}

}  // namespace kvx
