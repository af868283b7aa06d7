// Transport stream elementary streams: the head walk that writes one line per
// stream from the first payload units of each PID, and the video PTS search.
#include <algorithm>
#include <bitset>
#include <cstring>

#include "mpeg/aac.h"
#include "mpeg/ac3.h"
#include "bytes.h"
#include "cp932.h"
#include "mpeg/dts.h"
#include "makeformat.h"
#include "mpeg/mpeg_audio.h"
#include "mpeg/mpeg_video.h"
#include "mpegts.h"
#include "record.h"

namespace kvx {
namespace {

constexpr size_t kPacket = 188;
constexpr int kAudioRaised = 9;  // audio lines past this index overwrite the last one

const char* StreamTypeName(int type) {
    switch (type) {
        case 0x02: return "VIDEO(MPEG2)";
        case 0x03: return "AUDIO(MPEG1)";
        case 0x04: return "AUDIO(MP2)";
        case 0x0F: return "AUDIO(AAC)";
        case 0x1B: return "VIDEO(AVC)";
        case 0x24: return "VIDEO(HEVC)";
        case 0x80: return "AUDIO(LPCM)";
        case 0x81: return "AUDIO(AC-3)";
        case 0x82: return "AUDIO(DTS)";
        case 0x83: return "AUDIO(MLP)";
        case 0x84: return "AUDIO(DD+)";
        case 0x85: return "AUDIO(DTS-HD)";
        case 0x86: return "AUDIO(DTS-HD with XLL)";
        case 0xA1: return "AUDIO(DD+ for secondary audio)";
        case 0xA2: return "AUDIO(DTS-HD LBR for secondary audio)";
        default: return "";
    }
}

// The streams whose line needs no header: their fixed text.
const char* FixedAudioText(int type) {
    switch (type) {
        case 0x84: return "DD+";
        case 0x85: return "DTS-HD";
        case 0x86: return "DTS-HD with XLL";
        case 0xA1: return "DD+ for secondary audio";
        case 0xA2: return "DTS-HD LBR";
        default: return nullptr;
    }
}

// A PES start code at `q` of a packet, with its header-length byte inside.
bool PesAt(const uint8_t* p, size_t q) { return q + 9 <= kPacket && p[q] == 0 && p[q + 1] == 0 && p[q + 2] == 1; }

std::string Pid(int pid) { return Sprintf("%.4X ", pid); }

struct HeadWalk {
    TsParse& t;
    FileInfo* fi;
    std::string type_text;
    int mpeg2_line = -1;        // the MPEG-2 video line, for its sequence extension
    std::bitset<kTsPids> seen;  // PIDs that started a payload unit

    void Video(const std::string& line) {
        if (t.videocnt >= KVX_STREAM_LINES) return;
        SetText(fi->video_line[t.videocnt], line.c_str());
        ++t.videocnt;
    }
    // A tenth or later audio stream overwrites the last line, past the count;
    // Opus lines raise the count up to the capacity.
    void Audio(int pid, const std::string& line, bool opus = false) {
        if (t.audiocnt < KVX_STREAM_LINES) SetText(fi->audio_line[t.audiocnt], line.c_str());
        if (t.audiocnt < (opus ? KVX_STREAM_LINES : kAudioRaised)) ++t.audiocnt;
        t.done[pid] = true;
    }

    void Avc(int pid, const uint8_t* p) {
        type_text = "VIDEO(AVC)";
        for (size_t k = FindStartCode(p, kPacket, 0); k + 3 < kPacket; k = FindStartCode(p, kPacket, k + 1)) {
            if ((p[k + 3] & 0x1F) != 7) continue;
            AvcSpsInfo info;
            t.sps = SpsParseState{};
            ParseAvcSps(p + k + 3, 184 - k, info, t.sps);
            if (info.codec.empty()) return;  // cut off by the packet's end: the next unit may hold it whole
            std::string line = Sprintf("%.4X AVC_H.264 %dx%d %s %s %.3ffps %.3fkbps %dBit", pid, info.width, info.height,
                                       info.aspect.c_str(), info.profile_level.c_str(), info.frame_rate,
                                       Figure(info.bit_rate / 1000), info.bit_depth);
            AppendText(line, info.frame_mbs_only ? "Progressive" : "interlace", kJoinSpace);
            Video(line);
            t.done[pid] = true;
            return;
        }
    }

