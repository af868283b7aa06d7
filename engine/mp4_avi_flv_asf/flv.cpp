// SPDX-License-Identifier: MIT
// Flash video files: the tag walk over the first MiB, onMetaData, the codecs
// of the first audio and video tags, the play time from the tag headers when
// the metadata gives none, and the report.
#include "flv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "amf0.h"
#include "avc.h"
#include "buffer.h"
#include "bytes.h"
#include "cp932.h"
#include "frame_rate.h"
#include "makeformat.h"
#include "mediafile.h"
#include "mpeg/aac.h"
#include "mpeg/mpeg_audio.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr uint32_t kHeadRead = 1 << 20;  // the normal analysis reads this much from the start
constexpr size_t kTagHeader = 15;        // PreviousTagSize and the 11-byte tag header

enum FlvTagType : uint8_t { kFlvAudio = 8, kFlvVideo = 9, kFlvScript = 18 };

// The integer part of a metadata number; 0 for a value no 32-bit field holds.
int32_t IntegerPart(double v) {
    if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0) return 0;
    return static_cast<int32_t>(v);
}

// The 32-bit time stamp of a tag header (after its PreviousTagSize): the
// 24-bit field and its extension byte as the top eight bits.
uint32_t TagTimestamp(const uint8_t* h) { return ReadU24BE(h + 8) | uint32_t{h[11]} << 24; }

void OnMetadataMember(const Amf0Member& m, FLVFormat& flv) {
    const std::string& k = m.key;
    if (m.type == kAmf0Number) {
        const double v = m.number;
        if (k == "duration") flv.duration = v;
        else if (k == "width") flv.width = IntegerPart(v);
        else if (k == "height") flv.height = IntegerPart(v);
        else if (k == "videodatarate") { if (flv.videodatarate == 0) flv.videodatarate = v; }
        else if (k == "framerate") flv.framerate = v;
        else if (k == "audiosamplerate") flv.audiosamplerate = IntegerPart(v);
        else if (k == "audiosamplesize") flv.audiosamplesize = IntegerPart(v);
        else if (k == "audiodatarate") flv.audiodatarate = v;
        else if (k == "audiocodecid") flv.audiocodecid = IntegerPart(v);
    } else if (m.type == kAmf0Boolean && k == "stereo") {
        flv.stereo = m.boolean ? 1 : 0;
    } else if (m.type == kAmf0String && k == "encoder") {
        flv.encoder = m.text;
    }
}

const char* SoundFormatName(int format) {
    static const char* const kNames[16] = {
        "Linear PCM(platform endian)", "ADPCM", "MP3", "Linear PCM(little endian)", "Nellymoser 16kHz mono",
        "Nellymoser 8kHz mono", "Nellymoser", "G.711 A-law logarithmic PCM", "G.711 mu-law logarithmic PCM",
        "reserved", "AAC", "Speex", nullptr, nullptr, "MP3 8Khz", "Device-specific sound"};
    return kNames[format & 15];
}

// The audio codec text from the first audio tag's flags, as the tag states them.
std::string SoundFlagsText(uint8_t flags, double audiodatarate) {
    static const char* const kRates[4] = {"5.5kHz", "11kHz", "22kHz", "44kHz"};
    const int format = flags >> 4;
    const char* name = SoundFormatName(format);
    std::string text = name != nullptr ? name : Sprintf("Unknown %d", format);
    text += ' ';
    text += kRates[(flags >> 2) & 3];
    text += (flags & 2) != 0 ? " 16bit" : " 8bit";
    text += (flags & 1) != 0 ? " Stereo" : " Mono";
    if (audiodatarate > 0) text += Sprintf(" %.3fkbps", Figure(audiodatarate));
    return text;
}

void ParseFirstAudio(const uint8_t* d, size_t n, FLVFormat& flv) {
    if (n == 0) return;
    flv.audio_seen = true;
    flv.audio_flags = d[0];
    const int format = d[0] >> 4;
    if (format == 2 && n >= 5) {
        MpegAudioHeader h;
        if (IsMpegAudioFrame(d + 1, h)) {
            h.rate_kind = 1;
            flv.audio_line = MpegAudioText(h);
        }
    } else if (format == 10 && n >= 4 && d[1] == 0) {
        // AAC tags carry 44 kHz stereo flags whatever the stream holds; the
        // AudioSpecificConfig of the sequence header tells its rate and channels.
        AacConfig c;
        c.length = static_cast<uint32_t>(n - 2);
        c.bits = (d[0] & 2) != 0 ? 16 : 8;
        GetAACConfig(d + 2, c);
        if (AacSampleRate(c.frequency_index) > 0) {
            c.average_bitrate = static_cast<uint32_t>(std::clamp(flv.audiodatarate, 0.0, 4.0e6) * 1000);
            flv.aac = true;
            flv.aac_config = c;
            flv.audio_line = AacConfigText(c);
        }
    }
}

