// SPDX-License-Identifier: MIT
// QuickTime and ISO media sample descriptions: video and audio entries, esds,
// avcC, hvcC, av1C, vpcC, pasp and the audio codecs' configurations, audio
// streams checked at their first chunk, codec names, iTunes metadata,
// chapters and the brand lines.
#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "fields.h"
#include "sei.h"
#include "codec_ids.h"
#include "codec.h"
#include "cp932.h"
#include "av1.h"
#include "hevc.h"
#include "makeformat.h"
#include "mp4.h"
#include "mpeg/aac.h"
#include "mpeg/ac3.h"
#include "mpeg/dts.h"
#include "mpeg/mpeg_audio.h"
#include "mpeg/truehd.h"
#include "audio_files/flac.h"
#include "mkv_ts_ogg_rm/ogg.h"
#include "record.h"
#include "riff_formats.h"
#include "vp9.h"

namespace kvx {
namespace {

constexpr size_t kDescriptionLimit = 1u << 20;  // bytes read of an stsd or meta box
constexpr size_t kVideoEntry = 86;  // a visual sample entry up to its child boxes
constexpr size_t kAudioEntry = 36;  // a sound sample entry up to its child boxes
constexpr uint32_t kOpusRate = 48000;  // Opus always decodes at 48 kHz

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A sound entry's four characters as they are, or as eight hexadecimal
// digits when one of them is not printable ('ms' entries: 6d730055).
std::string SoundFourccText(const uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] >= 0x80) return Sprintf("%02x%02x%02x%02x", p[0], p[1], p[2], p[3]);
    return std::string(reinterpret_cast<const char*>(p), 4);
}

// The first `n` bytes of a sample entry, zero-filled beyond the box.
void CopyEntry(const uint8_t* b, size_t available, uint8_t* dst, size_t n) {
    std::memset(dst, 0, n);
    std::memcpy(dst, b, std::min(n, available));
}

// A descriptor's size: up to four bytes of seven bits, a set top bit
// announcing another byte.  Returns the offset after it.
size_t ReadDescriptorSize(const uint8_t* d, size_t len, size_t i, uint32_t& size) {
    size = 0;
    for (int k = 0; k < 4 && i < len; ++k) {
        const uint8_t byte = d[i++];
        size = size << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) break;
    }
    return i;
}

// MPEG-4 Visual decoder configuration: the profile of the visual object
// sequence; the walk stops at the next descriptor's tag (0x06), whose offset
// it returns.  With `find_aspect`, the layer's aspect is read by the shared
// VOL reader over the whole configuration.
size_t ReadVisualConfig(const uint8_t* d, size_t len, size_t i, size_t end, bool find_aspect, EsdsData& x) {
    // The byte before the configuration is part of the buffer handed over, so
    // that a layer header at its very start is seen too.
    if (find_aspect) FindDivXAspect(d + i - 1, end - i + 1, x.vol);
    while (i < len && d[i] != 0x06) {
        const uint32_t code = i + 4 <= len ? ReadU32BE(d + i) : 0;
        if (code == 0x000001B0) {
            x.mpeg4_profile = i + 4 < len ? d[i + 4] : 0;
            i += 5;
        } else if (code == 0x000001B5) {
            i += i + 5 < len && (d[i + 5] & 0x40) != 0 ? 9 : 8;
        } else if (code == 0x00000120) {
            i += 23;
        } else {
            ++i;
        }
    }
    return i;
}

// The Vorbis identification header inside a decoder configuration.
void ReadVorbisConfig(const uint8_t* d, size_t i, size_t end, EsdsData& x) {
    static const uint8_t kId[7] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
    const uint8_t* at = std::search(d + i, d + end, kId, kId + sizeof kId);
    if (at == d + end) return;
    uint8_t header[17] = {};
    const size_t from = static_cast<size_t>(at - d) + 11;  // the channel byte, after the version
    if (from < end) std::memcpy(header, d + from, std::min(sizeof header, end - from));
    int32_t bitrate = 0;
    x.etcaudio = VorbisText(header, &bitrate);
}

