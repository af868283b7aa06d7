// SPDX-License-Identifier: MIT
// MPEG-4 Visual video object layers built bit by bit: size, aspect, a fixed
// frame rate or none, the VBV bit rate, interlacing, sprites and bit depth,
// the profile of the sequence header, and the layers that give no size.
#include <gtest/gtest.h>

#include "mp4_avi_flv_asf/mpeg4_visual.h"
#include "record.h"
#include "test_support.h"

using kvx::Mpeg4Vol;
using kvxtest::BitWriter;
using Data = std::vector<uint8_t>;

namespace {

struct Layer {
    int profile = -1;        // a visual object sequence header first when >= 0
    int verid = 0;           // is_object_layer_identifier with this verid when > 0
    int aspect = 1, par_w = 0, par_h = 0;
    int64_t vbv_rate = -1;   // vbv_parameters with this bit_rate (in 400 bit/s) when >= 0
    int shape = 0;
    int resolution = 25, increment = 0;  // a fixed VOP rate when increment > 0
    int width = 176, height = 144, interlaced = 0;
    int sprite = 0, bits = 8;
};

Data Build(const Layer& l) {
    BitWriter w;
    if (l.profile >= 0) w.Put(0x000001B0, 32).Put(l.profile, 8);
    w.Put(0x000001B5, 32).Put(0x09, 8);  // a visual object, then the video object
    w.Put(0x00000100, 32);
    w.Put(0x00000120, 32).Put(0, 1).Put(1, 8);
    w.Put(l.verid > 0, 1);
    if (l.verid > 0) w.Put(l.verid, 4).Put(1, 3);
    w.Put(l.aspect, 4);
    if (l.aspect == 15) w.Put(l.par_w, 8).Put(l.par_h, 8);
    w.Put(1, 1).Put(1, 2).Put(1, 1);  // vol_control_parameters: 4:2:0, low delay
    w.Put(l.vbv_rate >= 0, 1);
    if (l.vbv_rate >= 0) {
        w.Put(static_cast<uint32_t>(l.vbv_rate >> 15), 15).Put(1, 1).Put(static_cast<uint32_t>(l.vbv_rate & 0x7FFF), 15);
        w.Put(1, 1).Put(0x1234, 15).Put(1, 1).Put(3, 3).Put(0x7FF, 11).Put(1, 1).Put(0x1234, 15).Put(1, 1);
    }
    w.Put(l.shape, 2).Put(1, 1).Put(l.resolution, 16).Put(1, 1);
    w.Put(l.increment > 0, 1);
    if (l.increment > 0) {
        int width = 1;
        while (width < 16 && (1 << width) < l.resolution) ++width;
        w.Put(l.increment, width);
    }
    if (l.shape == 0) w.Put(1, 1).Put(l.width, 13).Put(1, 1).Put(l.height, 13).Put(1, 1);
    w.Put(l.interlaced, 1).Put(1, 1);
    w.Put(l.sprite, l.verid > 1 ? 2 : 1);
    if (l.sprite == 1 || l.sprite == 2) {
        if (l.sprite == 1) w.Put(0x1FFFFFF, 28).Put(0x1FFFFFF, 28);
        w.Put(3, 6).Put(1, 2).Put(0, 1);
        if (l.sprite == 1) w.Put(0, 1);
    }
    w.Put(l.bits != 8, 1);
    if (l.bits != 8) w.Put(5, 4).Put(l.bits, 4);
    w.Put(0, 2).Put(0x1F, 5);  // quant_type, and more that is not read
    return w.Bytes(w.Bytes().size() + 4);
}

std::string Text(const Layer& l) {
    Mpeg4Vol v;
    const Data b = Build(l);
    if (kvx::ParseMpeg4Vol(b.data(), b.size(), v) != 0) return "refused";
    return kvx::Sprintf("%dx%d [%s] %s %.3ffps %.3fkbps %dBit%s", v.width, v.height, v.aspect.aspect_text.c_str(),
                        v.profile_level >= 0 ? kvx::Mpeg4ProfileLevelText(v.profile_level).c_str() : "-", v.frame_rate,
                        v.bit_rate / 1000, v.bit_depth, v.interlaced ? " interlaced" : "");
}

}  // namespace

TEST(Mpeg4Vol, Layers) {
    struct Case {
        Layer layer;
        const char* text;
    } cases[] = {
        // The native encoder's layer: no fixed rate, no profile header.
        {{}, "176x144 [1:1] - 0.000fps 0.000kbps 8Bit"},
        {{.profile = 3, .aspect = 15, .par_w = 1, .par_h = 1, .increment = 1},
         "176x144 [custom 1:1] Simple@L3 25.000fps 0.000kbps 8Bit"},
        {{.profile = 245, .aspect = 2, .vbv_rate = 20000, .resolution = 30000, .increment = 1001, .width = 720,
          .height = 480, .interlaced = 1},
         "720x480 [4:3 PAL] Adv Simple@L5 29.970fps 8000.000kbps 8Bit interlaced"},
        {{.verid = 2, .resolution = 2, .increment = 1, .sprite = 2, .bits = 10}, "176x144 [1:1] - 2.000fps 0.000kbps 10Bit"},
        {{.verid = 1, .sprite = 1, .bits = 12}, "176x144 [1:1] - 0.000fps 0.000kbps 12Bit"},
        {{.vbv_rate = (int64_t{1} << 30) - 1}, "176x144 [1:1] - 0.000fps 429496729.200kbps 8Bit"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.layer), c.text);
}

TEST(Mpeg4Vol, LayersWithoutASize) {
    EXPECT_EQ(Text({.shape = 1}), "refused");  // binary shape
    EXPECT_EQ(Text({.shape = 2}), "refused");
    const Data whole = Build({});
    Mpeg4Vol v;
    EXPECT_EQ(kvx::ParseMpeg4Vol(whole.data(), 12, v), 1);  // no VOL start code
    EXPECT_EQ(kvx::ParseMpeg4Vol(whole.data(), 20, v), 1);  // cut inside the size
    EXPECT_EQ(v.width, 0);
    const Data sequence_only = {0, 0, 1, 0xB0, 0x08, 0, 0, 1, 0xB5, 0x09};
    EXPECT_EQ(kvx::ParseMpeg4Vol(sequence_only.data(), sequence_only.size(), v), 1);
}
