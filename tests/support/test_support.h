// SPDX-License-Identifier: MIT
// Helpers shared by the test suites: sample and program folders, temporary
// folders, byte builders, analysis through the exports, and an isolation
// harness that runs one analysis in a child process with a time limit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kvx.h"

namespace kvxtest {

std::string SamplesDir();  // the committed samples/
std::string BinDir();      // the program's folder (build/bin)
std::string SamplePath(const std::string& name);

// A fresh folder removed with its contents at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Little builder for file bytes.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& Text(const std::string& s);
    Bytes& Raw(std::initializer_list<int> bytes);
    Bytes& U16LE(uint32_t v);
    Bytes& U32LE(uint32_t v);
    Bytes& U16BE(uint32_t v);
    Bytes& U32BE(uint32_t v);
    Bytes& Zeros(size_t n);
    Bytes& Fill(size_t n, uint8_t value);
    Bytes& Append(const std::vector<uint8_t>& more);
    size_t size() const { return data.size(); }
};

// Bit fields, most significant bit first, for header decoders.
class BitWriter {
public:
    BitWriter& Put(uint32_t value, int bits);
    std::vector<uint8_t> Bytes(size_t at_least = 0) const;  // zero-padded

private:
    std::vector<uint8_t> data_;
    int used_ = 0;  // bits used in the last byte
};

// An unsigned Exp-Golomb number, as AVC parameter sets write their fields.
void Ue(BitWriter& w, uint32_t v);
// The start that AVC and HEVC VUIs share: the aspect ratio (none when
// `aspect_idc` is negative; `sar_w`:`sar_h` with 255), no overscan, a video
// signal with a colour description, and a chroma location of `chroma_loc`
// for both fields.
void PutVuiStart(BitWriter& w, int aspect_idc, uint32_t sar_w, uint32_t sar_h, uint32_t chroma_loc);
// A NAL unit's payload with emulation prevention as an encoder applies it:
// 00 00 followed by 00-03 gets an 03 between.
std::vector<uint8_t> EscapeNal(const std::vector<uint8_t>& rbsp);

void WriteFile(const std::string& path, const std::vector<uint8_t>& data);
void WriteFile(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);

std::u16string Wide(const std::string& utf8);
// CP932 to UTF-8 (record texts), and the CP932 form of a UTF-8 text.
std::string Utf8(const std::string& cp932);
std::string Cp932(const std::string& utf8);

// Record helpers.
FileInfo Record(const std::string& utf8_path);
// GetFileFormat, then GetInfo, with the codec table of the program's folder.
FileInfo Analyze(const std::string& utf8_path, uint32_t options = 0, uint32_t max_read_size = 0);
// Writes the bytes as `name` in a fresh folder (with the companion files
// given, written empty) and analyses them.
FileInfo AnalyzeBytes(const std::vector<uint8_t>& data, const std::string& name,
                      const std::vector<std::string>& companions = {}, uint32_t options = 0);
// The full report of a record as UTF-8 (capacity 1023, as the programs call it).
std::string Report(const FileInfo& fi);
std::vector<std::string> Lines(const char (*field)[KVX_LINE_BYTES], int count);
// Every text of a record with a name for messages ("audio 1", "label"): the
// lines below their counts (held to the capacities), the writing application
// and the label, each up to its NUL or the end of its field.
std::vector<std::pair<std::string, std::string>> RecordTexts(const FileInfo& fi);

// Runs `work` in a child process.  Returns "" when it exits normally within
// `seconds`, otherwise what went wrong (a crash, a sanitizer report, a hang).
// With `cpu_seconds` the child is also stopped once it has used that much
// CPU time.
std::string RunIsolated(const std::function<void()>& work, int seconds = 10, int cpu_seconds = 0);

// What ffprobe recorded of each sample (tools/make-samples.sh).
struct ProbeRow {
    int width = 0, height = 0;
    std::string frame_rate;
    int sample_rate = 0, channels = 0;
    double duration = 0;
    std::string sample_aspect, display_aspect;
    // The first video stream's codec, profile, bit depth, language and
    // colour names, and the first audio stream's codec, profile, language.
    std::string video_codec, video_profile, video_bits, video_language;
    std::string color_primaries, color_transfer, color_space;
    std::string audio_codec, audio_profile, audio_language;
};
const std::map<std::string, ProbeRow>& ProbeTable();

// The channel count an audio line states, to compare with ffprobe's: MPEG
// audio modes, "2ch", "2Ch(2/0)", "5.1Ch" (6), "mono(C)", "Stereo"...; -1
// when the line names none.
int ChannelsOf(const std::string& audio_line);
// A frame rate ffprobe writes as a fraction ("30000/1001").
double FrameRate(const std::string& fraction);

}  // namespace kvxtest