// The descriptors of an esds box's data (`len` bytes at `d`, version and
// flags first).  `base` is the offset of `d` in the sample description bytes.
void ParseEsds(const uint8_t* d, size_t len, size_t base, EsdsData& x) {
    x = EsdsData{};
    uint8_t object_type_indication = 0;
    // The aspect search looks through the rest of the configuration: once per
    // box, however many decoder-specific descriptors follow.
    bool aspect_searched = false;
    size_t i = 4;
    while (i < len) {
        const uint8_t tag = d[i];
        uint32_t size = 0;
        if (tag == 3) {  // ES_Descriptor: ES_ID and flags
            i = ReadDescriptorSize(d, len, i + 1, size) + 3;
        } else if (tag == 4) {  // DecoderConfigDescriptor
            i = ReadDescriptorSize(d, len, i + 1, size);
            if (i + 13 > len) break;
            object_type_indication = d[i];
            x.max_bitrate = ReadU32BE(d + i + 5);
            x.avg_bitrate = ReadU32BE(d + i + 9);
            if (object_type_indication == 0x69 || object_type_indication == 0x6B) {
                x.object_type = 107;
                x.etcaudio = "MP3";
            } else if (object_type_indication == 0xA9) {
                x.object_type = 169;
                x.etcaudio = "DTS";
            }
            i += 13;
        } else if (tag == 5) {  // DecoderSpecificInfo
            i = ReadDescriptorSize(d, len, i + 1, size);
            const size_t end = std::min<size_t>(len, i + size);
            const uint8_t oti = object_type_indication;
            if (oti == 0x20) {
                i = ReadVisualConfig(d, len, i, end, !aspect_searched, x);
                aspect_searched = true;
                continue;
            }
            if (oti == 0x40 || (oti >= 0x66 && oti <= 0x68)) {
                // The AudioSpecificConfig runs to the next descriptor's tag.
                size_t stop = i;
                if (i < len && d[i] != 0x06) {
                    stop = i + 1;
                    while (stop < end && d[stop] != 0x06) ++stop;
                }
                x.asc_offset = base + i;
                x.asc_length = static_cast<uint32_t>(stop - i);
                i = stop;
                continue;
            }
            if (oti == 0xDD) ReadVorbisConfig(d, i, end, x);
            i = end;
        } else if (tag == 6) {  // SLConfigDescriptor
            i = ReadDescriptorSize(d, len, i + 1, size) + 2;
        } else {
            ++i;
        }
    }
}

// The chunk offset the counts point at, or false when there is none.
bool StartOffset(const QtStruct& q, int index, uint64_t& pos) {
    if (index < 0 || static_cast<size_t>(index) >= q.start_offsets.size()) return false;
    pos = q.start_offsets[index];
    return true;
}

// The line of the MPEG audio frame at the first chunk; empty when there is none.
std::string MpegAudioAtChunk(Mp4Reader& r, const QtStruct& q, int index) {
    uint64_t pos = 0;
    if (!StartOffset(q, index, pos)) return {};
    uint8_t head[4];
    MpegAudioHeader h;
    if (r.Read(pos, head, sizeof head) != sizeof head || !IsMpegAudioFrame(head, h)) return {};
    ByteBlock scratch;
    size_t got = 0;
    const uint8_t* frame = r.Bytes(pos, h.frame_length, h.frame_length, scratch, got);
    ParseXingVbri(frame, got, h);
    return MpegAudioText(h);
}

void CheckMpegAudio(Mp4Reader& r, const QtStruct& q, int index, Mp4Audio& a) {
    std::string line = MpegAudioAtChunk(r, q, index);
    if (!line.empty()) a.line = std::move(line);
}

// The line of the AC-3 frame at the first chunk; empty when there is none.
std::string Ac3AtChunk(Mp4Reader& r, const QtStruct& q) {
    uint64_t pos = 0;
    uint8_t b[24];
    Ac3Header h;
    if (StartOffset(q, q.video_count + q.audio_count, pos) && r.Read(pos, b, sizeof b) == sizeof b &&
        ParseAc3Header(b, h) == 0)
        return Ac3Text(h);
    return {};
}

// TrueHD: the channel count (LFE included) from the major sync that opens
// the first access unit at the first chunk; the sound entry states 2
// whatever the stream holds.
void CheckTrueHd(Mp4Reader& r, const QtStruct& q, int index, Mp4Audio& a) {
    uint64_t pos = 0;
    uint8_t b[40];
    TrueHdInfo info;
    if (!StartOffset(q, index, pos)) return;
    const size_t got = r.Read(pos, b, sizeof b);
    if (ParseTrueHdMajorSync(b, got, info) != 0 || info.channels <= 0) return;
    a.channels = static_cast<uint16_t>(info.channels);
}

void CheckDts(Mp4Reader& r, const QtStruct& q, Mp4Audio& a) {
    uint64_t pos = 0;
    uint8_t b[16];
    if (!StartOffset(q, q.video_count + q.audio_count, pos) || r.Read(pos, b, sizeof b) != sizeof b) return;
    DtsHeader h;
    if (DecodeDtsFrame(b, h)) a.line = DtsText(h);
}

void ReadVideoEntry(const uint8_t* entry, size_t available, Mp4Video& v) {
    uint8_t e[kVideoEntry];
    CopyEntry(entry, available, e, sizeof e);
    v.width = ReadU16BE(e + 32);
    v.height = ReadU16BE(e + 34);
    v.depth = ReadU16BE(e + 82);
    v.fourcc = FourccText(e + 4);
}

