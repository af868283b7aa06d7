// SPDX-License-Identifier: MIT
// The structured view of an analysis: each stream's figures as fields, kept
// beside the text lines by the same parsers that write the lines.
//
// The fields are gathered only while a FieldsScope is open (the structured
// export opens one); under the ten exports the sink is null and noting a
// stream costs one thread-local load.  A figure the file does not state stays
// empty (an unset optional, an empty text), never 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvx {

enum class StreamKind { kVideo = 1, kAudio = 2, kSubtitle = 3, kData = 4 };

// Colour description of a video stream, ITU-T H.273 code points.
struct ColourFields {
    std::optional<int> primaries, transfer, matrix;
    std::optional<bool> full_range;
};

// Mastering display colour volume: x,y of green, blue, red and the white
// point (CIE 1931), then the maximum and minimum luminance in cd/m2.
using MasteringDisplay = std::array<double, 10>;

struct StreamFields {
    StreamKind kind = StreamKind::kData;
    std::optional<int64_t> id;  // track number, PID, stream number
    std::string codec;          // lower-case ASCII id: "h264", "aac" ...
    std::string profile, level;
    std::optional<int> width, height;
    std::optional<int> dar_num, dar_den;  // display aspect ratio
    std::optional<int> fps_num, fps_den;
    std::optional<bool> interlaced;
    std::optional<int> bit_depth;
    std::string chroma;  // "4:2:0"
    ColourFields colour;
    std::string hdr_format;  // "HDR10", "HDR10+", "HLG", "Dolby Vision 8.1@6"
    std::optional<MasteringDisplay> mastering;
    std::optional<int> max_cll, max_fall;
    std::optional<int> sample_rate, channels;
    std::string channel_layout;
    std::optional<double> bit_rate;  // bit/s
    bool bit_rate_measured = false;  // counted from the data, not stated
    std::optional<double> duration;  // seconds
    std::optional<int64_t> frames;   // frames (video) or samples (audio)
    std::string language;            // ISO 639-2 or BCP 47, as the file gives it
    std::string title;               // UTF-8
    std::optional<bool> is_default, is_forced;
    std::optional<bool> captions;  // closed captions carried in the video
    std::optional<bool> joc;       // E-AC-3 with joint object coding
};

struct ChapterFields {
    double start = 0;  // seconds
    std::string name;  // UTF-8
};

struct FileFields {
    std::string container;  // stable ASCII name: "matroska", "mp4" ...
    std::string title;      // UTF-8
    std::optional<double> bit_rate;
    std::vector<StreamFields> video, audio, other;  // other: subtitles, data
    std::vector<ChapterFields> chapters;
};

// The fields being gathered on this thread, or null.
FileFields* ActiveFields();

// Opens the sink for one analysis; the previous one comes back at the close.
class FieldsScope {
public:
    explicit FieldsScope(FileFields& fields);
    ~FieldsScope();
    FieldsScope(const FieldsScope&) = delete;
    FieldsScope& operator=(const FieldsScope&) = delete;

private:
    FileFields* previous_;
};

// The stream of `kind` at `index` of its list (video and audio follow their
// lines; subtitles and data their order of noting), created when missing.
// Null when no sink is open or the index is out of range.
StreamFields* StreamAt(StreamKind kind, int index);

// Appends a stream's fields to its kind's list (a subtitle or data stream,
// which has no line).  No-op without a sink.
void NoteStream(StreamFields fields);

void NoteChapter(double start, std::string name);

// The frame rate as a fraction: a common rate's exact fraction (24000/1001
// for 23.976) when the rate is within rounding of it, otherwise thousandths.
void SetFrameRate(StreamFields& s, double fps);
void SetFrameRate(StreamFields& s, uint64_t num, uint64_t den);

// The display aspect ratio of a picture of `width` x `height` whose samples
// are `sar_w`:`sar_h`, reduced.
void SetDisplayAspect(StreamFields& s, int64_t width, int64_t height, int64_t sar_w = 1, int64_t sar_h = 1);

// "HDR10" (PQ with a mastering display or light levels, or PQ alone), "HLG".
void SetHdrFromColour(StreamFields& s);

const char* ChromaText(int chroma_format_idc);

// "Dolby Vision 8.1@6" (profile, base layer compatibility id, level) from a
// 'dvcC'/'dvvC' record (also the DOVI descriptor's body); "" when too short.
std::string DolbyVisionText(const uint8_t* b, size_t n);  // "4:0:0" ... "4:4:4", "" out of range

// Mastering display from SEI 137 / mdcv / Matroska's units (0.00002 for
// chromaticity, 0.0001 cd/m2 for luminance): green, blue, red, white, max, min.
MasteringDisplay MasteringFromCodes(const uint16_t xy[8], uint32_t max_lum, uint32_t min_lum);

}  // namespace kvx
