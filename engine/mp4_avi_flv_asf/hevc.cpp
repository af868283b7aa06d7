// SPDX-License-Identifier: MIT
// HEVC parameter sets: profile, tier and level, the SPS up to its VUI timing
// and HRD bit rate, the VPS timing, the decoder configuration record, and the
// texts of the video line.
#include "hevc.h"

#include <algorithm>
#include <vector>

#include "avc.h"
#include "bitreader.h"
#include "bytes.h"
#include "frame_rate.h"
#include "makeformat.h"
#include "record.h"

namespace kvx {
namespace {

// NAL unit types read from the header's six bits after the forbidden bit: the VPS, the SPS and the
// two SEI kinds whose payloads are gathered.
constexpr int kVpsNal = 32;
constexpr int kSpsNal = 33;
constexpr int kPrefixSeiNal = 39, kSuffixSeiNal = 40;

// Where the NAL unit that starts at `from` ends: at the next start code.
size_t NalEnd(const uint8_t* data, size_t length, size_t from) {
    // FindStartCode returns a position at or past `length` when no further start code exists, so
    // the unit then runs to the end of the buffer.
    const size_t next = FindStartCode(data, length, from);
    return next < length ? next : length;
}

// The type is the six bits after the forbidden_zero_bit of the first header byte; the caller must
// supply at least one byte.
int NalType(const uint8_t* nal) { return nal[0] >> 1 & 0x3F; }

struct ProfileTierLevel {
    uint8_t profile_idc = 0;
    uint8_t tier = 0;
    uint8_t level_idc = 0;
    uint8_t progressive = 0;
    uint8_t interlaced = 0;
    // The nine flags keep their order in the top bits: max_12bit in bit 8 down to lower_bit_rate
    // in bit 0, as HevcProfileLevelText reads them.
    uint32_t constraints = 0;  // the 9 range-extension constraint flags
};

// profile_tier_level(1, max_sub_layers_minus1).
ProfileTierLevel ReadProfileTierLevel(BitReader& b, int max_sub_layers_minus1) {
    ProfileTierLevel p;
    b.Skip(2);  // general_profile_space
    p.tier = static_cast<uint8_t>(b.U(1));
    p.profile_idc = static_cast<uint8_t>(b.U(5));
    const uint32_t compatible = b.U(32);
    // Only when general_profile_idc is 0 does the lowest set compatibility flag (j from 1) stand
    // in for it, so a compatible-flag bit for Main (j = 1) gives profile 1.
    if (p.profile_idc == 0) {
        // A stream may name its profile by compatibility alone.
        for (int j = 1; j < 32; ++j)
            if (compatible >> (31 - j) & 1) {
                p.profile_idc = static_cast<uint8_t>(j);
                break;
            }
    }
    p.progressive = static_cast<uint8_t>(b.U(1));
    p.interlaced = static_cast<uint8_t>(b.U(1));
    b.Skip(2);  // non_packed, frame_only
    p.constraints = b.U(9);
    // 34 further constraint bits plus general_inbld_flag complete the 43+1 bits after the nine
    // read above.
    b.Skip(35);  // the other constraint bits and general_inbld_flag
    p.level_idc = static_cast<uint8_t>(b.U(8));
    bool profile_present[8] = {}, level_present[8] = {};
    for (int i = 0; i < max_sub_layers_minus1; ++i) {
        profile_present[i] = b.Flag();
        level_present[i] = b.Flag();
    }
    // Alignment: two reserved bits for each sub-layer slot from max_sub_layers_minus1 up to 8,
    // e.g. 14 bits when max_sub_layers_minus1 is 1.
    if (max_sub_layers_minus1 > 0) b.Skip(2 * static_cast<uint64_t>(8 - max_sub_layers_minus1));
    for (int i = 0; i < max_sub_layers_minus1; ++i) {
        // A sub-layer profile block is 88 bits (space, tier, idc, 32 compatibility flags, 4 source
        // flags, 43 constraint bits, 1 reserved); its level is 8 bits.
        if (profile_present[i]) b.Skip(88);
        if (level_present[i]) b.Skip(8);
    }
    return p;
}

void SkipScalingListData(BitReader& b) {
    for (int size = 0; size < 4; ++size) {
        // The 32x32 size (3) carries only matrices 0 and 3, hence the step of 3 there.
        for (int matrix = 0; matrix < 6 && !b.Over(); matrix += size == 3 ? 3 : 1) {
            if (!b.Flag()) {
                b.Ue();  // scaling_list_pred_matrix_id_delta
                continue;
            }
            // 16 coefficients for 4x4 lists, 64 for all larger sizes (1 << 6 and above are
            // capped).
            const int coefficients = std::min(64, 1 << (4 + (size << 1)));
            if (size > 1) b.Se();  // scaling_list_dc_coef_minus8
            for (int i = 0; i < coefficients && !b.Over(); ++i) b.Se();
        }
    }
}

// st_ref_pic_set(index) of the SPS; `deltas` holds NumDeltaPocs of the sets
// before.  False when the set cannot be right (counts beyond the limits).
bool SkipShortTermRefPicSet(BitReader& b, uint32_t index, uint32_t (&deltas)[65]) {
    // Set 0 can never be predicted, so the prediction flag is only read for later sets.
    if (index != 0 && b.Flag()) {  // inter_ref_pic_set_prediction_flag
        b.Skip(1);                 // delta_rps_sign
        b.Ue();                    // abs_delta_rps_minus1
        uint32_t count = 0;
        // One entry per delta of the reference set plus one; use_delta_flag is only present when
        // used_by_curr_pic_flag is 0, which the short-circuit in the next line keeps.
        for (uint32_t j = 0; j <= deltas[index - 1] && !b.Over(); ++j) {
            const bool used = b.Flag();
            if (used || b.Flag()) ++count;  // used_by_curr_pic_flag, use_delta_flag
        }
        deltas[index] = count;
        return !b.Over();
    }
    const uint32_t negative = b.Ue();
    const uint32_t positive = b.Ue();
    // Each list is limited to 16 pictures; larger counts mean a broken set and stop the parse
    // before the loop runs long.
    if (negative > 16 || positive > 16) return false;
    for (uint32_t i = 0; i < negative + positive && !b.Over(); ++i) {
        b.Ue();  // delta_poc_sX_minus1
        b.Skip(1);
    }
    deltas[index] = negative + positive;
    return !b.Over();
}

// hrd_parameters(1, max_sub_layers_minus1): the bit rate of the first
// schedule of the highest sub-layer's NAL parameters, 0 without them.
double ReadHrdBitRate(BitReader& b, int max_sub_layers_minus1) {
    const bool nal = b.Flag();
    const bool vcl = b.Flag();
    bool sub_pic = false;
    uint32_t bit_rate_scale = 0;
    if (nal || vcl) {
        sub_pic = b.Flag();
        // Sub-picture parameters: tick divisor (8), three length fields (5, 1, 5 bits).
        if (sub_pic) b.Skip(8 + 5 + 1 + 5);
        bit_rate_scale = b.U(4);
        b.Skip(4);  // cpb_size_scale
        // cpb_size_du_scale, present only with sub-picture parameters.
        if (sub_pic) b.Skip(4);
        b.Skip(15);  // three delay lengths
    }
    double rate = 0;
    for (int i = 0; i <= max_sub_layers_minus1 && !b.Over(); ++i) {
        // When the general flag is set the within-CVS flag is inferred as set and not read.
        bool within_cvs = b.Flag();  // fixed_pic_rate_general_flag
        if (!within_cvs) within_cvs = b.Flag();
        bool low_delay = false;
        if (within_cvs) b.Ue();  // elemental_duration_in_tc_minus1
        else low_delay = b.Flag();
        uint32_t cpb_count = 0;
        if (!low_delay) cpb_count = b.Ue();
        // cpb_cnt_minus1 may not exceed 31; beyond it the layout cannot be trusted, so no rate is
        // given.
        if (cpb_count > 31) return 0;
        for (int set = 0; set < (nal ? 1 : 0) + (vcl ? 1 : 0); ++set) {
            const bool is_nal = nal && set == 0;
            for (uint32_t k = 0; k <= cpb_count && !b.Over(); ++k) {
                const uint32_t value = b.Ue();  // bit_rate_value_minus1
                b.Ue();                         // cpb_size_value_minus1
                if (sub_pic) {
                    b.Ue();
                    b.Ue();
                }
                b.Skip(1);  // cbr_flag
                // Only the NAL set's first schedule counts, and a later sub-layer overwrites an
                // earlier one, leaving the highest sub-layer's rate. Example: value 9999 with
                // scale 0 gives 10000 × 64 = 640000 bit/s.
                if (is_nal && k == 0 && !b.Over())
                    rate = (value + 1.0) * static_cast<double>(uint64_t{1} << (6 + bit_rate_scale));
            }
        }
    }
    return b.Over() ? 0 : rate;
}

std::string AspectText(int idc, uint32_t sar_width, uint32_t sar_height) {
    // Index 255 is the explicit ratio; 14 to 16 are the HEVC additions, the rest shared with AVC.
    if (idc == 255) return Sprintf("%u:%u", sar_width, sar_height);
    switch (idc) {
        case 14: return "4:3";
        case 15: return "3:2";
        case 16: return "2:1";
        default: return AvcAspectText(idc);
    }
}

// The VUI from its start: aspect, frame rate, bit rate, field coding.
void ReadVui(BitReader& b, int max_sub_layers_minus1, HevcSpsInfo& info) {
    int idc = 0;
    uint32_t sar_width = 0, sar_height = 0;
    if (b.Flag()) {
        idc = static_cast<int>(b.U(8));
        if (idc == 255) {
            sar_width = b.U(16);
            sar_height = b.U(16);
        }
    }
    // Running out of bits before the aspect leaves every field as ParseHevcSps set it.
    if (b.Over()) return;
    info.aspect = AspectText(idc, sar_width, sar_height);
    SampleAspectOfIdc(idc, sar_width, sar_height, info.sar_width, info.sar_height);
    if (b.Flag()) b.Skip(1);  // overscan
    if (b.Flag()) {           // video signal type
        // video_format (3 bits) precedes the full-range flag.
        b.Skip(3);
        ColourFields c;
        c.full_range = b.Flag();
        if (b.Flag()) {
            c.primaries = static_cast<int>(b.U(8));
            c.transfer = static_cast<int>(b.U(8));
            c.matrix = static_cast<int>(b.U(8));
        }
        // The colour description is kept only when it was read whole.
        if (!b.Over()) info.colour = c;
    }
    if (b.Flag()) {  // chroma location
        b.Ue();
        b.Ue();
    }
    b.Skip(1);  // neutral_chroma_indication_flag
    const bool field_seq = b.Flag();
    b.Skip(1);  // frame_field_info_present_flag
    if (b.Flag()) {  // default display window
        for (int i = 0; i < 4; ++i) b.Ue();
    }
    if (b.Over()) return;
    // field_seq_flag means each picture is a field, which overrides the progressive flags.
    if (field_seq) info.interlaced = 1;
    if (!b.Flag()) return;  // vui_timing_info_present_flag
    const uint32_t units = b.U(32);
    const uint32_t scale = b.U(32);
    if (b.Over()) return;
    // Pictures that are fields come at twice the frame rate.
    if (units != 0) info.frame_rate = static_cast<double>(scale) / units / (field_seq ? 2 : 1);
    // A zero tick makes HevcFields fall back to frame_rate, which holds the halved rate.
    info.num_units_in_tick = field_seq ? 0 : units;  // field pictures: the rate is not the frames'
    info.time_scale = scale;
    if (b.Flag()) b.Ue();  // vui_num_ticks_poc_diff_one_minus1
    // hrd_parameters_present_flag; a zero result from a broken HRD still overwrites bit_rate.
    if (b.Flag()) info.bit_rate = ReadHrdBitRate(b, max_sub_layers_minus1);
}

}  // namespace

int ParseHevcSps(const uint8_t* data, size_t length, HevcSpsInfo& info) {
    // Returns 1 only here or before the conformance window is known; once size, depth and profile
    // are set the result is 0.
    if (data == nullptr || length < 3 || NalType(data) != kSpsNal) return 1;
    const std::vector<uint8_t> bytes = UnescapeNal(data, length);
    BitReader b(bytes.data(), bytes.size());
    // Two-byte NAL header.
    b.Skip(16);  // NAL header
    b.Skip(4);   // sps_video_parameter_set_id
    const int max_sub_layers_minus1 = static_cast<int>(b.U(3));
    // sps_temporal_id_nesting_flag.
    b.Skip(1);
    const ProfileTierLevel ptl = ReadProfileTierLevel(b, max_sub_layers_minus1);
    b.Ue();  // sps_seq_parameter_set_id
    const uint32_t chroma_format_idc = b.Ue();
    if (chroma_format_idc > 3) return 1;
    // separate_colour_plane_flag exists only for 4:4:4, so the short-circuit reads it in no other
    // case.
    const bool separate_planes = chroma_format_idc == 3 && b.Flag();
    const uint32_t width = b.Ue();
    const uint32_t height = b.Ue();
    uint32_t window[4] = {};  // left, right, top, bottom
    if (b.Flag())
        for (uint32_t& w : window) w = b.Ue();
    const uint32_t depth_luma = b.Ue();
    const uint32_t depth_chroma = b.Ue();
    // bit_depth_minus8 above 8 would mean more than 16 bits, which is outside the accepted range.
    if (b.Over() || depth_luma > 8 || depth_chroma > 8) return 1;

    // Conformance window offsets count in chroma samples.
    const uint64_t sub_width = !separate_planes && (chroma_format_idc == 1 || chroma_format_idc == 2) ? 2 : 1;
    const uint64_t sub_height = !separate_planes && chroma_format_idc == 1 ? 2 : 1;
    auto cropped = [](uint32_t size, uint64_t offsets) {
        // Offsets larger than the size give 0, and the result is capped to fit int32_t.
        return static_cast<int32_t>(std::min<uint64_t>(size > offsets ? size - offsets : 0, INT32_MAX));
    };
    info.width = cropped(width, sub_width * (uint64_t{window[0]} + window[1]));
    info.height = cropped(height, sub_height * (uint64_t{window[2]} + window[3]));
    info.chroma_format_idc = static_cast<uint8_t>(chroma_format_idc);
    info.bit_depth = static_cast<uint8_t>(depth_luma + 8);
    // Only an interlaced source flag without the progressive one counts; the VUI may later set it
    // too.
    info.interlaced = ptl.interlaced && !ptl.progressive;
    info.codec = "HEVC/H.265";
    info.profile_level = HevcProfileLevelText(ptl.profile_idc, ptl.tier, ptl.level_idc, ptl.constraints);
    // The default aspect text, kept when no VUI aspect is read.
    info.aspect = AvcAspectText(0);
    info.profile_idc = ptl.profile_idc;
    info.tier = ptl.tier;
    info.level_idc = ptl.level_idc;

    // On to the VUI; a set that breaks off keeps what was read before it.
    const uint32_t poc_lsb_bits = b.Ue() + 4;
    // log2_max_pic_order_cnt_lsb_minus4 may not exceed 12; beyond it the result is still 0 since
    // the core fields are set.
    if (poc_lsb_bits > 16) return 0;
    const bool ordering_for_all = b.Flag();
    // Without ordering info for all sub-layers, only the highest one's three values are present.
    for (int i = ordering_for_all ? 0 : max_sub_layers_minus1; i <= max_sub_layers_minus1; ++i) {
        b.Ue();
        b.Ue();
        b.Ue();
    }
    // Two coding-block sizes, two transform sizes, two transform depths.
    for (int i = 0; i < 6; ++i) b.Ue();  // block sizes and transform depths
    // scaling_list_enabled_flag, then sps_scaling_list_data_present_flag, which is read only when
    // the first is set.
    if (b.Flag() && b.Flag()) SkipScalingListData(b);
    b.Skip(2);         // amp, sample_adaptive_offset
    if (b.Flag()) {    // pcm
        // PCM sample bit depths (4+4), two block sizes, then pcm_loop_filter_disabled_flag.
        b.Skip(8);
        b.Ue();
        b.Ue();
        b.Skip(1);
    }
    const uint32_t short_term_sets = b.Ue();
    if (b.Over() || short_term_sets > 64) return 0;
    // Holds the count of deltas of each set, sized for the 64-set limit checked above, so
    // prediction can look at the set before.
    uint32_t deltas[65] = {};
    for (uint32_t i = 0; i < short_term_sets; ++i)
        if (!SkipShortTermRefPicSet(b, i, deltas)) return 0;
    if (b.Flag()) {  // long_term_ref_pics_present_flag
        const uint32_t long_term = b.Ue();
        if (long_term > 32) return 0;
        // Each long-term picture is poc_lsb_bits of POC plus a one-bit used flag.
        b.Skip(uint64_t{long_term} * (poc_lsb_bits + 1));
    }
    b.Skip(2);  // temporal MVP, strong intra smoothing
    // vui_parameters_present_flag; without a VUI the frame rate stays 0 for callers to seek
    // elsewhere.
    if (b.Over() || !b.Flag()) return 0;
    ReadVui(b, max_sub_layers_minus1, info);
    return 0;
}

int ParseHevcVpsFrameRate(const uint8_t* data, size_t length, double& frame_rate) {
    if (data == nullptr || length < 3 || NalType(data) != kVpsNal) return 1;
    const std::vector<uint8_t> bytes = UnescapeNal(data, length);
    BitReader b(bytes.data(), bytes.size());
    // vps_video_parameter_set_id (4), two base-layer flags (2), vps_max_layers_minus1 (6).
    b.Skip(16 + 4 + 2 + 6);  // NAL header, id, base layer flags, vps_max_layers_minus1
    const int max_sub_layers_minus1 = static_cast<int>(b.U(3));
    // Temporal-id nesting flag and the 16 reserved bits.
    b.Skip(1 + 16);
    ReadProfileTierLevel(b, max_sub_layers_minus1);
    const bool ordering_for_all = b.Flag();
    for (int i = ordering_for_all ? 0 : max_sub_layers_minus1; i <= max_sub_layers_minus1; ++i) {
        b.Ue();
        b.Ue();
        b.Ue();
    }
    const uint32_t max_layer_id = b.U(6);
    const uint32_t layer_sets = b.Ue();  // vps_num_layer_sets_minus1
    if (b.Over() || layer_sets > 1023) return 1;
    // One layer_id_included_flag per layer id for every layer set after the first.
    b.Skip(uint64_t{layer_sets} * (max_layer_id + 1));
    // vps_timing_info_present_flag; without it there is no rate to give.
    if (!b.Flag()) return 1;
    const uint32_t units = b.U(32);
    const uint32_t scale = b.U(32);
    // A zero tick would divide by zero, so it counts as no rate.
    if (b.Over() || units == 0) return 1;
    frame_rate = static_cast<double>(scale) / units;
    return 0;
}

int ParseHevcConfig(const uint8_t* data, size_t length, HevcSpsInfo& info) {
    // The decoder configuration record's fixed part is 23 bytes; byte 22 is the array count, byte
    // 21 holds lengthSizeMinusOne.
    if (data == nullptr || length < 23) return 1;
    SeiFields sei;
    const uint8_t* vps = nullptr;
    size_t vps_length = 0;
    const uint8_t* sps = nullptr;
    size_t sps_length = 0;
    size_t at = 23;
    // Each array: a byte whose low six bits are the NAL type, a two-byte count, then units each
    // prefixed by a two-byte length.
    for (int array = 0; array < data[22] && at + 3 <= length; ++array) {
        const int type = data[at] & 0x3F;
        const uint32_t count = ReadU16BE(data + at + 1);
        at += 3;
        for (uint32_t k = 0; k < count && at + 2 <= length; ++k) {
            // A length past the end is clamped to the bytes left, so the last unit may be short.
            const size_t n = std::min<size_t>(ReadU16BE(data + at), length - at - 2);
            if (type == kVpsNal && vps == nullptr) {
                vps = data + at + 2;
                vps_length = n;
            }
            if (type == kSpsNal && sps == nullptr) {
                sps = data + at + 2;
                sps_length = n;
            }
            // The payload passed starts after the two-byte length and the two-byte NAL header.
            if ((type == kPrefixSeiNal || type == kSuffixSeiNal) && n > 2) ReadSeiNal(data + at + 4, n - 2, sei);
            at += 2 + n;
        }
    }
    // Only the first SPS in the record is parsed; a record without one fails.
    if (sps == nullptr || ParseHevcSps(sps, sps_length, info) != 0) return 1;
    // The VPS is consulted only when the SPS VUI gave no rate.
    if (info.frame_rate == 0 && vps != nullptr) ParseHevcVpsFrameRate(vps, vps_length, info.frame_rate);
    info.sei = sei;
    // NAL length prefix size: 1, 2 or 4 bytes in practice, from the two low bits plus one.
    info.nal_length_size = static_cast<uint8_t>((data[21] & 3) + 1);
    return 0;
}

int ParseHevcStream(const uint8_t* data, size_t length, HevcSpsInfo& info) {
    SeiFields sei;
    const uint8_t* vps = nullptr;
    size_t vps_length = 0;
    bool parsed = false, picture = false;
    // k is a start-code position with the NAL header three bytes on; at least two header bytes
    // must lie in the buffer.
    for (size_t k = FindStartCode(data, length, 0); k + 5 <= length; k = FindStartCode(data, length, k + 3)) {
        const uint8_t* nal = data + k + 3;
        const int type = NalType(nal);
        if (type == kVpsNal && vps == nullptr) {
            vps = nal;
            // The VPS is given the rest of the buffer as its length; its parser reads only up to
            // the timing fields.
            vps_length = length - k - 3;
        }
        // A first SPS that fails to parse lets a later one be tried.
        if (type == kSpsNal && !parsed) {
            HevcSpsInfo sps;
            if (ParseHevcSps(nal, length - k - 3, sps) == 0) {
                info = sps;
                parsed = true;
            }
        }
        // SEI of the first access unit, which follows the parameter sets.
        if ((type == kPrefixSeiNal || type == kSuffixSeiNal) && ActiveFields() != nullptr) {
            const size_t end = NalEnd(data, length, k + 3);
            // The payload skips the two-byte header and ends at the next start code.
            if (end > k + 5) ReadSeiNal(nal + 2, end - (k + 5), sei);
        }
        // Types below 32 are slice data; the first one after the SPS marks the first picture.
        if (parsed && type < 32) picture = true;  // the first picture's SEI came before it
        // Scanning ends once SPS and VPS are found and either SEI is not wanted or the first
        // picture's SEI has been passed.
        if (parsed && vps != nullptr && (ActiveFields() == nullptr || picture)) break;
    }
    // No parsable SPS in the whole buffer.
    if (!parsed) return 1;
    info.sei = sei;
    if (info.frame_rate == 0 && vps != nullptr) ParseHevcVpsFrameRate(vps, vps_length, info.frame_rate);
    return 0;
}

std::string HevcProfileLevelText(int profile_idc, int tier, int level_idc, uint32_t constraints) {
    std::string profile;
    switch (profile_idc) {
        case 1: profile = "Main"; break;
        case 2: profile = "Main 10"; break;
        case 3: profile = "Main Still Picture"; break;
        case 4: {
            // Range extensions: named by their bit depth and chroma limits.
            const bool max12 = constraints >> 8 & 1, max10 = constraints >> 7 & 1, max8 = constraints >> 6 & 1;
            const bool max422 = constraints >> 5 & 1, max420 = constraints >> 4 & 1, mono = constraints >> 3 & 1;
            const bool intra = constraints >> 2 & 1, one_picture = constraints >> 1 & 1;
            // The chroma limit picks the name: monochrome first, then 4:2:0, 4:2:2, else 4:4:4.
            profile = mono ? "Monochrome" : max420 ? "Main" : max422 ? "Main 4:2:2" : "Main 4:4:4";
            // The tightest depth flag gives the suffix; e.g. max_10bit and max_12bit set with
            // max_420 gives "Main 10".
            profile += max8 ? "" : max10 ? " 10" : max12 ? " 12" : " 16";
            if (one_picture) profile += " Still Picture";
            else if (intra) profile += " Intra";
            break;
        }
        case 5: profile = "High Throughput 4:4:4"; break;
        case 6: profile = "Multiview Main"; break;
        case 7: profile = "Scalable Main"; break;
        case 8: profile = "3D Main"; break;
        case 9: profile = "Screen Extended"; break;
        case 10: profile = "Scalable Range Extensions"; break;
        case 11: profile = "High Throughput Screen Extended"; break;
        default: profile = Sprintf("UnknownProfile(%d)", profile_idc); break;
    }
    // The level number is a thirtieth of level_idc: 93 is 3.1, 120 is 4.
    std::string level;
    // Level 0 or a value not a multiple of 3 is unknown; 93 gives "3.1", 120 gives "4", 0 gives
    // "UnknownLevel(0)".
    if (level_idc > 0 && level_idc % 30 == 0) level = Sprintf("%d", level_idc / 30);
    else if (level_idc > 0 && level_idc % 3 == 0) level = Sprintf("%d.%d", level_idc / 30, level_idc % 30 / 3);
    else level = Sprintf("UnknownLevel(%d)", level_idc);
    return Sprintf(tier ? "%s@%s@High" : "%s@%s", profile.c_str(), level.c_str());
}

const char* HevcChromaText(int chroma_format_idc) {
    static const char* const kTexts[4] = {"4:0:0", "4:2:0", "4:2:2", "4:4:4"};
    // Indices outside 0..3 give an empty text, which AppendText receives as is.
    return chroma_format_idc >= 0 && chroma_format_idc < 4 ? kTexts[chroma_format_idc] : "";
}

std::string HevcCodecDetail(const HevcSpsInfo& info, const std::string& aspect) {
    std::string text = Sprintf("%s %s", info.profile_level.c_str(), aspect.c_str());
    AppendText(text, HevcChromaText(info.chroma_format_idc), kJoinSpace);
    return text;
}

std::string HevcVideoText(const HevcSpsInfo& info) {
    // bit_rate is in bit/s, hence the division; the HRD rate of 640000 prints as 640.000kbps.
    std::string text = Sprintf("%dx%d %s %s %.3ffps %.3fkbps %uBit", info.width, info.height, info.aspect.c_str(),
                               info.profile_level.c_str(), info.frame_rate, info.bit_rate / 1000,
                               static_cast<unsigned>(info.bit_depth));
    AppendText(text, HevcChromaText(info.chroma_format_idc), kJoinSpace);
    AppendText(text, info.interlaced ? "interlace" : "Progressive", kJoinSpace);
    return text;
}

}  // namespace kvx