void ReadAudioEntry(const uint8_t* entry, size_t available, uint8_t stsd_version, Mp4Audio& a) {
    uint8_t e[kAudioEntry + 16];
    CopyEntry(entry, available, e, sizeof e);
    a.channels = ReadU16BE(e + 24);
    a.sample_size = ReadU16BE(e + 26);
    // A QuickTime sound description of version 1 states the bytes of its
    // samples after the first fields, where the sample size field stays 16:
    // for uncompressed sound (one sample per packet) a frame of all channels
    // (in24 stereo: 6), and the bytes per sample, which some writers leave
    // at 2.
    const uint32_t per_packet = ReadU32BE(e + kAudioEntry);
    const uint32_t frame_bytes = ReadU32BE(e + kAudioEntry + 8);
    const uint32_t sample_bytes = ReadU32BE(e + kAudioEntry + 12);
    if (stsd_version == 0 && ReadU16BE(e + 16) == 1 && available >= kAudioEntry + 16 && per_packet == 1) {
        uint32_t bytes = a.channels != 0 && frame_bytes % a.channels == 0 ? frame_bytes / a.channels : 0;
        if (bytes < 1 || bytes > 8) bytes = sample_bytes;
        if (bytes >= 1 && bytes <= 8) a.sample_size = static_cast<uint16_t>(8 * bytes);
    }
    a.fourcc = SoundFourccText(e + 4);
    // The rate is 16.16 fixed point, except in TrueHD entries, whose rates
    // (up to 192 kHz) fill the 32 bits as a plain number.
    a.samplerate = a.fourcc == "mlpa" ? ReadU32BE(e + 32) : ReadU32BE(e + 32) >> 16;
}

// The codec's own configuration box inside a sound entry, which states the
// rate, channels and bits where the entry's fields cannot (a 16.16 rate
// stops below 64 kHz).  `d` holds `len` bytes of the box's data.
void ReadAudioCodecBox(const uint8_t* type, const uint8_t* d, size_t len, Mp4Audio& a) {
    if (std::memcmp(type, "alac", 4) == 0 && len >= 28) {
        // Version and flags, frame length, compatible version, bit depth,
        // three tuning bytes, channels, maximum run, maximum frame bytes,
        // average bit rate, sampling rate.
        a.sample_size = d[9];
        a.channels = d[13];
        a.samplerate = ReadU32BE(d + 24);
    } else if (std::memcmp(type, "dfLa", 4) == 0 && len >= 4 + 4 + 18 && (d[4] & 0x7F) == 0) {
        // Version and flags, then FLAC metadata blocks, STREAMINFO first.
        const FlacStreamInfo info = ReadFlacStreamInfo(d + 8);
        a.samplerate = info.rate;
        a.channels = static_cast<uint16_t>(info.channels);
        a.sample_size = static_cast<uint16_t>(info.bits);
    } else if (std::memcmp(type, "dOps", 4) == 0 && len >= 2) {
        // The input rate it also holds only tells what the encoder was given.
        a.channels = static_cast<uint16_t>(ReadOpusHead(d, len, true).channels);
        a.samplerate = kOpusRate;
    } else if (std::memcmp(type, "dec3", 4) == 0) {
        // E-AC-3: the entry's fields state 2 channels whatever the stream holds.
        Ac3Header h;
        bool joc = false;
        if (ParseDec3(d, len, h, joc) != 0) return;
        a.line = joc ? Eac3JocText(h) : Eac3Text(h);
        if (joc) a.fields.joc = true;
        a.channels = static_cast<uint16_t>(h.channels + (h.lfe_text.empty() ? 0 : 1));
    } else if (std::memcmp(type, "dac3", 4) == 0 && a.line.empty()) {
        // AC-3 whose first chunk held no frame header.
        Ac3Header h;
        if (ParseDac3(d, len, h) != 0) return;
        a.line = Ac3Text(h);
        a.channels = static_cast<uint16_t>(h.channels + (h.lfe_text.empty() ? 0 : 1));
    }
}

// An avcC box's data (`len` bytes): the profile@level, and the first SPS,
// cut at the box's end.
void ReadAvcConfig(const uint8_t* d, size_t len, QtStruct& q) {
    uint8_t head[12] = {};
    std::memcpy(head, d, std::min(sizeof head, len));
    q.avcprofiles = AvcProfileLevelText(head[9], head[11]);
    const size_t nal = 8;
    const size_t length = std::min<size_t>(ReadU16BE(head + 6), len > nal ? len - nal : 0);
    q.sps = AvcSpsInfo{};
    q.sps_state = SpsParseState{};
    ParseAvcSps(len > nal ? d + nal : head, length, q.sps, q.sps_state);
    q.sps_parsed = true;
}

