// SPDX-License-Identifier: MIT
// The structured view's sink and the helpers that turn header figures into
// fields the same way for every container.
#include "fields.h"

#include <cmath>
#include <numeric>

namespace kvx {
namespace {

// The sink of the thread's analysis; each thread has its own, so parsers on other threads never
// write into it, and it is null outside a FieldsScope.
thread_local FileFields* g_fields = nullptr;

// More streams than any real file carries; the lists stop growing here.
constexpr int kMaxStreams = 64;
// NoteChapter drops every chapter past this count.
constexpr size_t kMaxChapters = 256;

// Subtitle, data and any other kind share the one `other` list, so their order there is the order
// in which they were noted.
std::vector<StreamFields>* ListOf(FileFields& f, StreamKind kind) {
    switch (kind) {
        case StreamKind::kVideo: return &f.video;
        case StreamKind::kAudio: return &f.audio;
        default: return &f.other;
    }
}

struct Fraction {
    uint32_t num, den;
};
// Rates that decimal text can only approximate; SetFrameRate(double) maps a value within 0.0005 of
// one of these to the exact fraction.
constexpr Fraction kCommonRates[] = {{24000, 1001}, {30000, 1001}, {60000, 1001}, {48000, 1001}, {120000, 1001}};

}  // namespace

FileFields* ActiveFields() { return g_fields; }

// Scopes nest: each saves the sink it replaces and its destructor puts that one back, so scopes
// must close in the reverse order of opening.
FieldsScope::FieldsScope(FileFields& fields) : previous_(g_fields) { g_fields = &fields; }
FieldsScope::~FieldsScope() { g_fields = previous_; }

// Pads the list with empty entries of `kind` up to `index`, so asking for audio 2 first also
// creates audio 0 and 1. The pointer stays valid only until the same list grows again.
StreamFields* StreamAt(StreamKind kind, int index) {
    if (g_fields == nullptr || index < 0 || index >= kMaxStreams) return nullptr;
    std::vector<StreamFields>& list = *ListOf(*g_fields, kind);
    while (static_cast<int>(list.size()) <= index) {
        list.emplace_back();
        list.back().kind = kind;
    }
    return &list[index];
}

void NoteStream(StreamFields fields) {
    if (g_fields == nullptr) return;
    std::vector<StreamFields>& list = *ListOf(*g_fields, fields.kind);
    // A list that already holds kMaxStreams entries drops the new stream.
    if (static_cast<int>(list.size()) < kMaxStreams) list.push_back(std::move(fields));
}

void NoteChapter(double start, std::string name) {
    if (g_fields == nullptr || g_fields->chapters.size() >= kMaxChapters) return;
    g_fields->chapters.push_back({start, std::move(name)});
}

// The fraction is reduced by the greatest common divisor before the range check, so 50000/2000 is
// kept as 25/1. A zero in either half, or a reduced half above INT32_MAX, leaves the stream
// unchanged.
void SetFrameRate(StreamFields& s, uint64_t num, uint64_t den) {
    if (num == 0 || den == 0) return;
    const uint64_t g = std::gcd(num, den);
    num /= g;
    den /= g;
    if (num > INT32_MAX || den > INT32_MAX) return;
    s.fps_num = static_cast<int>(num);
    s.fps_den = static_cast<int>(den);
}

void SetFrameRate(StreamFields& s, double fps) {
    // The negated test also turns away NaN.
    if (!(fps > 0) || fps > 1e6) return;
    for (const Fraction& f : kCommonRates)
        if (std::fabs(fps - static_cast<double>(f.num) / f.den) < 0.0005) return SetFrameRate(s, f.num, f.den);
    // Example: 25.0004 rounds to 25 and is stored as 25/1. 12.345 falls through to 12345/1000,
    // which reduces to 2469/200.
    const double whole = std::round(fps);
    if (std::fabs(fps - whole) < 0.0005) return SetFrameRate(s, static_cast<uint64_t>(whole), 1);
    SetFrameRate(s, static_cast<uint64_t>(std::llround(fps * 1000)), 1000);
}

void SetDisplayAspect(StreamFields& s, int64_t width, int64_t height, int64_t sar_w, int64_t sar_h) {
    if (width <= 0 || height <= 0 || sar_w <= 0 || sar_h <= 0) return;
    // These bounds keep each product below 2^48, so the multiplication cannot overflow int64.
    if (width > INT32_MAX || height > INT32_MAX || sar_w > UINT16_MAX * 2 || sar_h > UINT16_MAX * 2) return;
    // Example: 720 x 480 with samples 32:27 gives 23040/12960, which reduces by 1440 to 16/9.
    int64_t num = width * sar_w, den = height * sar_h;
    const int64_t g = std::gcd(num, den);
    num /= g;
    den /= g;
    if (num > INT32_MAX || den > INT32_MAX) return;
    s.dar_num = static_cast<int>(num);
    s.dar_den = static_cast<int>(den);
}

void SetHdrFromColour(StreamFields& s) {
    // A format a parser already set is kept. Transfer 16 (PQ) gives HDR10 and 18 gives HLG; any
    // other transfer leaves the format empty.
    if (!s.hdr_format.empty() || !s.colour.transfer) return;
    if (*s.colour.transfer == 16) s.hdr_format = "HDR10";
    else if (*s.colour.transfer == 18) s.hdr_format = "HLG";
}

const char* ChromaText(int chroma_format_idc) {
    static const char* const kTexts[] = {"4:0:0", "4:2:0", "4:2:2", "4:4:4"};
    return chroma_format_idc >= 0 && chroma_format_idc < 4 ? kTexts[chroma_format_idc] : "";
}

std::string DolbyVisionText(const uint8_t* b, size_t n) {
    if (b == nullptr || n < 5) return "";
    // Example: bytes 2 to 4 of 0x10, 0x35, 0x10 give profile 8, level 6 (the low bit of byte 2
    // above the top five bits of byte 3) and compatibility 1, which reads "Dolby Vision 8.1@6".
    const int profile = b[2] >> 1;
    const int level = (b[2] & 1) << 5 | b[3] >> 3;
    const int compatibility = b[4] >> 4;
    return "Dolby Vision " + std::to_string(profile) + "." + std::to_string(compatibility) + "@" + std::to_string(level);
}

MasteringDisplay MasteringFromCodes(const uint16_t xy[8], uint32_t max_lum, uint32_t min_lum) {
    MasteringDisplay m{};
    // Divided rather than multiplied, so that 13250 shows as 0.265.
    for (int i = 0; i < 8; ++i) m[i] = xy[i] / 50000.0;
    // Luminance codes are in units of 0.0001 cd/m2, so 10000000 reads 1000 cd/m2.
    m[8] = max_lum / 10000.0;
    m[9] = min_lum / 10000.0;
    return m;
}

}  // namespace kvx
