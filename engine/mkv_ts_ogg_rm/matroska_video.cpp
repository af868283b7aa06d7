// SPDX-License-Identifier: MIT
// Matroska video lines: codec private data (AVC, HEVC, AV1 and VP9 configurations,
// BITMAPINFOHEADER, RealVideo), DivX/XviD builds, the MPEG-2 sequence header,
// AV1 sequence header or VP9 key frame header of the first frame, and the
// codec name from the table.
#include <algorithm>

#include "bytes.h"
#include "codec.h"
#include "codec_ids.h"
#include "frame_rate.h"
#include "makeformat.h"
#include "matroska.h"
#include "mp4_avi_flv_asf/av1.h"
#include "mp4_avi_flv_asf/avc.h"
#include "mp4_avi_flv_asf/divx.h"
#include "mp4_avi_flv_asf/hevc.h"
#include "mp4_avi_flv_asf/riff_formats.h"
#include "mp4_avi_flv_asf/sei.h"
#include "mp4_avi_flv_asf/vp9.h"
#include "mpeg/mpeg_video.h"
#include "record.h"

namespace kvx {
namespace {

constexpr uint64_t kDivXSearchEnd = 0xFFFF0;  // build strings are looked for below this offset

// What the codec private data tells of a video track.
struct VideoPrivate {
    int bit_depth = 0;
    std::string fourcc;
    std::string detail;  // "MPEG4_AVC High@4.1 1:1", "MPEGH_HEVC Main 10@4 1:1 4:2:0", "AV1 Main@4.0 4:2:0"
    // 1 progressive frames only (AVC's frame_mbs_only, HEVC without fields,
    // AV1, VP9), 0 not; -1 unknown
    int interlace = -1;
    double fps = 0;
    StreamFields fields;  // the same decode's figures, filled for the structured view only
};

// The bytes of the first frame worth decoding a header from: the frame as
// stored, with stripped header bytes put back, or its inflated start.
std::vector<uint8_t> FirstFrameHead(const MkvState& s, const MkvVideoTrack& v, size_t kHeaderBytes = 256) {
    if (v.first_frame_pos == 0) return {};
    size_t n = static_cast<size_t>(std::min<uint64_t>(v.first_frame_end - std::min(v.first_frame_end, v.first_frame_pos),
                                                      kHeaderBytes));
    if (v.contentencodings_pos != 0 && v.compression.compalgo == 3) n = std::min(n + v.compression.strip, kHeaderBytes);
    if (v.contentencodings_pos != 0 && v.compression.compalgo == 0) n = kHeaderBytes;
    return FrameStart(s, v, n);
}

// AV1: the av1C record, or the sequence header that opens the first frame
// when the record lacks one.  These codecs code progressive frames only.
void ReadAv1(const MkvState& s, const MkvVideoTrack& v, VideoPrivate& r) {
    Av1Config c;
    bool known = v.codec_private_pos != 0 &&
                 ParseAv1Config(s.head.data() + v.codec_private_pos, v.codec_private_length, c) == 0;
    // The first frame also carries the HDR metadata OBUs the fields read.
    const bool fields = ActiveFields() != nullptr;
    std::vector<uint8_t> frame;
    if (!c.sequence_header || fields) frame = FirstFrameHead(s, v);
    if (!c.sequence_header) {
        Av1Config from_frame;
        if (ParseAv1Obus(frame.data(), frame.size(), from_frame) == 0) {
            c = from_frame;
            known = true;
        }
    }
    if (fields) {
        Av1Fields(c, r.fields);
        SeiFields hdr;
        ReadAv1Metadata(frame.data(), frame.size(), hdr);
        ApplySei(hdr, r.fields);
    }
    if (!known) return;
    r.detail = Av1Text(c);
    r.bit_depth = c.bit_depth;
    r.interlace = 1;
}

// VP9: the codec features, completed from the first key frame's header.
void ReadVp9(const MkvState& s, const MkvVideoTrack& v, VideoPrivate& r) {
    Vp9Config c;
    if (v.codec_private_pos != 0) ParseVp9CodecPrivate(s.head.data() + v.codec_private_pos, v.codec_private_length, c);
    const std::vector<uint8_t> frame = FirstFrameHead(s, v);
    ParseVp9FrameHeader(frame.data(), frame.size(), c);
    if (c.profile < 0) return;
    if (ActiveFields() != nullptr) Vp9Fields(c, r.fields);
    r.detail = Vp9Text(c);
    r.bit_depth = c.bit_depth;
    r.interlace = 1;
}

// The SEI messages of an AVC or HEVC track's first frame (NAL units after
// `length_size`-byte lengths): HDR metadata, HDR10+ and captions that the
// codec private data leaves out.  Encoders put them before the first slice,
// after their own long messages (x265's settings take a few hundred bytes).
void FirstFrameSei(const MkvState& s, const MkvVideoTrack& v, int length_size, bool hevc, StreamFields& f) {
    constexpr size_t kSeiBytes = 4096;
    SeiFields sei;
    if (v.contentencodings_pos == 0 && v.far_frame.empty() && v.first_frame_pos != 0 &&
        v.first_frame_pos < s.head.size()) {
        // Stored as coded: read in place.
        const uint64_t end = std::min<uint64_t>(v.first_frame_end, s.head.size());
        const size_t n = static_cast<size_t>(std::min<uint64_t>(end - std::min(end, v.first_frame_pos), kSeiBytes));
        ReadSampleSei(s.head.data() + v.first_frame_pos, n, length_size, hevc, sei);
    } else {
        const std::vector<uint8_t> frame = FirstFrameHead(s, v, kSeiBytes);
        ReadSampleSei(frame.data(), frame.size(), length_size, hevc, sei);
    }
    ApplySei(sei, f);
}

VideoPrivate ReadVideoPrivate(const MkvState& s, const MkvVideoTrack& v) {
    VideoPrivate r;
    r.fps = v.fps;
    const std::string& codec = v.codecidname;
    if (codec == "V_AV1") ReadAv1(s, v, r);
    if (codec == "V_VP9") ReadVp9(s, v, r);
    if (v.codec_private_pos == 0) return r;
    const uint8_t* d = s.head.data() + v.codec_private_pos;
    const uint32_t len = v.codec_private_length;
    if (codec == "V_MS/VFW/FOURCC" && len >= 20) {
        const BitmapInfoHeader bih = ReadBitmapInfoHeader(d);
        r.bit_depth = bih.bit_count & 0xFF;
        r.fourcc = bih.compression;
        if (ActiveFields() != nullptr) r.fields.codec = CodecIdOfFourcc(bih.compression);
    } else if (codec == "V_MPEG4/ISO/AVC" && len >= 8) {
        const std::string profile_level = AvcProfileLevelText(d[1], d[3]);
        const uint32_t sps_length = std::min<uint32_t>(ReadU16BE(d + 6), len - 8);
        AvcSpsInfo info;
        SpsParseState state;
        ParseAvcSps(d + 8, sps_length, info, state);
        r.detail = Sprintf("MPEG4_AVC %s %s", profile_level.c_str(), info.aspect.c_str());
        r.interlace = info.frame_mbs_only;
        if (ActiveFields() != nullptr) {
            AvcFields(info, r.fields);
            FirstFrameSei(s, v, AvcConfigLengthSize(d, len), false, r.fields);
        }
    } else if (codec == "V_MPEGH/ISO/HEVC") {
        // An HEVC decoder configuration record: the SPS gives profile, level,
        // aspect, chroma format and bit depth, and tells field coding.
        HevcSpsInfo info;
        if (ParseHevcConfig(d, len, info) == 0) {
            r.detail = "MPEGH_HEVC " + HevcCodecDetail(info, info.aspect);
            r.bit_depth = info.bit_depth;
            r.interlace = info.interlaced ? 0 : 1;
            if (ActiveFields() != nullptr) {
                HevcFields(info, r.fields);
                FirstFrameSei(s, v, info.nal_length_size, true, r.fields);
            }
        }
    } else if (codec.starts_with("V_REAL") && len >= 24) {
        r.bit_depth = d[17];
        r.fps = ReadU16BE(d + 22);
    }
    return r;
}

std::string FrameSizeText(const MkvVideoTrack& v) {
    if ((v.pixel_width == v.display_width && v.pixel_height == v.display_height) || v.display_width == 0 ||
        v.display_height == 0)
        return Sprintf("%ux%u", v.pixel_width, v.pixel_height);
    return Sprintf("%ux%u(%ux%u)", v.pixel_width, v.pixel_height, v.display_width, v.display_height);
}

// The DivX/XviD name with the MPEG-4 aspect, from the build strings found
// from the first frame on; false when the fourcc is not of that family or no
// build string is there.
bool Parse_DivX_XviD_Process(const MkvState& s, const MkvVideoTrack& v, const std::string& fourcc,
                             std::string& text) {
    if (!IsDivXFourcc(fourcc)) return false;
    const uint64_t from = v.first_frame_pos;
    const uint64_t search_end = std::min<uint64_t>(s.head.size(), kDivXSearchEnd + 3);
    if (from >= search_end) return false;
    DivXDetail d;
    d.fourcc = fourcc;
    if (SearchDivXBuilds(s.head.data() + from, search_end - from, d) == 0) return false;
    NameDivXStream(d, text);
    FindDivXAspect(s.head.data() + from, s.head.size() - from, d.vol);
    Mpeg4AspectText(d.vol);
    AppendDivXAspect(d, text);
    return true;
}

// The MPEG-2 line from the first sequence header and extension found from the
// first frame on; empty when no sequence header is there.
std::string BuildMpeg2Line(const MkvState& s, const MkvVideoTrack& v) {
    const uint8_t* b = s.head.data();
    const size_t n = s.head.size();
    size_t seq = n, ext = n;
    for (size_t pos = FindStartCode(b, n, v.first_frame_pos); pos + 3 < n; pos = FindStartCode(b, n, pos + 3)) {
        if (b[pos + 3] == 0xB3 && (ext == n || seq == n)) seq = pos;
        if (b[pos + 3] == 0xB5 && ext == n) ext = pos;
        if (seq != n && ext != n) break;
    }
    MpegSequenceHeader h;
    if (seq == n || n - seq < 12 || ParseSequenceHeader(b + seq + 4, h) != 0) return "";
    std::string line = Sprintf("MPEG2 %dx%d %s %dkbps %sfps %dByte", static_cast<int>(h.width),
                               static_cast<int>(h.height), MpegAspectText(2, h.aspect_code),
                               static_cast<int>(h.bitrate_value * 400 / 1000), MpegFrameRateText(h.frame_rate_code),
                               static_cast<int>(h.vbv_bytes));
    if (ext != n && n - ext >= 6) {
        AppendText(line, (b[ext + 5] >> 3 & 1) ? "Progressive" : "Interlace", kJoinSpace);
        AppendText(line, Mpeg2ProfileLevelText(b[ext + 4] & 0x0F, b[ext + 5] >> 4), kJoinSpace);
    }
    return line;
}

std::string VideoLine(const MkvState& s, const MkvVideoTrack& v, const VideoPrivate& p) {
    std::string name = p.detail;
    if (name.empty()) name = CodecName("[MKV]", v.codecidname);
    if (name.empty()) name = v.codecidname;
    const std::string size = FrameSizeText(v);
    const std::string& codec = v.codecidname;
    if (codec.starts_with("V_MS/VFW/FOURCC")) {
        std::string divx;
        if (Parse_DivX_XviD_Process(s, v, p.fourcc, divx))
            return Sprintf("[%s] %s %dBit %.3ffps [%s] %s", name.c_str(), size.c_str(), p.bit_depth, p.fps,
                           divx.c_str(), p.fourcc.c_str());
        const std::string avi_name = CodecName("[AVI-Video]", p.fourcc);
        return Sprintf("[%s] %s %dBit %.3ffps [%s] %s ", name.c_str(), size.c_str(), p.bit_depth, p.fps,
                       avi_name.c_str(), p.fourcc.c_str());
    }
    if (p.interlace >= 0)  // known for AVC, HEVC, AV1 and VP9
        return Sprintf("[%s] %s %dBit %.3ffps %s", name.c_str(), size.c_str(), p.bit_depth, p.fps,
                       p.interlace != 0 ? "Progressive" : "Interlace");
    if (codec.starts_with("V_MPEG2")) {
        std::string line = BuildMpeg2Line(s, v);
        if (!line.empty()) return line;
    }
    return Sprintf("[%s] %s %dBit %.3ffps", name.c_str(), size.c_str(), p.bit_depth, p.fps);
}

// The codec's own figures (from the decode of the line), then the track
// entry's size, aspect, rate, naming and colour where the codec states none.
StreamFields VideoFields(const MkvState& s, const MkvVideoTrack& v, StreamFields f) {
    if (f.codec.empty()) f.codec = CodecIdOfMatroska(v.codecidname);
    if (!f.width && v.pixel_width > 0 && v.pixel_height > 0 && v.pixel_width <= INT32_MAX && v.pixel_height <= INT32_MAX) {
        f.width = static_cast<int>(v.pixel_width);
        f.height = static_cast<int>(v.pixel_height);
    }
    if (v.display_width > 0 && v.display_height > 0) SetDisplayAspect(f, v.display_width, v.display_height);
    else if (!f.dar_num && f.width) SetDisplayAspect(f, *f.width, *f.height);
    if (!f.fps_num && PlausibleFrameRate(v.fps)) SetFrameRate(f, v.fps);
    ApplyMkvEntry(s, v.entry, f);
    return f;
}

}  // namespace

void ReportMkvVideo(const MkvState& s, FileInfo* fi) {
    for (int i = 0; i < s.video_count; ++i) {
        VideoPrivate p = ReadVideoPrivate(s, s.video[i]);
        const std::string line = VideoLine(s, s.video[i], p);
        AddVideoLine(fi, line.c_str(),
                     ActiveFields() != nullptr ? VideoFields(s, s.video[i], std::move(p.fields)) : StreamFields{});
    }
}

}  // namespace kvx