// A QuickTime movie (brand "qt  ", or no file type box) states the real
// channel count in its sound entries; ISO files fix the field at 2.
bool QuickTimeMovie(const QtStruct& q) { return q.brand.empty() || q.brand == "qt  "; }

// The AAC configuration from the esds values and the sound entry; the line
// is made once the track's bytes and length are known (AacTrackLine).
void AacLine(const QtStruct& q, const uint8_t* b, size_t n, Mp4Audio& a) {
    const EsdsData& x = q.esds;
    AacConfig& c = a.aac;
    c = AacConfig{};
    c.container_rate = a.samplerate;
    c.max_bitrate = x.max_bitrate;
    c.average_bitrate = x.avg_bitrate;
    c.bits = a.sample_size;
    if (x.asc_length == 0 || x.asc_offset >= n) {
        a.aac_form = Mp4AacForm::kPlain;
        c.container_channels = a.channels;
    } else {
        uint8_t config[32] = {};
        std::memcpy(config, b + x.asc_offset, std::min(sizeof config, n - x.asc_offset));
        c.length = x.asc_length;
        GetAACConfig(config, c);
        a.aac_form = Mp4AacForm::kConfig;
        // The channels are the configuration's; only a QuickTime entry's own
        // count can show a mono configuration carrying parametric stereo.
        c.container_channels = QuickTimeMovie(q) ? a.channels : 0;
    }
    a.line = a.aac_line = AacTrackLine(a, 0);
}

// The audio line and codec text once the entries and child boxes are read.
void NameAudio(Mp4Reader& r, const QtStruct& q, int stsd_index, const uint8_t* b, size_t n, Mp4Audio& a) {
    // An 'ms' entry carries a Windows format tag in its last two bytes.
    const bool ms = a.fourcc.compare(0, 4, "6d73") == 0 && a.fourcc.size() == 8;
    const uint16_t tag = ms ? static_cast<uint16_t>(HexText4(a.fourcc.c_str() + 4)) : 0;
    if (a.fourcc == "AAC " ||
        (a.fourcc == "mp4a" && a.line[0] != 'O' && a.line[0] != 'M' && q.esds.object_type == 0))
        AacLine(q, b, n, a);
    if (a.line.empty()) a.codec = ms ? AudioFormatTagName(tag) : CodecName("[QT-AUDIO]", Upper(a.fourcc));
    if (ms && (tag == 0x50 || tag == 0x55)) CheckMpegAudio(r, q, stsd_index, a);
    if (q.esds.object_type == 169) CheckDts(r, q, a);
    if (a.line != a.aac_line) a.aac_form = Mp4AacForm::kNone;  // a decoder named the stream
}

// A video entry's own configuration box, for the codecs that state their
// bit depth and chroma format there.  AV1 and VP9 code progressive frames
// only; HEVC may code fields, which its SPS tells.
struct VideoConfig {
    enum Kind : uint8_t { kNone, kHevc, kAv1, kVp9 } kind = kNone;
    int nal_length_size = 4;  // hvcC/avcC: the bytes of each NAL unit's length in a sample
    HevcSpsInfo hevc;
    Av1Config av1;
    Vp9Config vp9;
    uint32_t pasp_h = 0, pasp_v = 0;  // this description's pixel aspect box
};

// hvcC, av1C or vpcC data (`len` bytes at `d`); a box that does not parse
// leaves what an earlier entry gave.
void ReadVideoConfig(const uint8_t* type, const uint8_t* d, size_t len, VideoConfig& config) {
    if (std::memcmp(type, "hvcC", 4) == 0) {
        HevcSpsInfo info;
        if (ParseHevcConfig(d, len, info) != 0) return;
        config.kind = VideoConfig::kHevc;
        config.hevc = info;
        config.nal_length_size = info.nal_length_size;
    } else if (std::memcmp(type, "av1C", 4) == 0) {
        Av1Config c;
        if (ParseAv1Config(d, len, c) != 0) return;
        config.kind = VideoConfig::kAv1;
        config.av1 = c;
    } else if (std::memcmp(type, "vpcC", 4) == 0) {
        Vp9Config c;
        if (ParseVp9Config(d, len, c) != 0) return;
        config.kind = VideoConfig::kVp9;
        config.vp9 = c;
    }
}

