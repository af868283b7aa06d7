// SPDX-License-Identifier: MIT
// AVC sequence parameter sets: unescaping, exp-Golomb reading, the SPS with
// its VUI and HRD parts, and the profile, level and aspect texts.
#include "avc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bitreader.h"
#include "buffer.h"
#include "cp932.h"
#include "frame_rate.h"
#include "makeformat.h"
#include "record.h"

namespace kvx {
namespace {

// The part of an HRD that is kept: the schedule count, the bit rate scale and the first schedule's
// rate and CBR flag. The CPB sizes and delays are read and dropped.
struct HrdParams {
    uint8_t cpb_cnt_minus1 = 0;
    uint8_t bit_rate_scale = 0;
    uint32_t bit_rate_value_minus1 = 0;  // schedule 0
    uint8_t cbr_flag = 0;                // schedule 0
};

// The VUI fields the SPS report uses. ParseVui clears a present flag when its group was cut off,
// so a group read only in part is never reported.
struct VuiParams {
    uint8_t aspect_ratio_info_present_flag = 0;
    uint8_t aspect_ratio_idc = 0;
    uint16_t sar_width = 0, sar_height = 0;
    uint8_t timing_info_present_flag = 0;
    uint32_t num_units_in_tick = 0, time_scale = 0;
    uint8_t fixed_frame_rate_flag = 0;
    uint8_t nal_hrd_parameters_present_flag = 0;
    HrdParams nal;
    uint8_t vcl_hrd_parameters_present_flag = 0;
    HrdParams vcl;
    ColourFields colour;
};

// Profiles whose SPS carries chroma_format_idc, the bit depths, the transform bypass flag and the
// scaling matrices. For any other profile these are absent and ParseAvcSps keeps its 4:2:0, 8-bit
// defaults.
bool HasHighProfileFields(uint32_t profile_idc) {
    switch (profile_idc) {
        case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 144:
            return true;
        default:
            return false;
    }
}

// Consumes one scaling list; its values are not kept.
void SkipScalingList(BitReader& b, int size) {
    // Both start at 8. Once `next` reaches 0, no more deltas are read, and the rest of the list
    // would repeat `last`.
    int64_t last = 8, next = 8;
    for (int j = 0; j < size && !b.Over(); ++j) {
        // The delta is signed, so the sum can go below zero. The second `% 256` brings a negative
        // remainder back into 0..255. For example, last 8 with delta -300 gives (-36 % 256 + 256)
        // % 256 = 220.
        if (next != 0) next = ((last + b.Se() + 256) % 256 + 256) % 256;
        if (next != 0) last = next;
    }
}

// True when the parameters ended inside the input.
bool ParseHrd(BitReader& b, HrdParams& hrd, SpsParseState& state) {
    // The value read is cpb_cnt_minus1, so `count` + 1 schedules follow.
    uint32_t count = b.Ue();
    if (count >= 32) {  // more schedules than the standard allows
        // Falling back to 1 means two schedules are read. The note state set on the next line then
        // flags the figure in SpsNotesText.
        count = 1;
        state.cpb_overflow = 1;
    }
    hrd.cpb_cnt_minus1 = static_cast<uint8_t>(count);
    hrd.bit_rate_scale = static_cast<uint8_t>(b.U(4));
    b.U(4);  // cpb_size_scale
    // A cut before the schedules returns false at once, and nothing about the schedules is stored.
    if (b.Over()) return false;
    for (uint32_t i = 0; i <= count; ++i) {
        uint32_t rate = b.Ue();
        b.Ue();  // cpb_size_value_minus1
        uint8_t cbr = static_cast<uint8_t>(b.U(1));
        if (b.Over()) return false;
        if (i == 0) {
            hrd.bit_rate_value_minus1 = rate;
            hrd.cbr_flag = cbr;
        }
    }
    // If these 20 bits run past the end, the function returns false, even though the first
    // schedule was already stored.
    b.U(20);  // four 5-bit delay and length fields
    return !b.Over();
}

// Reads the VUI into `vui`; a group cut off by the end of the input is
// dropped and ends the VUI.
void ParseVui(BitReader& b, VuiParams& vui, SpsParseState& state) {
    // Marks the parse as cut short at the current bit position. It is checked after each VUI
    // group.
    auto cut = [&]() {
        if (!b.Over()) return false;
        state.overbuf = 1;
        state.lastpos = static_cast<uint32_t>(b.pos());
        return true;
    };
    vui.aspect_ratio_info_present_flag = static_cast<uint8_t>(b.U(1));
    if (vui.aspect_ratio_info_present_flag != 0) {
        vui.aspect_ratio_idc = static_cast<uint8_t>(b.U(8));
        if (vui.aspect_ratio_idc == 255) {
            vui.sar_width = static_cast<uint16_t>(b.U(16));
            vui.sar_height = static_cast<uint16_t>(b.U(16));
        }
    }
    // A cut aspect group clears its flag, so ParseAvcSps falls back to "Unspecified" rather than
    // using partial SAR figures.
    if (cut()) {
        vui.aspect_ratio_info_present_flag = 0;
        return;
    }
    // overscan_appropriate_flag follows only when overscan_info_present_flag is set.
    if (b.U(1) != 0) b.U(1);  // overscan
    if (cut()) return;
    if (b.U(1) != 0) {  // video signal type
        // video_format, three bits, which is not kept.
        b.U(3);
        const bool full_range = b.U(1) != 0;
        ColourFields c;
        c.full_range = full_range;
        if (b.U(1) != 0) {  // colour description
            c.primaries = static_cast<int>(b.U(8));
            c.transfer = static_cast<int>(b.U(8));
            c.matrix = static_cast<int>(b.U(8));
        }
        // The colour fields are stored only when every bit they need was inside the input.
        // Otherwise `vui.colour` keeps its defaults.
        if (!b.Over()) vui.colour = c;
    }
    if (cut()) return;
    if (b.U(1) != 0) {  // chroma location
        b.Ue();
        b.Ue();
    }
    if (cut()) return;
    vui.timing_info_present_flag = static_cast<uint8_t>(b.U(1));
    if (vui.timing_info_present_flag != 0) {
        vui.num_units_in_tick = b.U(32);
        vui.time_scale = b.U(32);
        vui.fixed_frame_rate_flag = static_cast<uint8_t>(b.U(1));
    }
    if (cut()) {
        // Partial timing is dropped, so no frame rate comes from ticks that were read in part.
        vui.timing_info_present_flag = 0;
        return;
    }
    vui.nal_hrd_parameters_present_flag = static_cast<uint8_t>(b.U(1));
    if (vui.nal_hrd_parameters_present_flag != 0) {
        state.before_nal = static_cast<uint32_t>(b.pos());
        // A NAL HRD that fails clears its flag, so ParseAvcSps reports no bit rate from it.
        if (!ParseHrd(b, vui.nal, state)) vui.nal_hrd_parameters_present_flag = 0;
    }
    if (cut()) return;
    vui.vcl_hrd_parameters_present_flag = static_cast<uint8_t>(b.U(1));
    if (vui.vcl_hrd_parameters_present_flag != 0) {
        state.before_vcl = static_cast<uint32_t>(b.pos());
        // The VCL HRD result is not kept as a flag. Any overrun it causes is caught by the cut()
        // that follows.
        ParseHrd(b, vui.vcl, state);
    }
    if (cut()) return;
    // low_delay_hrd_flag exists only when at least one HRD was present.
    if (vui.nal_hrd_parameters_present_flag != 0 || vui.vcl_hrd_parameters_present_flag != 0) b.U(1);
    b.U(1);  // pic_struct_present_flag
    if (cut()) return;
    if (b.U(1) != 0) {  // bitstream restriction
        b.U(1);
        // The bit read above is motion_vectors_over_pic_boundaries_flag. The six values are the
        // remaining bitstream restriction fields, which are not kept.
        for (int i = 0; i < 6; ++i) b.Ue();
    }
    cut();
}

}  // namespace

void ParseAvcSps(const uint8_t* data, size_t length, AvcSpsInfo& info, SpsParseState& state) {
    if (data == nullptr || length == 0) return;
    // The clamp keeps `length * 8` from overflowing when it is stored as the 32-bit spslength.
    length = std::min<size_t>(length, UINT32_MAX / 8);  // the bit count fits in 32 bits

    // The SPS without its emulation prevention bytes, read up to the input's
    // length: the notes count the input's bits.
    const std::vector<uint8_t> bytes = UnescapeNal(data, length);
    // spslength counts the escaped input. An overrun note can therefore show a lastpos well below
    // spslength when emulation prevention bytes were removed.
    state.spslength = static_cast<uint32_t>(length * 8);
    BitReader b(bytes.data(), bytes.size(), state.spslength);
    // Same rule as ParseVui's cut. Each early return below leaves `info` untouched, so
    // `info.codec` stays empty.
    auto cut = [&]() {
        if (!b.Over()) return false;
        state.overbuf = 1;
        state.lastpos = static_cast<uint32_t>(std::min<uint64_t>(b.pos(), UINT32_MAX));
        return true;
    };

    b.U(8);  // NAL header
    const uint8_t profile_idc = static_cast<uint8_t>(b.U(8));
    // The constraint_set flags byte. AvcFields later tests 0x40 (set1) and 0x10 (set3) in it.
    const uint8_t constraint_flags = static_cast<uint8_t>(b.U(8));
    const uint8_t level_idc = static_cast<uint8_t>(b.U(8));
    b.Ue();  // seq_parameter_set_id
    if (cut()) return;
    uint8_t bit_depth_luma_minus8 = 0;
    uint32_t chroma_format_idc = 1;  // 4:2:0 unless the profile states another
    bool separate_colour_planes = false;
    if (HasHighProfileFields(profile_idc)) {
        chroma_format_idc = b.Ue();
        if (cut()) return;
        // separate_colour_plane_flag is present only for 4:4:4.
        if (chroma_format_idc == 3) separate_colour_planes = b.U(1) != 0;
        bit_depth_luma_minus8 = static_cast<uint8_t>(b.Ue());
        if (cut()) return;
        b.Ue();  // bit_depth_chroma_minus8
        if (cut()) return;
        b.U(1);  // qpprime_y_zero_transform_bypass_flag
        if (b.U(1) != 0) {  // seq_scaling_matrix_present_flag
            // Scaling lists: 4:4:4 has 12 and other formats have 8. The first six are 4x4 lists of
            // 16 entries and the rest are 8x8 lists of 64.
            const int lists = chroma_format_idc == 3 ? 12 : 8;
            for (int i = 0; i < lists; ++i)
                if (b.U(1) != 0) SkipScalingList(b, i < 6 ? 16 : 64);
        }
    }
    b.Ue();  // log2_max_frame_num_minus4
    if (cut()) return;
    const uint32_t pic_order_cnt_type = b.Ue();
    if (cut()) return;
    // Type 2 carries no further fields here.
    if (pic_order_cnt_type == 0) {
        b.Ue();  // log2_max_pic_order_cnt_lsb_minus4
        if (cut()) return;
    } else if (pic_order_cnt_type == 1) {
        b.U(1);
        b.Se();
        b.Se();
        const uint32_t cycle = b.Ue();
        if (cut()) return;
        // The loop also stops at an overrun, so a huge cycle count read from garbage does not keep
        // reading past the input.
        for (uint32_t i = 0; i < cycle && !b.Over(); ++i) b.Se();
    }
    b.Ue();  // max_num_ref_frames
    if (cut()) return;
    b.U(1);  // gaps_in_frame_num_value_allowed_flag
    const uint16_t width_mbs_minus1 = static_cast<uint16_t>(b.Ue());
    if (cut()) return;
    const uint16_t height_map_units_minus1 = static_cast<uint16_t>(b.Ue());
    if (cut()) return;
    // frame_mbs_only_flag 0 means each map unit is a field pair, which doubles the height below.
    const uint8_t frame_mbs_only = static_cast<uint8_t>(b.U(1));
    if (frame_mbs_only == 0) b.U(1);  // mb_adaptive_frame_field_flag
    b.U(1);                          // direct_8x8_inference_flag
    // Offsets stay 0 when frame_cropping_flag is clear.
    uint8_t crop[4] = {};            // left, right, top, bottom
    if (b.U(1) != 0) {
        for (uint8_t& c : crop) {
            c = static_cast<uint8_t>(b.Ue());
            if (cut()) return;
        }
    }
    VuiParams vui;
    const bool has_vui = b.U(1) != 0;
    if (has_vui) {
        state.before_vui = static_cast<uint32_t>(b.pos());
        ParseVui(b, vui, state);
    }
    // Records where the parse stopped, whether or not the VUI was cut.
    state.lastpos = static_cast<uint32_t>(std::min<uint64_t>(b.pos(), UINT32_MAX));

    // Crop offsets count chroma samples: luma pixels per chroma sample of the
    // format across and down (one for monochrome and separate colour planes),
    // and twice that down for field coding.
    int sub_width = 1, sub_height = 1;
    if (!separate_colour_planes && chroma_format_idc == 1) sub_width = sub_height = 2;
    if (!separate_colour_planes && chroma_format_idc == 2) sub_width = 2;
    // Example for a progressive 4:2:0 stream: width_mbs_minus1 119 gives 1920.
    // height_map_units_minus1 67 gives 1088, and a bottom crop of 4 gives 1088 - 2*4 = 1080. The
    // same picture interlaced: 33 map units plus one gives 16*34*2 = 1088, and crop_unit_y 4 with
    // a bottom crop of 2 gives 1080.
    const int crop_unit_y = sub_height * (2 - frame_mbs_only);
    // A crop larger than the picture leaves nothing, not a negative size.
    info.width = std::max(0, 16 * (width_mbs_minus1 + 1) - sub_width * (crop[0] + crop[1]));
    info.height =
        std::max(0, 16 * (height_map_units_minus1 + 1) * (2 - frame_mbs_only) - crop_unit_y * (crop[2] + crop[3]));
    // The luma depth stands for the picture. bit_depth_chroma_minus8 was skipped.
    info.bit_depth = static_cast<uint8_t>(bit_depth_luma_minus8 + 8);
    info.codec = "AVC/H.264";
    info.profile_level = AvcProfileLevelText(profile_idc, level_idc);
    if (!has_vui || vui.aspect_ratio_info_present_flag == 0) info.aspect = AvcAspectText(0);
    else if (vui.aspect_ratio_idc == 255) info.aspect = Sprintf("%d:%d", vui.sar_width, vui.sar_height);
    else info.aspect = AvcAspectText(vui.aspect_ratio_idc);
    if (has_vui && vui.timing_info_present_flag != 0) {
        // Without ticks there is no rate.
        info.frame_rate = vui.num_units_in_tick != 0
                              ? static_cast<double>(vui.time_scale) / vui.num_units_in_tick * 0.5
                              : 0;
        info.fixed_frame_rate = vui.fixed_frame_rate_flag;
    }
    if (has_vui && vui.nal_hrd_parameters_present_flag != 0) {
        // The bit rate is (value+1) * 2^(6+scale). For example, scale 0 and value 9999 give 10000
        // * 64 = 640000 bit/s.
        info.bit_rate = std::ldexp(1.0, vui.nal.bit_rate_scale + 6) * (vui.nal.bit_rate_value_minus1 + 1.0);
        info.cbr = vui.nal.cbr_flag;
    }
    info.frame_mbs_only = frame_mbs_only;
    info.profile_idc = profile_idc;
    info.level_idc = level_idc;
    info.constraint_flags = constraint_flags;
    info.chroma_format_idc = static_cast<uint8_t>(std::min<uint32_t>(chroma_format_idc, 255));
    if (has_vui && vui.aspect_ratio_info_present_flag != 0) {
        SampleAspectOfIdc(vui.aspect_ratio_idc, vui.sar_width, vui.sar_height, info.sar_width, info.sar_height);
    }
    if (has_vui && vui.timing_info_present_flag != 0) {
        info.num_units_in_tick = vui.num_units_in_tick;
        info.time_scale = vui.time_scale;
    }
    // Without a VUI, or without a video signal type, this copies the default ColourFields.
    info.colour = vui.colour;
}

void AvcFields(const AvcSpsInfo& info, StreamFields& f) {
    // `codec` is set only by a ParseAvcSps that got past the picture size. Any other SPS leaves
    // the fields untouched.
    if (info.codec.empty()) return;
    f.codec = "h264";
    const size_t at = info.profile_level.find('@');
    switch (info.profile_idc) {
        // constraint_set1 marks Constrained Baseline, and constraint_set3 (0x10) marks the Intra
        // variants below. Profiles not listed leave `f.profile` as it was.
        case 66: f.profile = (info.constraint_flags & 0x40) != 0 ? "Constrained Baseline" : "Baseline"; break;
        case 77: f.profile = "Main"; break;
        case 88: f.profile = "Extended"; break;
        case 100: f.profile = "High"; break;
        case 110: f.profile = (info.constraint_flags & 0x10) != 0 ? "High 10 Intra" : "High 10"; break;
        case 122: f.profile = (info.constraint_flags & 0x10) != 0 ? "High 4:2:2 Intra" : "High 4:2:2"; break;
        case 244: f.profile = (info.constraint_flags & 0x10) != 0 ? "High 4:4:4 Intra" : "High 4:4:4 Predictive"; break;
        case 44: f.profile = "CAVLC 4:4:4"; break;
        default: break;
    }
    // Levels AvcProfileLevelText could not name start with "UnknownLevel", and these leave
    // `f.level` unset.
    if (at != std::string::npos && info.profile_level.compare(at + 1, 7, "Unknown") != 0)
        f.level = info.profile_level.substr(at + 1);
    PictureFields(info.width, info.height, info.sar_width, info.sar_height, info.bit_depth, info.chroma_format_idc, f);
    f.interlaced = info.frame_mbs_only == 0;
    // Only a fixed frame rate is reported. The doubled tick count is widened to 64 bits before the
    // multiplication, so it cannot overflow.
    if (info.fixed_frame_rate != 0 && info.num_units_in_tick != 0 &&
        PlausibleFrameRate(info.time_scale / 2.0 / info.num_units_in_tick))
        SetFrameRate(f, info.time_scale, 2 * uint64_t{info.num_units_in_tick});
    f.colour = info.colour;
    SetHdrFromColour(f);
}

std::string AvcProfileLevelText(int profile_idc, int level_idc) {
    std::string profile;
    switch (profile_idc) {
        case 66: profile = "Baseline"; break;
        case 77: profile = "Main"; break;
        case 88: profile = "Extended"; break;
        case 100: profile = "High"; break;
        case 110: profile = "High 10"; break;
        case 122: profile = "High 4:2:2"; break;
        case 244: profile = "High 4:4:4"; break;
        default: profile = Sprintf("UnknownProfile(%d)", profile_idc); break;
    }
    std::string level;
    switch (level_idc) {
        case 10: case 20: case 30: case 40: case 50: case 60:
            level = Sprintf("%d", level_idc / 10);
            break;
        case 11: case 12: case 13: case 21: case 22: case 31: case 32: case 41: case 42: case 51: case 52:
        case 61: case 62:
            level = Sprintf("%d.%d", level_idc / 10, level_idc % 10);
            break;
        default:
            level = Sprintf("UnknownLevel(%d)", level_idc);
            break;
    }
    return Sprintf("%s@%s", profile.c_str(), level.c_str());
}

// Codes 1 to 16 index the table, and 255 takes the stated pair. The outputs are left as they were
// for 0 and for every other code.
void SampleAspectOfIdc(int idc, uint32_t sar_width, uint32_t sar_height, uint16_t& width, uint16_t& height) {
    static const uint8_t kSar[17][2] = {{0, 0},   {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},
                                        {24, 11}, {20, 11}, {32, 11}, {80, 33}, {18, 11}, {15, 11},
                                        {64, 33}, {160, 99}, {4, 3},  {3, 2},   {2, 1}};
    if (idc == 255) {
        width = static_cast<uint16_t>(sar_width);
        height = static_cast<uint16_t>(sar_height);
    } else if (idc > 0 && idc < 17) {
        width = kSar[idc][0];
        height = kSar[idc][1];
    }
}

void PictureFields(int width, int height, uint16_t sar_width, uint16_t sar_height, int bit_depth, int chroma_format_idc,
                   StreamFields& f) {
    // A size is set only when both sides are positive. A display aspect also needs both SAR terms
    // to be nonzero.
    if (width > 0 && height > 0) {
        f.width = width;
        f.height = height;
        if (sar_width != 0 && sar_height != 0) SetDisplayAspect(f, width, height, sar_width, sar_height);
    }
    f.bit_depth = bit_depth;
    f.chroma = ChromaText(chroma_format_idc);
}

std::string AvcAspectText(int aspect_ratio_idc) {
    static const char* const kAspects[14] = {"Unspecified", "1:1",   "12:11", "10:11", "16:11", "40:33", "24:11",
                                             "20:11",       "32:11", "80:33", "18:11", "15:11", "64:33", "160:99"};
    // Only codes 0 to 13 have a text here. Codes 14 and up, including 255, give "Unknown(n)", so
    // ParseAvcSps formats 255 itself.
    if (aspect_ratio_idc >= 0 && aspect_ratio_idc < 14) return kAspects[aspect_ratio_idc];
    return Sprintf("Unknown(%d)", aspect_ratio_idc);
}

std::string SpsNotesText(const SpsParseState& state) {
    std::string notes;
    if (state.cpb_overflow != 0) AppendText(notes, SJIS("SPS解析でcpb_cnt_minus1に異常あり"), kJoinComma);
    // For example, "SPS 120/160" means the parse stopped at bit 120 of a 160-bit input.
    if (state.overbuf != 0) AppendText(notes, Sprintf("SPS %u/%u", state.lastpos, state.spslength), kJoinComma);
    return notes;
}

}  // namespace kvx