    void Mpeg2Video(int pid, const uint8_t* p) {
        for (size_t i = FindStartCode(p, kPacket, 4); i <= 183 && i + 3 < kPacket; i = FindStartCode(p, kPacket, i + 1)) {
            if (p[i + 3] == 0xB3 && !t.mpeg2_sequence && i + 12 <= kPacket) {
                MpegSequenceHeader s;
                if (ParseSequenceHeader(p + i + 4, s) != 0) continue;
                if (t.videocnt < KVX_STREAM_LINES) mpeg2_line = t.videocnt;
                Video(Sprintf("%.4X MPEG2 %dx%d %s %sfps %.3fkbps %dByte", pid, static_cast<int>(s.width),
                              static_cast<int>(s.height), MpegAspectText(2, s.aspect_code),
                              MpegFrameRateText(s.frame_rate_code), s.bitrate_value * 400 / 1000.0,
                              static_cast<int>(s.vbv_bytes)));
                t.done[pid] = true;
                t.mpeg2_sequence = true;
            } else if (p[i + 3] == 0xB5 && !t.mpeg2_extension && mpeg2_line >= 0 && i + 6 <= kPacket &&
                       (p[i + 4] >> 4) == 1) {
                std::string line = fi->video_line[mpeg2_line];
                AppendText(line, Mpeg2ProfileLevelText(p[i + 4] & 0x0F, p[i + 5] >> 4), kJoinSpace);
                AppendText(line, (p[i + 5] >> 3 & 1) ? "Progressive" : "interlace", kJoinSpace);
                SetText(fi->video_line[mpeg2_line], line.c_str());
                t.mpeg2_extension = true;
            }
        }
    }

    // AC-3, and the AC-3 frames that travel with TrueHD: the sync word is
    // looked for in this packet's payload only.
    void Ac3(int pid, const uint8_t* p, bool truehd) {
        type_text = "AUDIO";
        for (size_t k = TsPayloadOffset(p); k + 24 <= kPacket; ++k) {
            if (p[k] != 0x0B || p[k + 1] != 0x77) continue;
            Ac3Header h;
            if (ParseAc3Header(p + k, h) != 0) continue;
            Audio(pid, Pid(pid) + (truehd ? TrueHdText(h) : Ac3Text(h)));
            return;
        }
    }

    void MpegAudio(int pid, const uint8_t* p) {
        type_text = "AUDIO";
        const size_t q = TsPayloadOffset(p);
        if (!PesAt(p, q) || p[q + 3] != 0xC0) return;
        const size_t start = q + 9 + p[q + 8];
        for (size_t k = start; k + 4 <= kPacket && k < start + 256; ++k) {
            if (p[k] != 0xFF || p[k + 1] < 0xE0) continue;
            MpegAudioHeader h;
            if (ParseMpegAudioHeader(p + k, h) != kMpegAudioOk) return;
            ParseXingVbri(p + k, kPacket - k, h);
            Audio(pid, Pid(pid) + MpegAudioText(h));
            return;
        }
    }

    void Aac(int pid, const uint8_t* p) {
        type_text = "AUDIO";
        const int at = FindAdtsInPes(p);
        AdtsHeader h;
        if (at < 0 || ParseAdtsHeader(p + at, h) != 0) return;
        Audio(pid, Pid(pid) + AdtsText(h));
    }

    void Lpcm(int pid, const uint8_t* p) {
        type_text = "AUDIO";
        const size_t q = TsPayloadOffset(p);
        if (q + 3 > kPacket || p[q] != 0 || p[q + 1] != 0 || p[q + 2] != 1) return;
        std::string detail;
        if (PesAt(p, q) && q + 9 + p[q + 8] + 4 <= kPacket) {
            LpcmHeader h;
            ParseBdLpcmHeader(p + q + 9 + p[q + 8], h);
            detail = BdLpcmText(h);
        }
        Audio(pid, Pid(pid) + detail);
    }

    void Dts(int pid, const uint8_t* p) {
        type_text = "AUDIO";
        for (size_t k = TsPayloadOffset(p); k + 16 <= kPacket; ++k) {
            if (p[k] != 0x7F || p[k + 1] != 0xFE || p[k + 2] != 0x80 || p[k + 3] != 0x01) continue;
            DtsHeader h;
            Audio(pid, Pid(pid) + (DecodeDtsFrame(p + k, h) ? DtsText(h) : std::string()));
            return;
        }
    }