// An AV1 or VP9 entry whose configuration box lacks what the line needs:
// GStreamer writes an av1C without its fields, and a vpcC of version 0 states
// no chroma format.  The first sample at the track's first chunk holds an AV1
// sequence header or a VP9 key frame header that tells it.
void CompleteFromFirstSample(Mp4Reader& r, const QtStruct& q, int index, const std::string& fourcc,
                             VideoConfig& config) {
    const bool av1 = fourcc == "av01" && config.kind != VideoConfig::kAv1;
    const bool vp9 = fourcc == "vp09" && (config.kind != VideoConfig::kVp9 || config.vp9.subsampling_x < 0);
    uint64_t pos = 0;
    if ((!av1 && !vp9) || !StartOffset(q, index, pos)) return;
    uint8_t b[256];
    const size_t got = r.Read(pos, b, sizeof b);
    if (av1) {
        Av1Config c;
        if (ParseAv1Obus(b, got, c) != 0) return;
        config.kind = VideoConfig::kAv1;
        config.av1 = c;
    } else {
        Vp9Config c = config.kind == VideoConfig::kVp9 ? config.vp9 : Vp9Config{};
        if (ParseVp9FrameHeader(b, got, c) != 0) return;
        config.kind = VideoConfig::kVp9;
        config.vp9 = c;
    }
}

// The codec text, depth field and scan of an HEVC, AV1 or VP9 entry: the
// codec with its profile@level (HEVC: and the aspect, the description's pasp
// box before the SPS's, as for AVC) and chroma format; the depth field holds
// the stream's bit depth.
void NameConfiguredVideo(const VideoConfig& config, Mp4Video& v) {
    int bit_depth = 0;
    if (config.kind == VideoConfig::kHevc) {
        const HevcSpsInfo& h = config.hevc;
        const std::string aspect =
            config.pasp_h != 0 && config.pasp_v != 0
                ? Sprintf("%d:%d", static_cast<int>(config.pasp_h), static_cast<int>(config.pasp_v))
                : h.aspect;
        v.codec = "HEVC/H265 " + HevcCodecDetail(h, aspect);
        bit_depth = h.bit_depth;
        v.scan = h.interlaced ? "interlace" : "Progressive";
    } else if (config.kind == VideoConfig::kAv1) {
        v.codec = Av1Text(config.av1);
        bit_depth = config.av1.bit_depth;
    } else if (config.kind == VideoConfig::kVp9) {
        v.codec = Vp9Text(config.vp9);
        bit_depth = config.vp9.bit_depth;
    }
    if (bit_depth > 0) v.depth = static_cast<uint16_t>(bit_depth);
    // AV1 and VP9 code no fields, whatever their configuration tells.
    if (config.kind == VideoConfig::kAv1 || config.kind == VideoConfig::kVp9 || v.fourcc == "av01" ||
        v.fourcc == "vp09")
        v.scan = "Progressive";
}

void NameVideo(const QtStruct& q, const VideoConfig& config, Mp4Video& v) {
    v.codec = CodecName("[QT-VIDEO]", Upper(v.fourcc));
    if (!q.avcprofiles.empty()) {
        v.codec = q.pasp_h != 0 && q.pasp_v != 0
                      ? Sprintf("AVC/H264 %s %u:%u", q.avcprofiles.c_str(), q.pasp_h, q.pasp_v)
                      : Sprintf("AVC/H264 %s %s", q.avcprofiles.c_str(), q.sps.aspect.c_str());
    }
    if (q.esds.mpeg4_profile != 0) {
        Mpeg4VolAspect vol = q.esds.vol;
        Mpeg4AspectText(vol);
        v.codec = Sprintf("MPEG4 %s %s", Mpeg4ProfileLevelText(static_cast<int>(q.esds.mpeg4_profile)).c_str(),
                          vol.aspect_text.c_str());
    }
    // The entry's own configuration speaks for this track alone; the AVC and
    // MPEG-4 texts above may be left from an earlier track.
    NameConfiguredVideo(config, v);
}

// Where a sample entry's child boxes start: after the visual fields, or
// after the sound fields and, in a QuickTime description (version 0), the
// 16 or 36 bytes its sound versions 1 and 2 add.
size_t ChildrenOffset(const uint8_t* entry, size_t available, bool video, uint8_t stsd_version) {
    if (video) return kVideoEntry;
    const uint16_t sound_version = available >= 18 ? ReadU16BE(entry + 16) : 0;
    if (stsd_version == 0 && sound_version == 1) return kAudioEntry + 16;
    if (stsd_version == 0 && sound_version == 2) return kAudioEntry + 36;
    return kAudioEntry;
}

// A frame looked for at the track's first chunk: the same for every entry
// of a sample description, so looked for once.
struct ChunkCheck {
    bool done = false;
    std::string line;  // empty when the chunk holds no such frame

    template <typename Find>
    void Apply(Mp4Audio& a, Find find) {
        if (!done) line = find();
        done = true;
        if (!line.empty()) a.line = line;
    }
};