// The Sorenson H.263 picture header after the tag's first byte.
void SorensonSize(const uint8_t* d, size_t n, FLVFormat& flv) {
    if (n < 9) return;
    BitCursor bits(d, n);
    if (bits.Read(17) != 1) return;  // picture start code
    bits.Skip(5 + 8);                // version, temporal reference
    static const int kSizes[7][2] = {{0, 0}, {0, 0}, {352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
    const uint32_t size = bits.Read(3);
    if (size == 0 || size == 1) {
        const int field = size == 0 ? 8 : 16;
        flv.coded_width = static_cast<int32_t>(bits.Read(field));
        flv.coded_height = static_cast<int32_t>(bits.Read(field));
    } else if (size < 7) {
        flv.coded_width = kSizes[size][0];
        flv.coded_height = kSizes[size][1];
    }
}

// The AVC decoder configuration record of a sequence-header tag: profile and
// level into the codec text, the first SPS for size and frame rate.
void AvcConfiguration(const uint8_t* d, size_t n, FLVFormat& flv) {
    if (n < 9 || d[1] != 0) return;
    flv.video_codec = "AVC/H.264 " + AvcProfileLevelText(d[6], d[8]);
    if (n < 13 || (d[10] & 0x1F) == 0) return;
    const size_t length = ReadU16BE(d + 11);
    if (length == 0 || length > n - 13) return;
    AvcSpsInfo sps;
    SpsParseState state;
    ParseAvcSps(d + 13, length, sps, state);
    if (sps.codec.empty()) return;
    AvcFields(sps, flv.video_fields);
    flv.coded_width = sps.width;
    flv.coded_height = sps.height;
    // A stream of variable rate states only its time base (600 for a 30 fps
    // stream); only a fixed rate counts.
    if (sps.fixed_frame_rate != 0 && PlausibleFrameRate(sps.frame_rate))
        flv.coded_framerate = sps.frame_rate;
}

// Whether a video tag holds a frame: not a video info/command tag, and for
// AVC not the decoder configuration or the end of the sequence.
bool HoldsFrame(const uint8_t* d, size_t n) {
    if (n == 0 || (d[0] >> 4) == 5) return false;
    if ((d[0] & 15) == 7) return n >= 2 && d[1] == 1;
    return true;
}

void ParseFirstVideo(const uint8_t* d, size_t n, FLVFormat& flv) {
    if (n == 0) return;
    const int codec = d[0] & 15;
    static const char* const kNames[8] = {nullptr, nullptr, "Sorenson H.263", "Screen video", "On2 VP6",
                                          "On2 VP6 with alpha channel", "Screen video version 2", "AVC/H.264"};
    flv.video_codec = codec < 8 && kNames[codec] != nullptr ? kNames[codec] : "Codecid no found";
    static const char* const kIds[8] = {"", "", "flv1", "flashsv", "vp6f", "vp6a", "flashsv2", "h264"};
    flv.video_fields.codec = codec < 8 ? kIds[codec] : "";
    if (codec == 2) {
        SorensonSize(d + 1, n - 1, flv);
    } else if ((codec == 4 && n >= 2) || (codec == 5 && n >= 5)) {
        // The adjustment byte, for VP6A the 24-bit offset of the alpha data, then the frame.
        const size_t frame = codec == 4 ? 2 : 5;
        Vp6FrameSize(d + frame, n - frame, d[1], flv.coded_width, flv.coded_height);
    } else if (codec == 7) {
        AvcConfiguration(d, n, flv);
    }
}

void ParseTag(const uint8_t* h, const uint8_t* data, FLVFormat& flv) {
    flv.tag_type = h[4];
    flv.DataSizeInFLVTAG = ReadU24BE(h + 5);
    const size_t n = flv.DataSizeInFLVTAG;
    if (flv.tag_type == kFlvAudio) {
        ++flv.audio_tags;
        if (flv.avparser & 2) ParseFirstAudio(data, n, flv);
        flv.avparser &= ~2u;
        // AAC frames (not the sequence header): their bytes and times.
        if (n >= 2 && (data[0] >> 4) == 10 && data[1] == 1) {
            const uint32_t time = TagTimestamp(h);
            if (flv.audio_frames++ == 0) flv.first_audio_time = time;
            flv.last_audio_time = time;
            flv.last_audio_bytes = n - 2;
            flv.audio_bytes += n - 2;
        }
    } else if (flv.tag_type == kFlvVideo) {
        ++flv.video_tags;
        if (flv.avparser & 1) ParseFirstVideo(data, n, flv);
        flv.avparser &= ~1u;
        if (HoldsFrame(data, n)) {
            const uint32_t time = TagTimestamp(h);
            if (flv.video_frames++ == 0) flv.first_frame_time = time;
            flv.last_frame_time = time;
        }
    } else if (flv.tag_type == kFlvScript) {
        ++flv.script_tags;
        ReadFlvScript(data, n, flv);
    }
}

// The tags whose header and data lie inside the head block.
void WalkHead(const uint8_t* b, size_t n, uint64_t data_offset, FLVFormat& flv) {
    uint64_t pos = data_offset;
    while (pos <= n && n - pos >= kTagHeader) {
        const uint8_t* h = b + pos;
        const uint64_t end = pos + kTagHeader + ReadU24BE(h + 5);
        if (end > n) break;
        if (!flv.first_taken) {
            flv.first_taken = true;
            flv.first_timestamp = TagTimestamp(h);
        }
        ParseTag(h, h + kTagHeader, flv);
        pos = end;
    }
}

void WriteReport(const FLVFormat& flv, double playtime, bool forced, FileInfo* fi) {
    if (forced) AddExtraLine(fi, SJIS("再生時間算出オプションが有効です"));
    const int32_t width = flv.width != 0 ? flv.width : flv.coded_width;
    const int32_t height = flv.height != 0 ? flv.height : flv.coded_height;
    double framerate = flv.framerate != 0 ? flv.framerate : flv.coded_framerate;
    if (framerate == 0 && flv.video_frames >= 2 && flv.last_frame_time > flv.first_frame_time) {
        // Counted over millisecond stamps: a common rate within a
        // millisecond over the span is the rate.
        const double span_ms = flv.last_frame_time - flv.first_frame_time;
        framerate = (flv.video_frames - 1) * 1000.0 / span_ms;
        framerate = SnapFrameRate(framerate, framerate / span_ms);
    }
    StreamFields video = flv.video_fields;
    if (width > 0 && height > 0) {
        video.width = width;
        video.height = height;
    }
    if (!video.fps_num && PlausibleFrameRate(framerate)) SetFrameRate(video, framerate);
    if (flv.videodatarate > 0 && flv.videodatarate < 1e7) video.bit_rate = flv.videodatarate * 1000;
    AddVideoLine(fi, Sprintf("%ux%u [%s] %.3fkbps %.3ffps", NonNegative(width), NonNegative(height),
                             flv.video_codec.c_str(), Figure(flv.videodatarate), Figure(framerate))
                         .c_str(),
                 std::move(video));
    if (flv.audio_tags > 0) {
        std::string line;
        if (flv.aac && flv.aac_config.average_bitrate == 0 && flv.audio_frames >= 2 &&
            flv.last_audio_time > flv.first_audio_time) {
            // No rate in the metadata: the frames' bytes over their span (the
            // last frame's bytes play after its stamp).
            AacConfig c = flv.aac_config;
            const double seconds = (flv.last_audio_time - flv.first_audio_time) * 0.001;
            c.average_bitrate = static_cast<uint32_t>(
                std::min(4.0e9, static_cast<double>(flv.audio_bytes - flv.last_audio_bytes) * 8 / seconds));
            line = AacConfigText(c);
        } else if (!flv.audio_line.empty()) line = flv.audio_line;
        else if (flv.audio_seen) line = SoundFlagsText(flv.audio_flags, flv.audiodatarate);
        else
            line = Sprintf("%.3fkbps %uHz %ubit %s [%u] ", Figure(flv.audiodatarate), NonNegative(flv.audiosamplerate),
                           NonNegative(flv.audiosamplesize), flv.stereo != 0 ? "stereo" : "not stereo",
                           NonNegative(flv.audiocodecid));
        StreamFields audio;
        if (flv.aac) {
            AacConfig c = flv.aac_config;
            AacFields(c, audio);
        } else {
            static const char* const kIds[16] = {"pcm_s16ne", "adpcm_swf", "mp3",       "pcm_s16le", "nellymoser",
                                                 "nellymoser", "nellymoser", "pcm_alaw", "pcm_mulaw", "",
                                                 "aac",        "speex",     "",          "",          "mp3", ""};
            const int id = flv.audio_seen ? flv.audio_flags >> 4 : flv.audiocodecid;
            if (id >= 0 && id < 16) audio.codec = kIds[id];
            // Nellymoser 16 and 8 kHz and Speex state their rate by their
            // id, mono; MP3 8 kHz too.  The others by the flags.
            if (flv.audio_seen) {
                static const int kRates[4] = {5512, 11025, 22050, 44100};
                audio.sample_rate = id == 4 || id == 11 ? 16000 : id == 5 || id == 14 ? 8000 : kRates[flv.audio_flags >> 2 & 3];
                audio.channels = id == 4 || id == 5 || id == 11 ? 1 : (flv.audio_flags & 1) + 1;
            }
        }
        AddAudioLine(fi, line.c_str(), std::move(audio));
    } else {
        AddExtraLine(fi, SJIS("音声パケットが見つかりません"));
    }
    SetText(fi->writing_app, flv.encoder.c_str());
    SetText(fi->label, "[FlashVideo]");
    fi->playtime = playtime;
}

}  // namespace

void ReadFlvScript(const uint8_t* data, size_t size, FLVFormat& flv) {
    if (size < 1 || data[0] != kAmf0String) return;
    Amf0Reader r(data + 1, size - 1);
    std::string name;
    if (!r.ReadShortString(name) || name != "onMetaData" || r.at_end()) return;
    const uint8_t type = data[1 + r.position()];
    if (type != kAmf0Object && type != kAmf0EcmaArray) return;
    flv.metadata_found = true;
    r.ReadValue([&flv](const Amf0Member& m) { OnMetadataMember(m, flv); });
    if (r.stopped()) Trace("flv: onMetaData ends early at %zu of %zu bytes", r.position(), size - 1);
}

bool Vp6FrameSize(const uint8_t* frame, size_t n, uint8_t adjustment, int32_t& width, int32_t& height) {
    if (n < 2 || (frame[0] & 0x80) != 0) return false;  // only a key frame holds the size
    // A separated-coefficient frame, or one without the loop filter bits,
    // puts a 16-bit partition offset before the dimensions.
    const size_t at = (frame[0] & 1) != 0 || (frame[1] & 6) == 0 ? 4 : 2;
    if (n < at + 2) return false;
    const int rows = frame[at], cols = frame[at + 1];
    if (rows == 0 || cols == 0) return false;
    width = 16 * cols - (adjustment >> 4);
    height = 16 * rows - (adjustment & 15);
    return true;
}

double FlvTagTimeSpan(MediaFile& f, uint64_t data_offset, const uint8_t* head, size_t head_size) {
    // Tag headers inside the head come from it, the others through a window
    // that passes the data of large tags over.
    ReadWindow window(f);
    window.Seed(head, head_size);
    uint64_t pos = data_offset;
    bool first_taken = false;
    uint32_t first = 0, last = 0;
    uint64_t tags = 0;
    while (pos < f.size && f.size - pos >= kTagHeader) {
        size_t got = 0;
        const uint8_t* h = window.At(pos, kTagHeader, got);
        if (got < kTagHeader) break;
        // Not a tag header (damage, or zeros past the written part), or a
        // PreviousTagSize pointing before the first tag: the walk ends here.
        const uint8_t type = h[4] & 0x1F;
        if (type != kFlvAudio && type != kFlvVideo && type != kFlvScript) break;
        if (ReadU32BE(h) > pos - std::min(pos, data_offset)) break;
        const uint64_t end = pos + kTagHeader + ReadU24BE(h + 5);
        if (end > f.size) break;  // a cut tag
        last = TagTimestamp(h);
        if (!first_taken) {
            first_taken = true;
            first = last;
        }
        ++tags;
        pos = end;
    }
    Trace("flv: %llu tag headers walked up to %llu", static_cast<unsigned long long>(tags),
          static_cast<unsigned long long>(pos));
    return last > first ? (last - first) * 0.001 : 0;
}

int ParseFlashVideo(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    ByteBlock head;
    if (!ReadFileHead(f, kHeadRead, head)) return 1;

    FLVFormat flv;
    const uint64_t data_offset = head.size() >= 9 ? ReadU32BE(head.data() + 5) : head.size();
    WalkHead(head.data(), head.size(), data_offset, flv);

    // Without a duration in the metadata, the tag headers' time stamps give it.
    double playtime = std::isfinite(flv.duration) && flv.duration > 0 ? flv.duration : 0;
    const bool forced = (fi->options & OPT_FLV_FORCE_PLAYTIME) != 0 && playtime == 0;
    if (playtime == 0) playtime = FlvTagTimeSpan(f, data_offset, head.data(), head.size());
    Trace("flv: %d video, %d audio, %d script tags; metadata %d, first time stamp %u", flv.video_tags, flv.audio_tags,
          flv.script_tags, flv.metadata_found ? 1 : 0, flv.first_timestamp);
    WriteReport(flv, playtime, forced, fi);
    return 0;
}

}  // namespace kvx
