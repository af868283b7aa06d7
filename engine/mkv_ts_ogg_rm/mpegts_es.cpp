// SPDX-License-Identifier: MIT
// Transport stream elementary streams: the head walk that writes one line per
// stream from the first payload units of each PID, and the PTS searches.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "bytes.h"
#include "cp932.h"
#include "frame_rate.h"
#include "makeformat.h"
#include "mp4_avi_flv_asf/hevc.h"
#include "mp4_avi_flv_asf/mpeg4_visual.h"
#include "mp4_avi_flv_asf/sei.h"
#include "mpeg/aac.h"
#include "mpeg/ac3.h"
#include "mpeg/dts.h"
#include "mpeg/latm.h"
#include "mpeg/mpeg_audio.h"
#include "mpeg/mpeg_video.h"
#include "mpegts.h"
#include "record.h"

namespace kvx {
namespace {

constexpr size_t kPacket = 188;
constexpr int kAudioRaised = 9;  // audio lines past this index overwrite the last one
// Streams whose headers may run past the first packet of a payload unit are
// gathered: at most this many bytes of a unit, for this many PIDs at a time.
constexpr size_t kGatherBytes = 4096;
constexpr size_t kGatherPids = 16;
// Presentation time stamps kept per video stream for measuring its frame
// rate: more than a head window of common streams holds.
constexpr size_t kRatePts = 2048;
// A measure needs this many stamps: fewer, in a cut head, may all come
// before the frames that reordering puts between them.
constexpr size_t kMinRatePts = 12;
constexpr double kPtsUnitNs = 1e9 / 90000;

const char* StreamTypeName(int type) {
    switch (type) {
        case 0x02: return "VIDEO(MPEG2)";
        case 0x03: return "AUDIO(MPEG1)";
        case 0x04: return "AUDIO(MP2)";
        case 0x0F: return "AUDIO(AAC)";
        case 0x10: return "VIDEO(MPEG4)";
        case 0x11: return "AUDIO(LATM)";
        case 0x1B: return "VIDEO(AVC)";
        case 0x24: return "VIDEO(HEVC)";
        case 0x80: return "AUDIO(LPCM)";
        case 0x81: return "AUDIO(AC-3)";
        case 0x82: return "AUDIO(DTS)";
        case 0x83: return "AUDIO(MLP)";
        case 0x84: return "AUDIO(DD+)";
        case 0x85: return "AUDIO(DTS-HD)";
        case 0x86: return "AUDIO(DTS-HD with XLL)";
        case 0x87: return "AUDIO(E-AC-3)";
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

// Where the elementary stream's bytes begin in a packet that starts a
// payload unit: after the PES header when one stands at the payload.
size_t EsOffset(const uint8_t* p) {
    const size_t q = TsPayloadOffset(p);
    if (PesAt(p, q) && q + 9 + p[q + 8] <= kPacket) return q + 9 + p[q + 8];
    return q;
}

// The header of AES3 audio in a PES ("BSSD"): its line in the form of the
// other PCM lines.
std::string S302mText(const uint8_t* b) {
    const int channels = 2 * ((b[2] >> 6) + 1);
    const int bits = 16 + 4 * (b[3] >> 4 & 3);
    if ((b[3] >> 4 & 3) == 3) return "";
    return Sprintf("LPCM 48000Hz %dch %dBit %.3fkbps", channels, bits, 48.0 * channels * bits);
}

// ADTS at the start of gathered AAC bytes: the sync with layer 00 in the
// first bytes.
int FindAdts(const uint8_t* b, size_t n) {
    for (size_t k = 0; k + 7 <= n && k < 16; ++k)
        if (b[k] == 0xFF && (b[k + 1] & 0xF6) == 0xF0) return static_cast<int>(k);
    return -1;
}

StreamFields AvcStreamFields(const AvcSpsInfo& info) {
    StreamFields f;
    AvcFields(info, f);
    return f;
}

StreamFields Mpeg4VisualFields(const Mpeg4Vol& vol) {
    StreamFields f;
    f.codec = "mpeg4";
    f.profile = Mpeg4ProfileName(vol.profile_level);
    if (vol.width > 0 && vol.height > 0) {
        f.width = vol.width;
        f.height = vol.height;
    }
    return f;
}

struct HeadWalk {
    TsParse& t;
    FileInfo* fi;
    std::string type_text;
    int mpeg2_line = -1;        // the MPEG-2 video line, for its sequence extension
    std::bitset<kTsPids> seen;  // PIDs that started a payload unit
    std::map<int, std::vector<uint8_t>> gathering;  // the unit's bytes so far, by PID
    // A video line whose frame rate the stream's headers do not state in a
    // form that can be shown: written again once the rate is measured from
    // the PES time stamps of the head window, or with `stated` when the
    // measure fails and that figure is plausible.
    struct RateLine {
        int pid;
        int line;
        double stated;
        std::function<std::string(double)> make;
        size_t fields = SIZE_MAX;  // its entry in video_fields
    };
    // The streams' fields, in the order of their lines (kept only for the
    // structured view; every stream, also past the lines' capacity).
    std::vector<StreamFields> video_fields, audio_fields;
    std::vector<RateLine> rate_lines;
    std::map<int, std::vector<int64_t>> video_pts;  // by PID: PTS less the first one's
    std::map<int, uint32_t> first_pts_of;
    bool gather = false;  // the structured view is gathered: the streams' fields are made

    // Fields that name a codec and nothing more (none unless gathered).
    StreamFields CodecFields(const char* codec) const {
        StreamFields f;
        if (gather) f.codec = codec;
        return f;
    }

    // Writes a video line with its frame rate, or leaves the rate to be
    // measured when `stated_ok` is false.
    void VideoWithRate(int pid, double rate, bool stated_ok, std::function<std::string(double)> make,
                       StreamFields f = {}) {
        if (!stated_ok && t.videocnt < KVX_STREAM_LINES)
            rate_lines.push_back(RateLine{pid, t.videocnt, rate, make, video_fields.size()});
        Video(make(rate), pid, std::move(f));
    }
    // The PTS of a PES that starts in a packet of a video stream whose rate
    // a header may leave unstated (AVC, HEVC, MPEG-4 Visual), for at most as
    // many streams as are gathered at a time.
    void NotePts(int pid, const uint8_t* p) {
        auto it = video_pts.find(pid);
        if (it == video_pts.end()) {
            if (video_pts.size() >= kGatherPids) return;
            it = video_pts.try_emplace(pid).first;
        }
        std::vector<int64_t>& v = it->second;
        uint32_t pts = 0;
        if (v.size() >= kRatePts || !FindPayloadPts(p, pts)) return;
        if (v.empty()) first_pts_of[pid] = pts;
        // Differences taken modulo 2^32 keep a stream that wraps in order.
        v.push_back(static_cast<int32_t>(pts - first_pts_of[pid]));
    }
    void WriteMeasuredRates() {
        for (RateLine& r : rate_lines) {
            const auto it = video_pts.find(r.pid);
            const double measured = it != video_pts.end() && it->second.size() >= kMinRatePts
                                        ? FrameRateOfTimes(std::move(it->second), kPtsUnitNs)
                                        : 0;
            const bool stated_ok = PlausibleFrameRate(r.stated);
            // A plausible stated rate that the stamps bear out is the exact figure.
            double rate = measured;
            if (stated_ok && (measured <= 0 || std::fabs(measured - r.stated) <= r.stated * 0.01)) rate = r.stated;
            SetText(fi->video_line[r.line], r.make(rate > 0 ? rate : 0).c_str());
            if (r.fields < video_fields.size() && !video_fields[r.fields].fps_num) SetFrameRate(video_fields[r.fields], rate);
        }
    }

    void Video(const std::string& line, int pid, StreamFields f = {}) {
        if (t.videocnt >= KVX_STREAM_LINES) return;
        SetText(fi->video_line[t.videocnt], line.c_str());
        ++t.videocnt;
        Note(video_fields, StreamKind::kVideo, pid, std::move(f));
    }
    void Note(std::vector<StreamFields>& list, StreamKind kind, int pid, StreamFields f) {
        if (!gather) return;
        f.kind = kind;
        f.id = pid;
        list.push_back(std::move(f));
    }
    // A tenth or later audio stream overwrites the last line, past the count;
    // Opus lines raise the count up to the capacity.
    void Audio(int pid, const std::string& line, bool opus = false, StreamFields f = {}) {
        Note(audio_fields, StreamKind::kAudio, pid, std::move(f));
        if (t.audiocnt < KVX_STREAM_LINES) SetText(fi->audio_line[t.audiocnt], line.c_str());
        if (t.audiocnt < (opus ? KVX_STREAM_LINES : kAudioRaised)) ++t.audiocnt;
        if (t.first_audio_pid < 0) t.first_audio_pid = pid;
        t.done[pid] = true;
    }

    uint8_t KindOf(int pid) const { return t.stream_type[pid] == 6 ? t.private_kind[pid] : 0; }
    bool IsHevc(int pid) const { return t.stream_type[pid] == 0x24 || KindOf(pid) == kTsHevc; }
    bool IsAc3(int pid) const { return t.stream_type[pid] == 0x81 || KindOf(pid) == kTsAc3; }
    bool IsEac3(int pid) const { return t.stream_type[pid] == 0x87 || KindOf(pid) == kTsEac3; }
    bool IsDts(int pid) const { return t.stream_type[pid] == 0x82 || KindOf(pid) == kTsDts || KindOf(pid) == kTsDtsHd; }
    // Streams read from the bytes of a whole unit rather than its first packet.
    bool Gathers(int pid) const {
        const uint8_t type = t.stream_type[pid];
        return type == 0x10 || type == 0x11 || IsHevc(pid) || KindOf(pid) == kTsAac;
    }

    // A unit of a gathered stream starts: the last one is read, a new one begins.
    void StartGathering(int pid, const uint8_t* p) {
        FinishGathering(pid);
        if (t.done[pid] || gathering.size() >= kGatherPids) return;
        const size_t es = EsOffset(p);
        gathering[pid].assign(p + es, p + kPacket);
    }
    void ContinueGathering(int pid, const uint8_t* p) {
        if (gathering.empty()) return;  // the usual case: nothing is being gathered
        const auto it = gathering.find(pid);
        if (it == gathering.end()) return;
        const size_t q = TsPayloadOffset(p);
        std::vector<uint8_t>& bytes = it->second;
        bytes.insert(bytes.end(), p + q, p + q + std::min(kPacket - q, kGatherBytes - std::min(kGatherBytes, bytes.size())));
        if (bytes.size() >= kGatherBytes) FinishGathering(pid);
    }
    void FinishGathering(int pid) {
        const auto it = gathering.find(pid);
        if (it == gathering.end()) return;
        const std::vector<uint8_t> bytes = std::move(it->second);
        gathering.erase(it);
        if (!t.done[pid]) ReadGathered(pid, bytes.data(), bytes.size());
    }

    void ReadGathered(int pid, const uint8_t* b, size_t n) {
        if (IsHevc(pid)) {
            HevcSpsInfo info;
            if (ParseHevcStream(b, n, info) != 0) return;
            StreamFields f;
            if (gather) HevcFields(info, f);
            VideoWithRate(pid, info.frame_rate, PlausibleFrameRate(info.frame_rate), [pid, info](double fps) {
                HevcSpsInfo shown = info;
                shown.frame_rate = fps;
                return Sprintf("%.4X HEVC_H.265 ", pid) + HevcVideoText(shown);
            }, std::move(f));
            t.done[pid] = true;
        } else if (t.stream_type[pid] == 0x10) {
            Mpeg4Vol vol;
            if (ParseMpeg4Vol(b, n, vol) != 0) return;
            VideoWithRate(pid, vol.frame_rate, PlausibleFrameRate(vol.frame_rate), [pid, vol](double fps) {
                std::string line = Sprintf("%.4X MPEG4 %dx%d %s %s %.3ffps %.3fkbps %uBit", pid, vol.width,
                                           vol.height, vol.aspect.aspect_text.c_str(),
                                           Mpeg4ProfileLevelText(std::max(vol.profile_level, 0)).c_str(), fps,
                                           vol.bit_rate / 1000, static_cast<unsigned>(vol.bit_depth));
                AppendText(line, vol.interlaced ? "interlace" : "Progressive", kJoinSpace);
                return line;
            }, gather ? Mpeg4VisualFields(vol) : StreamFields{});
            t.done[pid] = true;
        } else {
            // LATM (0x11), or AAC registered by its descriptor: ADTS or LATM.
            const int adts = t.stream_type[pid] == 0x11 ? -1 : FindAdts(b, n);
            AdtsHeader h;
            if (adts >= 0 && ParseAdtsHeader(b + adts, h) == 0) {
                StreamFields f;
                if (gather) AdtsFields(h, f);
                Audio(pid, Pid(pid) + AdtsText(h), false, std::move(f));
                return;
            }
            LatmConfig c;
            if (FindLatmConfig(b, n, c) == 0) {
                StreamFields f;
                if (gather) {
                    AacFields(c.aac, f);
                    f.codec = "aac_latm";
                }
                Audio(pid, Pid(pid) + LatmText(c), false, std::move(f));
            }
        }
    }

    void Avc(int pid, const uint8_t* p) {
        type_text = "VIDEO(AVC)";
        for (size_t k = FindStartCode(p, kPacket, 0); k + 3 < kPacket; k = FindStartCode(p, kPacket, k + 1)) {
            if ((p[k + 3] & 0x1F) != 7) continue;
            AvcSpsInfo info;
            t.sps = SpsParseState{};
            ParseAvcSps(p + k + 3, 184 - k, info, t.sps);
            if (info.codec.empty()) return;  // cut off by the packet's end: the next unit may hold it whole
            // A rate that is not fixed is the stream's time base (a tick of
            // 1/2,000,000 s from some live encoders), no frame rate.
            StreamFields f = gather ? AvcStreamFields(info) : StreamFields{};
            if (gather) f.captions = PacketSeiCaptions(p, k + 4);
            const bool stated = info.fixed_frame_rate != 0 && PlausibleFrameRate(info.frame_rate);
            VideoWithRate(pid, info.frame_rate, stated, [pid, info](double fps) {
                std::string line = Sprintf("%.4X AVC_H.264 %dx%d %s %s %.3ffps %.3fkbps %dBit", pid, info.width,
                                           info.height, info.aspect.c_str(), info.profile_level.c_str(), fps,
                                           Figure(info.bit_rate / 1000), info.bit_depth);
                AppendText(line, info.frame_mbs_only ? "Progressive" : "interlace", kJoinSpace);
                return line;
            }, std::move(f));
            t.done[pid] = true;
            return;
        }
    }

    // Captions in an SEI unit among the units that follow the SPS in its
    // packet (the first access unit's AUD, SPS, PPS and SEI usually share
    // one); absent when none is there.
    static std::optional<bool> PacketSeiCaptions(const uint8_t* p, size_t from) {
        for (size_t k = FindStartCode(p, kPacket, from); k + 4 < kPacket; k = FindStartCode(p, kPacket, k + 3)) {
            const int type = p[k + 3] & 0x1F;
            if (type >= 1 && type <= 5) break;  // the picture's slices
            if (type != 6) continue;
            SeiFields sei;
            const size_t end = FindStartCode(p, kPacket, k + 4);
            ReadSeiNal(p + k + 4, std::min(end, kPacket) - (k + 4), sei);
            if (sei.captions) return true;
        }
        return std::nullopt;
    }

    void Mpeg2Video(int pid, const uint8_t* p) {
        for (size_t i = FindStartCode(p, kPacket, 4); i <= 183 && i + 3 < kPacket; i = FindStartCode(p, kPacket, i + 1)) {
            if (p[i + 3] == 0xB3 && !t.mpeg2_sequence && i + 12 <= kPacket) {
                MpegSequenceHeader s;
                if (ParseSequenceHeader(p + i + 4, s) != 0) continue;
                if (t.videocnt < KVX_STREAM_LINES) mpeg2_line = t.videocnt;
                // The bit rate value 0x3FFFF marks a variable rate.
                const std::string rate = s.bitrate_value == kMpegVbrBitrate
                                             ? std::string("VBR")
                                             : Sprintf("%.3fkbps", s.bitrate_value * 400 / 1000.0);
                StreamFields f;
                if (gather) MpegSequenceFields(s, 2, f);
                Video(Sprintf("%.4X MPEG2 %dx%d %s %sfps %s %dByte", pid, static_cast<int>(s.width),
                              static_cast<int>(s.height), MpegAspectText(2, s.aspect_code),
                              MpegFrameRateText(s.frame_rate_code), rate.c_str(), static_cast<int>(s.vbv_bytes)),
                      pid, std::move(f));
                t.done[pid] = true;
                t.mpeg2_sequence = true;
            } else if (p[i + 3] == 0xB5 && !t.mpeg2_extension && mpeg2_line >= 0 && i + 6 <= kPacket &&
                       (p[i + 4] >> 4) == 1) {
                std::string line = fi->video_line[mpeg2_line];
                AppendText(line, Mpeg2ProfileLevelText(p[i + 4] & 0x0F, p[i + 5] >> 4), kJoinSpace);
                AppendText(line, (p[i + 5] >> 3 & 1) ? "Progressive" : "interlace", kJoinSpace);
                SetText(fi->video_line[mpeg2_line], line.c_str());
                if (static_cast<size_t>(mpeg2_line) < video_fields.size())
                    Mpeg2ExtensionFields(p[i + 4] & 0x0F, p[i + 5] >> 4, (p[i + 5] >> 3 & 1) == 0,
                                         video_fields[mpeg2_line]);
                t.mpeg2_extension = true;
            } else if (p[i + 3] == 0xB2 && mpeg2_line >= 0 && static_cast<size_t>(mpeg2_line) < video_fields.size() &&
                       Mpeg2UserDataCaptions(p + i + 4, kPacket - (i + 4))) {
                video_fields[mpeg2_line].captions = true;  // in the packet of the sequence header
            }
        }
    }

    // AC-3, and the AC-3 frames that travel with TrueHD: the sync word is
    // looked for in this packet's payload only.  AC-3 and E-AC-3 streams are
    // told apart by the frame's bsid, whatever their stream type says.
    void Ac3(int pid, const uint8_t* p, bool truehd) {
        type_text = "AUDIO";
        for (size_t k = TsPayloadOffset(p); k + 24 <= kPacket; ++k) {
            if (p[k] != 0x0B || p[k + 1] != 0x77) continue;
            Ac3Header h;
            StreamFields f;
            if (!truehd && Ac3Bsid(p + k) > 10) {
                if (ParseEac3Header(p + k, kPacket - k, h) != 0) continue;
                if (gather) Ac3HeaderFields(h, "eac3", f);
                Audio(pid, Pid(pid) + Eac3Text(h), false, std::move(f));
                return;
            }
            if (ParseAc3Header(p + k, h) != 0) continue;
            // TrueHD's line speaks of the AC-3 frames that travel with it.
            if (truehd) f = CodecFields("truehd");
            else if (gather) Ac3HeaderFields(h, "ac3", f);
            Audio(pid, Pid(pid) + (truehd ? TrueHdText(h) : Ac3Text(h)), false, std::move(f));
            return;
        }
    }

    void S302m(int pid, const uint8_t* p) {
        type_text = "AUDIO";
        const size_t es = EsOffset(p);
        if (es + 4 > kPacket || es == TsPayloadOffset(p)) return;  // no PES header: the next unit
        Audio(pid, Pid(pid) + S302mText(p + es), false, CodecFields("s302m"));
    }

    void MpegAudio(int pid, const uint8_t* p) {
        type_text = "AUDIO";
        const size_t q = TsPayloadOffset(p);
        if (!PesAt(p, q) || (p[q + 3] & 0xE0) != 0xC0) return;  // MPEG audio streams 0xC0-0xDF
        const size_t start = q + 9 + p[q + 8];
        for (size_t k = start; k + 4 <= kPacket && k < start + 256; ++k) {
            if (p[k] != 0xFF || p[k + 1] < 0xE0) continue;
            MpegAudioHeader h;
            if (ParseMpegAudioHeader(p + k, h) != kMpegAudioOk) return;
            ParseXingVbri(p + k, kPacket - k, h);
            StreamFields f;
            if (gather) MpegAudioFields(h, f);
            Audio(pid, Pid(pid) + MpegAudioText(h), false, std::move(f));
            return;
        }
    }

    void Aac(int pid, const uint8_t* p) {
        type_text = "AUDIO";
        const int at = FindAdtsInPes(p);
        AdtsHeader h;
        if (at < 0 || ParseAdtsHeader(p + at, h) != 0) return;
        StreamFields f;
        if (gather) AdtsFields(h, f);
        Audio(pid, Pid(pid) + AdtsText(h), false, std::move(f));
    }

    void Lpcm(int pid, const uint8_t* p) {
        type_text = "AUDIO";
        const size_t q = TsPayloadOffset(p);
        if (q + 3 > kPacket || p[q] != 0 || p[q + 1] != 0 || p[q + 2] != 1) return;
        std::string detail;
        StreamFields f = CodecFields("pcm_bluray");
        if (PesAt(p, q) && q + 9 + p[q + 8] + 4 <= kPacket) {
            LpcmHeader h;
            ParseBdLpcmHeader(p + q + 9 + p[q + 8], h);
            detail = BdLpcmText(h);
            if (h.samplerate > 0) f.sample_rate = h.samplerate;
            if (h.channels > 0) f.channels = h.channels;
            if (h.bits > 0) f.bit_depth = h.bits;
        }
        Audio(pid, Pid(pid) + detail, false, std::move(f));
    }

    void Dts(int pid, const uint8_t* p) {
        type_text = "AUDIO";
        for (size_t k = TsPayloadOffset(p); k + 16 <= kPacket; ++k) {
            if (p[k] != 0x7F || p[k + 1] != 0xFE || p[k + 2] != 0x80 || p[k + 3] != 0x01) continue;
            DtsHeader h;
            StreamFields f = CodecFields("dts");
            const bool decoded = DecodeDtsFrame(p + k, h);
            if (decoded && gather) DtsFields(h, f);
            Audio(pid, Pid(pid) + (decoded ? DtsText(h) : std::string()), false, std::move(f));
            return;
        }
    }

    // The kind of a private stream no descriptor names, from the sync word
    // its elementary stream starts with in a PES: ADTS or LOAS (AAC), AC-3
    // or E-AC-3, DTS; kTsProbe again when there is none.
    static uint8_t KindByContent(const uint8_t* p) {
        const size_t q = TsPayloadOffset(p);
        const size_t es = EsOffset(p);
        if (!PesAt(p, q) || es + 6 > kPacket) return kTsProbe;
        const uint8_t* b = p + es;
        if (b[0] == 0xFF && (b[1] & 0xF6) == 0xF0) return kTsAac;  // ADTS, layer 0
        if (b[0] == 0x56 && (b[1] & 0xE0) == 0xE0) return kTsAac;  // LOAS
        if (b[0] == 0x0B && b[1] == 0x77) return kTsAc3;             // AC-3 or E-AC-3, told by bsid
        if (b[0] == 0x7F && b[1] == 0xFE && b[2] == 0x80 && b[3] == 0x01) return kTsDts;
        return kTsProbe;
    }

    // Stream type 0x80 outside Blu-ray streams is DigiCipher II MPEG-2 video
    // (US cable) when its PES is a video stream's (0xE0-0xEF).
    bool IsCableVideo(int pid, const uint8_t* p) const {
        if (t.stream_type[pid] != 0x80 || t.bluray) return false;
        const size_t q = TsPayloadOffset(p);
        return PesAt(p, q) && (p[q + 3] & 0xF0) == 0xE0;
    }

    void RunHandlers(int pid, const uint8_t* p) {
        const uint8_t type = t.stream_type[pid];
        if (KindOf(pid) == kTsProbe) t.private_kind[pid] = KindByContent(p);
        const uint8_t kind = KindOf(pid);
        seen.set(static_cast<size_t>(pid));
        if (type == 0x1B || type == 0x10 || IsHevc(pid)) NotePts(pid, p);
        if (kind == kTsOpus && !t.done[pid]) {
            type_text = "AUDIO";
            StreamFields f = CodecFields("opus");
            f.sample_rate = 48000;
            if (t.opus_channels[pid] > 0) f.channels = t.opus_channels[pid];
            Audio(pid, Sprintf("%.4X Opus 48000Hz %dch", pid, t.opus_channels[pid]), true, std::move(f));
        }
        if (type == 0x1B && !t.done[pid]) Avc(pid, p);
        if (Gathers(pid) && !t.done[pid]) {
            type_text = IsHevc(pid) ? "VIDEO(HEVC)" : type == 0x10 ? "VIDEO(MPEG4)" : "AUDIO";
            StartGathering(pid, p);
        }
        if ((IsAc3(pid) || IsEac3(pid)) && !t.done[pid]) Ac3(pid, p, false);
        if (type == 0x02 && !t.done[pid]) Mpeg2Video(pid, p);
        if (IsCableVideo(pid, p) && !t.done[pid]) {
            type_text = "VIDEO(MPEG2)";
            Mpeg2Video(pid, p);
            return;
        }
        if ((type == 0x03 || type == 0x04) && !t.done[pid]) MpegAudio(pid, p);
        if (type == 0x0F && !t.done[pid]) Aac(pid, p);
        if (type == 0x83 && !t.done[pid]) Ac3(pid, p, true);
        if (type == 0x80 && !t.done[pid]) Lpcm(pid, p);
        if (IsDts(pid) && !t.done[pid]) Dts(pid, p);
        if (kind == kTsS302m && !t.done[pid]) S302m(pid, p);
        const char* text = kind == kTsAc4 ? "AC-4" : FixedAudioText(type);
        if (text != nullptr && !t.done[pid]) {
            type_text = "AUDIO";
            Audio(pid, Pid(pid) + text, false, CodecFields(kind == kTsAc4 ? "ac4" : type == 0x84 || type == 0xA1 ? "eac3" : "dts"));
        }
    }

    // The units still gathered are read; AC-3, E-AC-3, TrueHD, DTS and HEVC
    // streams that started a payload unit get their line even when no header
    // of theirs decoded in the head window.
    void Leftovers() {
        while (!gathering.empty()) FinishGathering(gathering.begin()->first);
        WriteMeasuredRates();
        for (int pid = 0; pid < kTsPids; ++pid) {
            if (t.done[pid] || !seen.test(static_cast<size_t>(pid))) continue;
            const uint8_t type = t.stream_type[pid];
            if (IsAc3(pid)) Audio(pid, Pid(pid) + "AC3", false, CodecFields("ac3"));
            else if (IsEac3(pid)) Audio(pid, Pid(pid) + "DD+", false, CodecFields("eac3"));
            else if (type == 0x83) Audio(pid, Pid(pid) + "Dolby TrueHD", false, CodecFields("truehd"));
            else if (KindOf(pid) == kTsDtsHd) Audio(pid, Pid(pid) + "DTS-HD", false, CodecFields("dts"));
            // Outside Blu-ray streams 0x82 is also SCTE-27 subtitles (US
            // cable): without a DTS frame it is no audio stream.
            else if (IsDts(pid) && (t.bluray || type != 0x82)) Audio(pid, Pid(pid), false, CodecFields("dts"));
            else if (IsHevc(pid)) Video(Sprintf("%.4X HEVC_H.265", pid), pid, CodecFields("hevc"));
        }
    }

    // The streams' fields with what the PMT states of their PIDs, and the
    // subtitle streams, into the structured view.
    void NoteFields() {
        if (!gather) return;
        auto note_of = [&](int64_t pid) -> const TsPidNote* {
            for (const TsPidNote& n : t.pid_notes)
                if (n.pid == pid) return &n;
            return nullptr;
        };
        for (auto* list : {&video_fields, &audio_fields})
            for (StreamFields& f : *list) {
                if (const TsPidNote* n = note_of(*f.id)) {
                    f.language = n->language;
                    if (!n->dolby_vision.empty()) f.hdr_format = n->dolby_vision;
                }
                NoteStream(std::move(f));
            }
        for (const TsPidNote& n : t.pid_notes) {
            if (n.subtitle_codec.empty()) continue;
            StreamFields f = CodecFields(n.subtitle_codec.c_str());
            f.kind = StreamKind::kSubtitle;
            f.id = n.pid;
            f.language = n.language;
            NoteStream(std::move(f));
        }
    }
};

}  // namespace

bool FindPayloadPts(const uint8_t* p, uint32_t& pts) {
    const size_t q = TsPayloadOffset(p);
    if (!PesAt(p, q) || q + 14 > kPacket || (p[q + 6] >> 6) != 2 || (p[q + 7] & 0x80) == 0) return false;
    pts = ParsePts(p + q + 9);
    return true;
}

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
    HeadWalk w{t, fi, {}, -1, {}, {}, {}, {}, {}, {}, {}, ActiveFields() != nullptr};
    bool first = true;
    WalkTsPackets(t.head, t.head_size, t.props.dummylength, t.props.packet_size, [&](size_t pos, const uint8_t* p) {
        const TsPacketHeader h = ReadTsPacketHeader(p);
        if (first) w.type_text = StreamTypeName(t.stream_type[h.pid]);
        if (h.unit_start && (h.adaptation & 1)) {
            w.RunHandlers(h.pid, p);
            if (!t.start_pts_found) t.start_pts_found = FindVideoPts(p, t.start_pts);
            uint32_t pts = 0;
            if (!t.pts_seen.test(h.pid) && FindPayloadPts(p, pts)) {
                t.pts_seen.set(h.pid);
                t.first_pts[h.pid] = pts;
            }
            uint8_t buffer[kPacket];
            size_t end = 0;
            if (const uint8_t* s = SectionPacket(p, buffer, end)) {
                // A Japanese broadcast's network PID may be the NIT's: both readers look.
                if (h.pid == t.pat.network_pid && h.pid != 0 && t.service_name.empty() && !t.sit_done)
                    ReadSit(t, pos, s, end);
                if (h.pid == 0x0011 && !t.sdt_done && s[5] == 0x42) ReadSdt(t, pos, s, end);
                if (h.pid == 0x0010 && !t.nit_name_found && s[5] == 0x40) ReadNit(t, s, end);
            }
        } else if (h.adaptation & 1) {
            w.ContinueGathering(h.pid, p);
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
    w.NoteFields();
    fi->video_count = t.videocnt;
    fi->audio_count = t.audiocnt;
}

}  // namespace kvx