// The track a sample description belongs to, its bytes, and the frames
// looked for at the first chunk.
struct EntryChildren {
    Mp4Reader& r;
    QtStruct& q;
    bool video;
    int stsd_index;
    const uint8_t* b;
    ChunkCheck ac3, mpeg;
    VideoConfig config;
    // What this entry's own boxes state for the structured view.
    bool avc = false;  // an avcC of this entry was read
    ColourFields colour;
    SeiFields hdr;     // mdcv and clli, as the SEI messages state them
    std::string dolby_vision;
};

// colr (nclx), mdcv, clli, dvcC/dvvC: the colour and HDR boxes of a visual
// entry.
void ReadColourBox(const uint8_t* type, const uint8_t* d, size_t len, EntryChildren& c) {
    if (std::memcmp(type, "colr", 4) == 0 && len >= 11 && std::memcmp(d, "nclx", 4) == 0) {
        c.colour.primaries = ReadU16BE(d + 4);
        c.colour.transfer = ReadU16BE(d + 6);
        c.colour.matrix = ReadU16BE(d + 8);
        c.colour.full_range = (d[10] & 0x80) != 0;
    } else if (std::memcmp(type, "mdcv", 4) == 0 && len >= 24) {
        uint16_t xy[8];
        for (int i = 0; i < 8; ++i) xy[i] = ReadU16BE(d + 2 * i);
        c.hdr.mastering = MasteringFromCodes(xy, ReadU32BE(d + 16), ReadU32BE(d + 20));
    } else if (std::memcmp(type, "clli", 4) == 0 && len >= 4) {
        c.hdr.max_cll = ReadU16BE(d);
        c.hdr.max_fall = ReadU16BE(d + 2);
    } else if (std::memcmp(type, "dvcC", 4) == 0 || std::memcmp(type, "dvvC", 4) == 0 ||
               std::memcmp(type, "dvwC", 4) == 0) {
        c.dolby_vision = DolbyVisionText(d, len);
    }
}

// The child boxes in [from, to) of the sample description bytes, walked by
// their sizes: esds, avcC, pasp, the video codecs' configurations (hvcC,
// av1C, vpcC), the audio codecs' own configurations,
// and inside a QuickTime sound entry the boxes of its 'wave' extension.  A
// box that reaches past `to` is taken up to it and ends the walk.
void ReadEntryChildren(EntryChildren& c, size_t from, size_t to, int depth) {
    QtStruct& q = c.q;
    Mp4Audio& a = q.audio[q.audio_count];
    for (size_t at = from; at < to && to - at >= 8;) {
        const uint32_t size = ReadU32BE(c.b + at);
        if (size < 8) break;
        const size_t length = std::min<size_t>(size, to - at);
        const uint8_t* type = c.b + at + 4;
        const size_t data = at + 8, len = length - 8;
        if (std::memcmp(type, "esds", 4) == 0) {
            ParseEsds(c.b + data, len, data, q.esds);
            if (!c.video) {
                if (!q.esds.etcaudio.empty()) a.line = q.esds.etcaudio;
                if (q.esds.object_type == 107) c.mpeg.Apply(a, [&] { return MpegAudioAtChunk(c.r, q, c.stsd_index); });
            }
        } else if (std::memcmp(type, "avcC", 4) == 0) {
            ReadAvcConfig(c.b + data, len, q);
            c.avc = true;
            c.config.nal_length_size = AvcConfigLengthSize(c.b + data, len);
        } else if (std::memcmp(type, "pasp", 4) == 0 && len >= 8) {
            q.pasp_h = c.config.pasp_h = ReadU32BE(c.b + data);
            q.pasp_v = c.config.pasp_v = ReadU32BE(c.b + data + 4);
        } else if (c.video) {
            ReadVideoConfig(type, c.b + data, len, c.config);
            if (ActiveFields() != nullptr) ReadColourBox(type, c.b + data, len, c);
        } else if (std::memcmp(type, "wave", 4) == 0 && depth == 0) {
            ReadEntryChildren(c, data, data + len, depth + 1);
        } else if (!c.video) {
            ReadAudioCodecBox(type, c.b + data, len, a);
        }
        at += length;
    }
}

}  // namespace

// HDR metadata and captions that the first sample carries where the entry's
// boxes state none: HEVC SEI messages (GStreamer keeps them out of the hvcC),
// AVC caption SEI, AV1 metadata OBUs (the av1C of most writers holds only the
// sequence header).  The first sample opens the track's first chunk; its
// first few KiB hold them, before the picture data.
void FirstSampleSei(Mp4Reader& r, const QtStruct& q, int index, EntryChildren& c) {
    const bool hevc = c.config.kind == VideoConfig::kHevc, av1 = c.config.kind == VideoConfig::kAv1;
    uint64_t pos = 0;
    if ((!hevc && !av1 && !c.avc) || !StartOffset(q, index, pos)) return;
    uint8_t b[4096];  // only the bytes read are looked at
    const size_t got = r.Read(pos, b, sizeof b);
    SeiFields sample;
    if (av1) ReadAv1Metadata(b, got, sample);
    else ReadSampleSei(b, got, c.config.nal_length_size, hevc, sample);
    AddUnstated(sample, c.hdr);
}

