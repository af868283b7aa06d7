// SPDX-License-Identifier: MIT
#include "codec_ids.h"

#include <cctype>
#include <string>

namespace kvx {
namespace {

// One row of a lookup table: `key` is what the container calls the codec and `id` the string
// handed back for it; both point to literals, so a returned id lives for the whole program.
struct Name {
    const char* key;
    const char* id;
};

// Matroska codec ids: an entry ending in '/' matches every id it opens.
constexpr Name kMatroska[] = {
    {"V_MPEG4/ISO/AVC", "h264"}, {"V_MPEGH/ISO/HEVC", "hevc"}, {"V_AV1", "av1"},       {"V_VP9", "vp9"},
    {"V_VP8", "vp8"},            {"V_MPEG2", "mpeg2video"},    {"V_MPEG1", "mpeg1video"}, {"V_MPEG4/ISO/", "mpeg4"},
    {"V_MPEG4/MS/V3", "msmpeg4v3"}, {"V_THEORA", "theora"},    {"V_REAL/RV10", "rv10"},  {"V_REAL/RV20", "rv20"},
    {"V_REAL/RV30", "rv30"},     {"V_REAL/RV40", "rv40"},      {"V_MJPEG", "mjpeg"},     {"V_PRORES", "prores"},
    {"V_FFV1", "ffv1"},          {"V_DIRAC", "dirac"},         {"V_UNCOMPRESSED", "rawvideo"},
    {"A_AAC", "aac"},            {"A_AC3", "ac3"},             {"A_EAC3", "eac3"},       {"A_DTS", "dts"},
    {"A_TRUEHD", "truehd"},      {"A_MLP", "mlp"},             {"A_MPEG/L3", "mp3"},     {"A_MPEG/L2", "mp2"},
    {"A_MPEG/L1", "mp1"},        {"A_VORBIS", "vorbis"},       {"A_OPUS", "opus"},       {"A_FLAC", "flac"},
    {"A_ALAC", "alac"},          {"A_WAVPACK4", "wavpack"},    {"A_TTA1", "tta"},        {"A_PCM/INT/LIT", "pcm_s16le"},
    {"A_PCM/INT/BIG", "pcm_s16be"}, {"A_PCM/FLOAT/IEEE", "pcm_f32le"}, {"A_REAL/COOK", "cook"},
    {"A_REAL/ATRC", "atrac3"},   {"A_REAL/SIPR", "sipr"},      {"A_REAL/28_8", "ra_288"}, {"A_REAL/14_4", "ra_144"},
    {"S_TEXT/UTF8", "subrip"},   {"S_TEXT/SSA", "ssa"},        {"S_TEXT/ASS", "ass"},    {"S_SSA", "ssa"},
    {"S_ASS", "ass"},            {"S_TEXT/WEBVTT", "webvtt"},  {"S_VOBSUB", "dvd_subtitle"},
    {"S_HDMV/PGS", "hdmv_pgs_subtitle"}, {"S_HDMV/TEXTST", "hdmv_text_subtitle"}, {"S_DVBSUB", "dvb_subtitle"},
    {"S_KATE", "kate"},          {"S_TEXT/USF", "usf"},        {"S_ARIBSUB", "arib_caption"},
};

// Four-character codes of AVI stream handlers and ISO sample entries,
// compared without case.
constexpr Name kFourccs[] = {
    {"avc1", "h264"}, {"avc3", "h264"}, {"h264", "h264"}, {"x264", "h264"}, {"hvc1", "hevc"}, {"hev1", "hevc"},
    {"hevc", "hevc"}, {"h265", "hevc"}, {"dvh1", "hevc"}, {"dvhe", "hevc"}, {"av01", "av1"},  {"vp09", "vp9"},
    {"vp80", "vp8"},  {"vp08", "vp8"},  {"mp4v", "mpeg4"}, {"xvid", "mpeg4"}, {"divx", "mpeg4"}, {"dx50", "mpeg4"},
    {"fmp4", "mpeg4"}, {"div3", "msmpeg4v3"}, {"mp43", "msmpeg4v3"}, {"mp42", "msmpeg4v2"}, {"mpg2", "mpeg2video"},
    {"mpeg", "mpeg1video"}, {"mjpg", "mjpeg"}, {"jpeg", "mjpeg"}, {"s263", "h263"}, {"h263", "h263"},
    {"wmv1", "wmv1"}, {"wmv2", "wmv2"}, {"wmv3", "wmv3"}, {"wvc1", "vc1"}, {"vc-1", "vc1"}, {"flv1", "flv1"},
    {"mp4a", "aac"},  {"ac-3", "ac3"},  {"ec-3", "eac3"}, {"dtsc", "dts"},  {"dtsh", "dts"},  {"dtsl", "dts"},
    {"mlpa", "truehd"}, {"opus", "opus"}, {"flac", "flac"}, {"fla1", "flac"}, {"alac", "alac"}, {".mp3", "mp3"},
    {"samr", "amr_nb"}, {"sawb", "amr_wb"}, {"sowt", "pcm_s16le"}, {"twos", "pcm_s16be"}, {"lpcm", "pcm_s16le"},
    {"tx3g", "mov_text"}, {"wvtt", "webvtt"}, {"stpp", "ttml"}, {"c608", "eia_608"}, {"ulaw", "pcm_mulaw"},
    {"alaw", "pcm_alaw"}, {"ima4", "adpcm_ima_qt"}, {"qdm2", "qdm2"}, {"avc2", "h264"}, {"cvid", "cinepak"},
    // RealMedia's stream codes.
    {"rv10", "rv10"}, {"rv20", "rv20"}, {"rv30", "rv30"}, {"rv40", "rv40"}, {"dnet", "ac3"}, {"lpcj", "ra_144"},
    {"28_8", "ra_288"}, {"cook", "cook"}, {"sipr", "sipr"}, {"atrc", "atrac3"}, {"raac", "aac"}, {"racp", "aac"},
};

// Tags under 256, each written as a one-character key: CodecIdOfWaveFormat compares the key's
// first byte, read unsigned, with the whole tag, so tag 0x55 finds "\x55" and gives "mp3", while
// 0x155 equals no key and gives "".
constexpr Name kWaveFormats[] = {
    {"\x01", "pcm_s16le"}, {"\x02", "adpcm_ms"}, {"\x03", "pcm_f32le"}, {"\x06", "pcm_alaw"}, {"\x07", "pcm_mulaw"},
    {"\x11", "adpcm_ima_wav"}, {"\x50", "mp2"}, {"\x55", "mp3"}, {"\xFF", "aac"},
};

// Only `a` is lowered, so every key in kFourccs must be written in lower case to match at all:
// "AVC1" and "avc1" both match "avc1". An `a` that is not exactly four bytes long matches nothing.
bool SameFourcc(std::string_view a, const char* b) {
    if (a.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

// Entries are tried in table order and the first hit wins, which is why "V_MPEG4/ISO/AVC" stands
// before the prefix "V_MPEG4/ISO/": "V_MPEG4/ISO/AVC" gives "h264", while "V_MPEG4/ISO/ASP" falls
// through to the prefix and gives "mpeg4".
const char* CodecIdOfMatroska(std::string_view codec_id) {
    for (const Name& n : kMatroska) {
        const std::string_view key = n.key;
        if (key.back() == '/' ? codec_id.starts_with(key) : codec_id == key) return n.id;
    }
    // "A_AAC/MPEG4/LC", "A_PCM/INT/LIT" with a depth in the track's settings ...
    if (codec_id.starts_with("A_AAC/")) return "aac";
    // An id neither in the table nor under "A_AAC/", such as "A_AAC2", gives "".
    return "";
}

// A linear walk of kFourccs with the case-blind compare above, where the first equal key decides;
// a code of another length, or one absent from the table, gives "".
const char* CodecIdOfFourcc(std::string_view fourcc) {
    for (const Name& n : kFourccs)
        if (SameFourcc(fourcc, n.key)) return n.id;
    return "";
}

// Tags above 255 cannot be held in a one-byte key of kWaveFormats, so this switch answers them;
// every other tag falls through to the table walk.
const char* CodecIdOfWaveFormat(uint16_t format_tag) {
    switch (format_tag) {
        case 0x2000: return "ac3";
        case 0x2001: return "dts";
        case 0x161: return "wmav2";
        case 0x160: return "wmav1";
        case 0x162: return "wmapro";
        case 0x163: return "wmalossless";
        case 0xF1AC: return "flac";
        case 0x1610: return "aac";
        case 0x706D: return "aac";
        default: break;
    }
    for (const Name& n : kWaveFormats)
        if (static_cast<uint8_t>(n.key[0]) == format_tag) return n.id;
    return "";
}

// Only these four depths have ids, so 12 or 20 bits give "". For 8 bits the flag picks signed
// (true) or unsigned (false) samples, since a single byte has no order.
const char* PcmCodecId(int bits, bool big_endian) {
    switch (bits) {
        case 8: return big_endian ? "pcm_s8" : "pcm_u8";
        case 16: return big_endian ? "pcm_s16be" : "pcm_s16le";
        case 24: return big_endian ? "pcm_s24be" : "pcm_s24le";
        case 32: return big_endian ? "pcm_s32be" : "pcm_s32le";
        default: return "";
    }
}

}  // namespace kvx
