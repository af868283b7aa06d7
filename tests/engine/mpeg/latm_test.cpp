// SPDX-License-Identifier: MIT
// AAC in LATM: LOAS frames built bit by bit, the StreamMuxConfig in both
// versions, SBR and PS signalling through the AAC configuration decoder,
// frames that reuse the last configuration, and what cannot be read.
#include "mpeg/latm.h"

#include <gtest/gtest.h>

#include "test_support.h"

using kvxtest::BitWriter;
using Data = std::vector<uint8_t>;

namespace {

// An AudioSpecificConfig written into `w`: object type, rate index and
// channels, with the SBR and PS sync extensions when asked.
// Object type 5 or 29 is the explicit hierarchical form: the output rate
// index and the core's object type (LC) follow the channels.
void Asc(BitWriter& w, int object, int index, int channels, int sbr = -1, int ps = -1) {
    w.Put(object, 5).Put(index, 4).Put(channels, 4);
    if (object == 5 || object == 29) w.Put(index - 3, 4).Put(2, 5);
    w.Put(0, 3);
    if (sbr >= 0) w.Put(0x2B7, 11).Put(5, 5).Put(sbr, 1).Put(index - 3, 4);
    if (ps >= 0) w.Put(0x548, 11).Put(ps, 1);
}

// One LOAS frame of `size` bytes in all: the sync layer, then an
// AudioMuxElement whose StreamMuxConfig (version 0 or 1) carries the
// configuration, or that reuses the last one when `config` is not given.
struct Frame {
    int version = 0;
    int object = 2, index = 3, channels = 2, sbr = -1, ps = -1;
    bool config = true;
    size_t size = 171;
};

Data Loas(const Frame& f) {
    BitWriter w;
    w.Put(0x2B7, 11).Put(static_cast<uint32_t>(f.size - 3), 13);
    w.Put(f.config ? 0 : 1, 1);  // useSameStreamMux
    if (f.config) {
        w.Put(f.version, 1);
        if (f.version == 1) w.Put(0, 1).Put(0, 2).Put(0xFF, 8);  // audioMuxVersionA, taraBufferFullness
        w.Put(1, 1).Put(0, 6).Put(0, 4).Put(0, 3);
        BitWriter asc;
        Asc(asc, f.object, f.index, f.channels, f.sbr, f.ps);
        const int asc_bits = 16 + (f.object == 5 || f.object == 29 ? 9 : 0) + (f.sbr >= 0 ? 20 : 0) + (f.ps >= 0 ? 12 : 0);
        if (f.version == 1) w.Put(0, 2).Put(static_cast<uint32_t>(asc_bits + 4), 8);  // ascLen, with 4 fill bits
        Asc(w, f.object, f.index, f.channels, f.sbr, f.ps);
        if (f.version == 1) w.Put(0, 4);
        w.Put(0, 3).Put(0xFF, 8);  // frameLengthType 0, latmBufferFullness
        w.Put(0, 1).Put(0, 1);     // no other data, no CRC
    }
    return w.Bytes(f.size);
}

std::string Line(const Data& bytes, int* result = nullptr) {
    kvx::LatmConfig c;
    const int r = kvx::FindLatmConfig(bytes.data(), bytes.size(), c);
    if (result) *result = r;
    return r == 0 ? kvx::LatmText(c) : "none";
}

Data Join(std::initializer_list<Data> parts) {
    Data out;
    for (const Data& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(Latm, ConfigurationsAndLines) {
    struct Case {
        Frame frame;
        const char* line;
    } cases[] = {
        {{}, "[LATM AAC LC] 48000Hz stereo(L,R) 64.125kbps 171Byte"},
        {{.version = 1}, "[LATM AAC LC] 48000Hz stereo(L,R) 64.125kbps 171Byte"},
        {{.index = 4, .channels = 6, .size = 600}, "[LATM AAC LC] 44100Hz 5.1ch(C,L,R,BL,BR,LFE) 206.719kbps 600Byte"},
        // Signalled SBR: the core rate doubled; the frame's rate at the core rate.
        {{.index = 6, .sbr = 1, .size = 100}, "[LATM AAC HE+SBR] 48000Hz stereo(L,R) 18.750kbps 100Byte"},
        {{.version = 1, .index = 6, .channels = 1, .sbr = 1, .ps = 1, .size = 100},
         "[LATM AAC HE+SBR+PS] 48000Hz stereo(L,R) 18.750kbps 100Byte"},
        // Explicit hierarchical SBR (and PS): the rate the stream plays at.
        {{.object = 5, .index = 7, .size = 100}, "[LATM AAC HE+SBR] 44100Hz stereo(L,R) 17.227kbps 100Byte"},
        {{.version = 1, .object = 5, .index = 7, .size = 100},
         "[LATM AAC HE+SBR] 44100Hz stereo(L,R) 17.227kbps 100Byte"},
        {{.object = 29, .index = 6, .channels = 1, .size = 100},
         "[LATM AAC HE+SBR+PS] 48000Hz stereo(L,R) 18.750kbps 100Byte"},
        {{.object = 1, .channels = 1}, "[LATM Main] 48000Hz mono(C) 64.125kbps 171Byte"},
    };
    for (const Case& c : cases) EXPECT_EQ(Line(Loas(c.frame)), c.line);
}

// Frames that reuse the configuration are passed by their length to the
// first one that carries it; bytes before the first sync are skipped.
TEST(Latm, FirstFrameWithAConfiguration) {
    const Data stream = Join({Data{0x00, 0x11}, Loas({.config = false, .size = 50}), Loas({.config = false, .size = 60}),
                              Loas({.size = 90})});
    EXPECT_EQ(Line(stream), "[LATM AAC LC] 48000Hz stereo(L,R) 33.750kbps 90Byte");

    int r = 0;
    const struct {
        Data bytes;
        const char* why;
    } refused[] = {
        {Join({Loas({.config = false, .size = 50}), Loas({.config = false, .size = 50})}), "no configuration"},
        {Data(300, 0x00), "no sync"},
        {Join({Loas({.config = false, .size = 50}), Data(20, 0x00), Loas({})}), "the frames lose their sync"},
        {Loas({.index = 13}), "a rate index without a rate"},
        {Loas({.object = 0}), "object type 0"},
        {Data{0x56, 0xE0}, "cut in the sync layer"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Line(c.bytes, &r), "none") << c.why;
        EXPECT_EQ(r, 1) << c.why;
    }
    // audioMuxVersionA 1 is a later syntax.
    BitWriter w;
    w.Put(0x2B7, 11).Put(20, 13).Put(0, 1).Put(1, 1).Put(1, 1);
    EXPECT_EQ(Line(w.Bytes(23)), "none");
}

// A frame that announces more bytes than there are is read as far as it goes.
TEST(Latm, FrameCutShort) {
    Data frame = Loas({.size = 2000});
    frame.resize(12);
    EXPECT_EQ(Line(frame), "[LATM AAC LC] 48000Hz stereo(L,R) 750.000kbps 2000Byte");
}