// The codec's figures of a visual entry, then its colour boxes where the
// codec states none.
void VideoEntryFields(const QtStruct& q, const EntryChildren& c, Mp4Video& v) {
    StreamFields& f = v.fields;
    if (c.config.kind == VideoConfig::kHevc) HevcFields(c.config.hevc, f);
    else if (c.config.kind == VideoConfig::kAv1) Av1Fields(c.config.av1, f);
    else if (c.config.kind == VideoConfig::kVp9) Vp9Fields(c.config.vp9, f);
    else if (c.avc) AvcFields(q.sps, f);
    if (f.codec.empty()) f.codec = CodecIdOfFourcc(v.fourcc);
    if (f.codec.empty() && q.esds.mpeg4_profile != 0) f.codec = "mpeg4";
    if (f.codec == "mpeg4" && q.esds.mpeg4_profile != 0) f.profile = Mpeg4ProfileName(static_cast<int>(q.esds.mpeg4_profile));
    if (c.colour.primaries || c.colour.transfer || c.colour.matrix) {
        f.colour = c.colour;  // the container's colr speaks for the track
        f.hdr_format.clear();
        SetHdrFromColour(f);
    }
    ApplySei(c.hdr, f);
    if (!c.dolby_vision.empty()) f.hdr_format = c.dolby_vision;
    if (c.config.pasp_h != 0 && c.config.pasp_v != 0 && f.width)
        SetDisplayAspect(f, *f.width, *f.height, c.config.pasp_h, c.config.pasp_v);
}

void AudioEntryFields(const QtStruct& q, Mp4Audio& a) {
    StreamFields& f = a.fields;  // the JOC flag is set where the dec3 is read
    f.codec = CodecIdOfFourcc(a.fourcc);
    // Big-endian PCM named by its depth ('twos' also carries 8 and 24 bits).
    if (a.fourcc == "twos" || a.fourcc == "in24" || a.fourcc == "in32")
        f.codec = PcmCodecId(a.sample_size == 8                              ? 8
                             : a.sample_size == 24 || a.fourcc == "in24" ? 24
                             : a.sample_size == 32 || a.fourcc == "in32" ? 32
                                                                          : 16,
                             true);
    if (a.fourcc == "fl32" || a.fourcc == "fl64") f.codec = a.fourcc == "fl32" ? "pcm_f32be" : "pcm_f64be";
    if (f.codec.starts_with("pcm") && a.sample_size > 0) f.bit_depth = a.sample_size;
    if (a.aac_form != Mp4AacForm::kNone) {
        AacConfig config = a.aac;
        AacFields(config, f);
    } else if (q.esds.object_type == 107) {
        f.codec = "mp3";
    } else if (q.esds.object_type == 169) {
        f.codec = "dts";
    }
}

void ReadSampleDescriptions(Mp4Reader& r, const AtomEntry& e, QtStruct& q) {
    if (q.handler != 0 && q.handler != 1) return;
    const bool video = q.handler == 0;
    const int stsd_index = q.video_count + q.audio_count + q.other_count;
    ByteBlock scratch;
    size_t n = 0;
    const uint8_t* b = r.Bytes(e.position, e.length, kDescriptionLimit, scratch, n);
    if (n < 16) return;

    // Each entry at its own offset: first the fields of every entry (the
    // last one gives the track's), then the child boxes of each.
    const uint8_t version = b[8];
    const uint32_t count = ReadU32BE(b + 12);
    EntryChildren c{r, q, video, stsd_index, b, {}, {}, {}, false, {}, {}, {}};
    for (int pass = 0; pass < 2; ++pass) {
        size_t at = 16;
        for (uint32_t k = 0; k < count && n - at >= 8; ++k) {
            const uint32_t size = ReadU32BE(b + at);
            if (pass == 0 && b[at + 4] > 31) {
                Mp4Audio& a = q.audio[q.audio_count];
                if (video) {
                    ReadVideoEntry(b + at, n - at, q.video[q.video_count]);
                } else {
                    ReadAudioEntry(b + at, n - at, version, a);
                    if (a.fourcc == "ac-3") c.ac3.Apply(a, [&] { return Ac3AtChunk(r, q); });
                }
            }
            if (size < 8) break;
            const size_t end = at + std::min<size_t>(size, n - at);
            if (pass == 1) ReadEntryChildren(c, at + ChildrenOffset(b + at, end - at, video, version), end, 0);
            at = end;
        }
    }

    if (video) {
        Mp4Video& v = q.video[q.video_count];
        CompleteFromFirstSample(r, q, stsd_index, v.fourcc, c.config);
        NameVideo(q, c.config, v);
        if (ActiveFields() != nullptr) {
            FirstSampleSei(r, q, stsd_index, c);
            VideoEntryFields(q, c, v);
        }
        return;
    }
    Mp4Audio& a = q.audio[q.audio_count];
    if (a.fourcc == "mlpa") CheckTrueHd(r, q, stsd_index, a);
    NameAudio(r, q, stsd_index, b, n, a);
    if (ActiveFields() != nullptr) AudioEntryFields(q, a);
}