    void RunHandlers(int pid, const uint8_t* p) {
        const uint8_t type = t.stream_type[pid];
        const uint8_t kind = type == 6 ? t.private_kind[pid] : 0;
        seen.set(static_cast<size_t>(pid));
        if (kind == kTsOpus && !t.done[pid]) {
            type_text = "AUDIO";
            Audio(pid, Sprintf("%.4X Opus 48000Hz %dch", pid, t.opus_channels[pid]), true);
        }
        if (type == 0x1B && !t.done[pid]) Avc(pid, p);
        if ((kind == kTsHevc || type == 0x24) && !t.done[pid]) {
            Video(Sprintf("%.4X HEVC_H.265", pid));
            t.done[pid] = true;
        }
        if ((type == 0x81 || kind == kTsAc3) && !t.done[pid]) Ac3(pid, p, false);
        if (type == 0x02 && !t.done[pid]) Mpeg2Video(pid, p);
        if ((type == 0x03 || type == 0x04) && !t.done[pid]) MpegAudio(pid, p);
        if (type == 0x0F && !t.done[pid]) Aac(pid, p);
        if (type == 0x83 && !t.done[pid]) Ac3(pid, p, true);
        if (type == 0x80 && !t.done[pid]) Lpcm(pid, p);
        if (type == 0x82 && !t.done[pid]) Dts(pid, p);
        if (const char* text = FixedAudioText(type); text != nullptr && !t.done[pid]) {
            type_text = "AUDIO";
            Audio(pid, Pid(pid) + text);
        }
    }

    // AC-3, TrueHD and DTS streams that started a payload unit get their line
    // even when no header of theirs decoded in the head window.
    void Leftovers() {
        for (int pid = 0; pid < kTsPids; ++pid) {
            if (t.done[pid] || !seen.test(static_cast<size_t>(pid))) continue;
            const uint8_t type = t.stream_type[pid];
            if (type == 0x81 || (type == 6 && t.private_kind[pid] == kTsAc3)) Audio(pid, Pid(pid) + "AC3");
            else if (type == 0x83) Audio(pid, Pid(pid) + "Dolby TrueHD");
            else if (type == 0x82) Audio(pid, Pid(pid));
        }
    }
};

}  // namespace

bool FindVideoPts(const uint8_t* p, uint32_t& pts) {
    for (size_t k = FindStartCode(p, kPacket, 0); k + 14 <= kPacket; k = FindStartCode(p, kPacket, k + 3)) {
        if (p[k + 3] == 0xE0 && (p[k + 6] >> 6) == 2 && (p[k + 7] & 0x80)) {
            pts = ParsePts(p + k + 9);
            return true;
        }
    }
    return false;
}

void WalkHead(TsParse& t, FileInfo* fi) {
    HeadWalk w{t, fi, {}, -1, {}};
    bool first = true;
    WalkTsPackets(t.head, t.head_size, t.props.dummylength, t.props.packet_size, [&](size_t pos, const uint8_t* p) {
        const TsPacketHeader h = ReadTsPacketHeader(p);
        if (first) w.type_text = StreamTypeName(t.stream_type[h.pid]);
        if (h.unit_start && (h.adaptation & 1)) {
            w.RunHandlers(h.pid, p);
            if (!t.start_pts_found) t.start_pts_found = FindVideoPts(p, t.start_pts);
            uint8_t buffer[kPacket];
            size_t end = 0;
            if (const uint8_t* s = SectionPacket(p, buffer, end)) {
                // A Japanese broadcast's network PID may be the NIT's: both readers look.
                if (h.pid == t.pat.network_pid && h.pid != 0 && t.service_name.empty() && !t.sit_done)
                    ReadSit(t, pos, s, end);
                if (h.pid == 0x0011 && !t.sdt_done && s[5] == 0x42) ReadSdt(t, pos, s, end);
                if (h.pid == 0x0010 && !t.nit_name_found && s[5] == 0x40) ReadNit(t, s, end);
            }
        }
        if (first) {
            if (h.pid == 0) w.type_text = "PAT";
            else if (t.pat.pmt_pid.test(h.pid)) w.type_text = "PMT";
            t.first_packet_text = Sprintf(SJIS("先頭packet [%.4X/%s]"), h.pid, w.type_text.c_str());
            first = false;
        }
        return true;
    }, &t, t.props.headerdummy);
    w.Leftovers();
    fi->video_count = t.videocnt;
    fi->audio_count = t.audiocnt;
}

}  // namespace kvx
