// SPDX-License-Identifier: MIT
// Matroska audio lines: details from the first frame (MPEG audio, AC-3, DTS,
// TrueHD) or the codec private data (Vorbis, AAC, WAVEFORMATEX), otherwise
// the track entry's codec, channels, rate and depth.
#include <cmath>
#include <cstring>

#include "bytes.h"
#include "codec.h"
#include "codec_ids.h"
#include "matroska.h"
#include "mp4_avi_flv_asf/riff_formats.h"
#include "mpeg/aac.h"
#include "mpeg/ac3.h"
#include "mpeg/dts.h"
#include "mpeg/mpeg_audio.h"
#include "mpeg/truehd.h"
#include "record.h"

namespace kvx {
namespace {

constexpr int kKindMpeg = 0x55, kKindAc3 = 0x2000, kKindDts = 0x2001, kKindAac = 0xFF, kKindStandard = -1;

// The track entry's values, replaced by what the codec private data states.
struct AudioPrivate {
    uint16_t format_tag = 0;
    uint32_t channels = 0;
    uint32_t samplerate = 0;
    std::string vorbis;  // the Vorbis identification header's line
};

AudioPrivate ReadAudioPrivate(const MkvState& s, const MkvAudioTrack& a) {
    AudioPrivate r;
    r.channels = a.channels;
    r.samplerate = a.sampling_frequency;
    if (a.codec_private_pos == 0) return r;
    const uint8_t* d = s.head.data() + a.codec_private_pos;
    const uint32_t len = a.codec_private_length;
    if (a.codecidname.starts_with("A_MS/ACM") && len >= 16) {
        const WaveFormatEx w = ReadWaveFormatEx(d);
        r.format_tag = w.format_tag;
        r.channels = w.channels;
        r.samplerate = w.samplerate;
    } else if (a.codecidname.starts_with("A_VORBIS")) {
        // The identification header's fields follow "vorbis" and its version.
        for (uint32_t i = 0; i + 10 + 17 <= len; ++i)
            if (d[i] == 'v' && d[i + 1] == 'o') {
                r.vorbis = VorbisText(d + i + 10, nullptr);
                break;
            }
    } else if (a.codecidname.starts_with("A_ALAC") && len >= 24) {
        r.samplerate = ReadU32BE(d + 20);
    }
    return r;
}

int DetailKind(const MkvAudioTrack& a, const AudioPrivate& p) {
    const std::string& codec = a.codecidname;
    int kind = kKindStandard;
    if (codec.starts_with("A_MPEG/")) kind = kKindMpeg;
    else if (codec.starts_with("A_AC3")) kind = kKindAc3;
    else if (codec.starts_with("A_DTS")) kind = kKindDts;
    else if (codec.starts_with("A_AAC/")) kind = kKindStandard;
    else if (codec.starts_with("A_AAC")) kind = kKindAac;
    else if (codec.starts_with("A_MS/ACM")) kind = p.format_tag == 1 ? kKindStandard : p.format_tag;
    if (a.first_frame_pos == 0 && kind != kKindAac) kind = kKindStandard;
    return kind;
}

// Each detail decodes its header once, for the line and, given `f`, for the
// structured view.
std::string MpegDetail(const MkvState& s, const MkvAudioTrack& a, StreamFields* f) {
    const std::vector<uint8_t> head = FrameStart(s, a, 4);
    MpegAudioHeader h;
    if (!IsMpegAudioFrame(head.data(), h)) return "";
    const std::vector<uint8_t> frame = FrameStart(s, a, std::max<uint32_t>(h.frame_length, 4));
    ParseXingVbri(frame.data(), frame.size(), h);
    if (f != nullptr) MpegAudioFields(h, *f);
    return MpegAudioText(h);
}

std::string Ac3Detail(const MkvState& s, const MkvAudioTrack& a, StreamFields* f) {
    Ac3Header h;
    if (ParseAc3Header(FrameStart(s, a, 24).data(), h) != 0) return "AC3";
    if (f != nullptr) Ac3HeaderFields(h, "ac3", *f);
    return Ac3Text(h);
}

std::string DtsDetail(const MkvState& s, const MkvAudioTrack& a, StreamFields* f) {
    DtsHeader h;
    if (!DecodeDtsFrame(FrameStart(s, a, 16).data(), h)) return "DTS";
    if (f != nullptr) DtsFields(h, *f);
    return DtsText(h);
}

// The AudioSpecificConfig, with the container's channels and rate.
AacConfig TrackAacConfig(const MkvState& s, const MkvAudioTrack& a, const AudioPrivate& p) {
    AacConfig c;
    c.length = a.codec_private_pos != 0 ? a.codec_private_length : 0;
    GetAACConfig(s.head.data() + a.codec_private_pos, c);
    c.container_channels = p.channels;
    c.container_rate = p.samplerate;
    return c;
}

// The AudioSpecificConfig with the average rate of the track's blocks read;
// without blocks that span some time, no rate.
std::string AacDetail(const MkvState& s, const MkvAudioTrack& a, const AudioPrivate& p, StreamFields* f) {
    AacConfig c = TrackAacConfig(s, a, p);
    if (f != nullptr && c.length >= 2) AacFields(c, *f);
    const double measured = MeasuredBitRate(a, s.timecodescale != 0 ? s.timecodescale : 1000000);
    c.average_bitrate = measured >= 1 && measured < 4294967296.0 ? static_cast<uint32_t>(std::lround(measured)) : 0;
    c.no_bitrate = c.average_bitrate == 0;
    c.bits = a.bit_depth;
    return AacConfigText(c);
}

std::string TrueHdDetail(const MkvState& s, const MkvAudioTrack& a, StreamFields* f) {
    const std::vector<uint8_t> b = FrameStart(s, a, 128);
    TrueHdInfo info;
    if (ParseTrueHdMajorSync(b.data(), b.size(), info) != 0) return "TrueHD";
    if (f != nullptr) TrueHdFields(info, *f);
    return TrueHdLine(info);
}

std::string AudioLine(const MkvState& s, const MkvAudioTrack& a, const AudioPrivate& p, StreamFields* f) {
    std::string name = CodecName("[MKV]", a.codecidname);
    if (name.empty()) name = a.codecidname;
    const bool acm = a.codecidname == "A_MS/ACM";
    if (acm) name = AudioFormatTagName(p.format_tag) + " (ACM)";
    if (!p.vorbis.empty()) return p.vorbis;

    const int kind = DetailKind(a, p);
    std::string line;
    switch (kind) {
        case kKindMpeg: line = MpegDetail(s, a, f); break;
        case kKindAc3: line = Ac3Detail(s, a, f); break;
        case kKindDts: line = DtsDetail(s, a, f); break;
        case kKindAac: line = AacDetail(s, a, p, f); break;
        default: break;
    }
    // Without a detail (a standard track, a first frame that does not decode,
    // a format tag without a reader), the track entry's values.
    if (line.empty()) {
        line = Sprintf("[%s] %uch %uHz %dBit", name.c_str(), p.channels, p.samplerate, a.bit_depth);
        if (kind == kKindStandard && a.codecidname.starts_with("A_TRUEHD")) line = TrueHdDetail(s, a, f);
    }
    if (acm) line += " (ACM)";
    return line;
}

// After the line's decode: the headers the line does not read (AAC with a
// profile in its codec ID, E-AC-3), then the track entry's rate, channels,
// depth and naming where those state none.
StreamFields AudioFields(const MkvState& s, const MkvAudioTrack& a, const AudioPrivate& p, StreamFields f) {
    const std::string& codec = a.codecidname;
    if (f.codec.empty() && codec.starts_with("A_AAC/")) {
        AacConfig c = TrackAacConfig(s, a, p);
        if (c.length >= 2) AacFields(c, f);
    } else if (f.codec.empty() && codec.starts_with("A_EAC3") && a.first_frame_pos != 0) {
        const std::vector<uint8_t> b = FrameStart(s, a, 64);
        Ac3Header h;
        if (ParseEac3Header(b.data(), b.size(), h) == 0) Ac3HeaderFields(h, "eac3", f);
    }
    if (f.codec.empty()) f.codec = codec == "A_MS/ACM" ? CodecIdOfWaveFormat(p.format_tag) : CodecIdOfMatroska(codec);
    if (!f.sample_rate && p.samplerate > 0 && p.samplerate <= INT32_MAX) f.sample_rate = static_cast<int>(p.samplerate);
    if (!f.channels && p.channels > 0) f.channels = static_cast<int>(p.channels);
    if (!f.bit_depth && a.bit_depth > 0) f.bit_depth = a.bit_depth;
    if (!f.bit_rate) {
        const double measured = MeasuredBitRate(a, s.timecodescale != 0 ? s.timecodescale : 1000000);
        if (measured >= 1) {
            f.bit_rate = measured;
            f.bit_rate_measured = true;
        }
    }
    ApplyMkvEntry(s, a.entry, f);
    return f;
}

}  // namespace

void ReportMkvAudio(const MkvState& s, FileInfo* fi) {
    const bool fields = ActiveFields() != nullptr;
    for (int i = 0; i < s.audio_count; ++i) {
        const AudioPrivate p = ReadAudioPrivate(s, s.audio[i]);
        StreamFields decoded;
        const std::string line = AudioLine(s, s.audio[i], p, fields ? &decoded : nullptr);
        AddAudioLine(fi, line.c_str(), fields ? AudioFields(s, s.audio[i], p, std::move(decoded)) : StreamFields{});
    }
}

}  // namespace kvx