void ReadMetadata(Mp4Reader& r, const AtomEntry& e, QtStruct& q, FileInfo* fi) {
    AppendText(q.meta_text, "MetaData", kJoinComma);
    ByteBlock scratch;
    size_t n = 0;
    const uint8_t* b = r.Bytes(e.position, e.length, kDescriptionLimit, scratch, n);
    static const uint8_t kTool[4] = {0xA9, 't', 'o', 'o'};
    for (size_t i = 8; i + 8 <= n; ++i) {
        if (std::memcmp(b + i, kTool, 4) != 0) continue;
        // The tool's data box: its size, "data", type and locale, then the text.
        const uint32_t size = ReadU32BE(b + i + 4);
        const size_t text = i + 20;
        const size_t length = size > 16 && text < n ? std::min<size_t>(size - 16, n - text) : 0;
        SetText(fi->writing_app, std::string(reinterpret_cast<const char*>(b + text), length).c_str());
        return;
    }
}

void ReadChapters(Mp4Reader& r, const AtomEntry& e, QtStruct& q) {
    uint8_t b[17];
    ReadBoxHead(r, e, b, sizeof b);
    if (b[16] != 0) AppendText(q.meta_text, Sprintf(SJIS("チャプター(%d)"), b[16]), kJoinComma);
    if (ActiveFields() == nullptr) return;
    // Version 1: a reserved word, the count, then per chapter its start in
    // 100 ns units and a name of a length byte's bytes.
    ByteBlock scratch;
    size_t n = 0;
    const uint8_t* d = r.Bytes(e.position, e.length, kDescriptionLimit, scratch, n);
    size_t at = b[8] == 1 ? 17 : 13;
    const int count = n > at - 1 ? d[at - 1] : 0;
    q.chapters.clear();
    for (int i = 0; i < count && at + 9 <= n; ++i) {
        const double start = static_cast<double>(ReadU64BE(d + at)) / 1e7;
        const size_t length = std::min<size_t>(d[at + 8], n - at - 9);
        q.chapters.push_back({start, std::string(reinterpret_cast<const char*>(d + at + 9), length)});
        at += 9 + length;
    }
}

namespace {

// The AAC stream's ceiling: 6144 bits per channel in a frame of 1024
// samples, at the core rate; a configuration without a channel count is
// taken at eight.
uint64_t AacRateCeiling(const Mp4Audio& a) {
    const AacConfig& c = a.aac;
    const int table = a.aac_form == Mp4AacForm::kConfig ? AacSampleRate(c.frequency_index) : -1;
    const uint64_t rate = table > 0 ? static_cast<uint64_t>(table) : c.container_rate;
    int channels = a.aac_form == Mp4AacForm::kConfig ? c.channel_config : static_cast<int>(c.container_channels);
    if (a.aac_form == Mp4AacForm::kConfig && channels == 7) channels = 8;
    if (channels <= 0 || channels > 8) channels = 8;
    return 6 * rate * static_cast<uint64_t>(channels);
}

}  // namespace

std::string AacTrackLine(const Mp4Audio& a, uint32_t measured) {
    AacConfig c = a.aac;
    const uint64_t ceiling = AacRateCeiling(a);
    if (c.average_bitrate == 0 || c.average_bitrate > ceiling) c.average_bitrate = measured;
    if (c.max_bitrate > ceiling) c.max_bitrate = 0;
    if (a.aac_form == Mp4AacForm::kPlain)
        return Sprintf("AAC %uHz %s %ukbps", c.container_rate, AacChannelText(static_cast<int>(c.container_channels)).c_str(),
                       c.average_bitrate / 1000);
    return AacConfigText(c);
}

void AddBrandLines(const QtStruct& q, FileInfo* fi) {
    AddExtraLine(fi, Sprintf("[%s]", CodecName("[QT-BRAND]", Upper(q.brand)).c_str()).c_str());
    if (!q.meta_text.empty()) AddExtraLine(fi, q.meta_text.c_str());
    const std::string notes = SpsNotesText(q.sps_state);
    if (!notes.empty()) AddExtraLine(fi, notes.c_str());
}

}  // namespace kvx