namespace kvx {

void HevcFields(const HevcSpsInfo& info, StreamFields& f) {
    // codec is set only by a successful ParseHevcSps, so an unparsed set leaves the fields
    // unchanged.
    if (info.codec.empty()) return;
    f.codec = "hevc";
    // "Main 10@4.1" or "Main@4@High": the profile, then the level.
    const size_t at = info.profile_level.find('@');
    // Without '@', substr to npos keeps the whole text as the profile.
    f.profile = info.profile_level.substr(0, at);
    if (at != std::string::npos) {
        const size_t tier = info.profile_level.find('@', at + 1);
        const std::string level = info.profile_level.substr(at + 1, tier == std::string::npos ? tier : tier - at - 1);
        if (!level.starts_with("Unknown")) f.level = level;
    }
    PictureFields(info.width, info.height, info.sar_width, info.sar_height, info.bit_depth, info.chroma_format_idc, f);
    f.interlaced = info.interlaced != 0;
    // The exact tick ratio is preferred; it is zero for field pictures or without VUI timing, and
    // then frame_rate, possibly from the VPS, is used.
    if (info.num_units_in_tick != 0 && PlausibleFrameRate(static_cast<double>(info.time_scale) / info.num_units_in_tick))
        SetFrameRate(f, info.time_scale, info.num_units_in_tick);
    else if (PlausibleFrameRate(info.frame_rate))
        SetFrameRate(f, info.frame_rate);
    f.colour = info.colour;
    // SetHdrFromColour works from f.colour, so it must follow the assignment above.
    SetHdrFromColour(f);
    ApplySei(info.sei, f);
}

}  // namespace kvx
