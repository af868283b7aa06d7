// SPDX-License-Identifier: MIT
#include "dts.h"

#include <cstring>

#include "bytes.h"
#include "mediafile.h"
#include "record.h"

namespace kvx {

// Four sync forms: 1 16-bit big-endian, 2 16-bit byte-swapped, 3 14-bit big-endian, 4 14-bit
// little-endian; the 14-bit forms need 6 readable bytes. These numbers index the word-form texts
// in DtsText.
int DtsSyncKind(const uint8_t* b) {
    if (b[0] == 0x7F && b[1] == 0xFE && b[2] == 0x80 && b[3] == 0x01) return 1;
    if (b[0] == 0xFE && b[1] == 0x7F && b[2] == 0x01 && b[3] == 0x80) return 2;
    if (b[0] == 0x1F && b[1] == 0xFF && b[2] == 0xE8 && b[3] == 0x00 && b[4] == 0x07 && b[5] >= 0xF0)
        return 3;
    if (b[0] == 0xFF && b[1] == 0x1F && b[2] == 0x00 && b[3] == 0xE8 && b[5] == 0x07 && b[4] >= 0xF0)
        return 4;
    return 0;
}

// Rewrites the first 16 bytes in place into form 1's layout; forms 0 and 1 are left as they are.
void DtsToBigEndian16(uint8_t* b, int form) {
    if (form == 2) {
        for (int i = 0; i < 16; i += 2) std::swap(b[i], b[i + 1]);
        return;
    }
    if (form != 3 && form != 4) return;
    uint16_t in[8], out[8];
    // Each input word carries 14 payload bits in its low bits.
    for (int k = 0; k < 8; ++k) in[k] = form == 3 ? ReadU16BE(b + 2 * k) : ReadU16LE(b + 2 * k);
    // Eight 14-bit payloads packed most significant first into seven words.
    for (int k = 0; k < 7; ++k) {
        // Word k takes word k's 14 bits shifted up by 2(k+1) plus the top 2(k+1) bits of word k+1.
        // At k = 6 the shift is 14, so only word 6's low 2 bits survive above all 14 of word 7:
        // 112 bits fill seven words.
        int shift = 2 * (k + 1);
        uint32_t next = in[k + 1] & 0x3FFF;
        out[k] = static_cast<uint16_t>(((in[k] & 0x3FFF) << shift) | (next >> (14 - shift)));
    }
    // The eighth word carries no converted bits and is copied as read.
    out[7] = in[7];
    for (int k = 0; k < 8; ++k) {
        b[2 * k] = static_cast<uint8_t>(out[k] >> 8);
        b[2 * k + 1] = static_cast<uint8_t>(out[k]);
    }
}

int ParseDtsHeader(const uint8_t* b, DtsHeader& h) {
    // Only form 1 is accepted, so other forms must pass through DtsToBigEndian16 first.
    if (b[0] != 0x7F || b[1] != 0xFE || b[2] != 0x80 || b[3] != 0x01) return 1;
    BitCursor bits(b, 15);
    bits.Skip(16);
    bits.Skip(16);
    bits.Skip(1);  // FTYPE
    bits.Skip(5);  // SHORT
    // The CRC flag decides whether 16 CRC bits are skipped further on.
    int cpf = static_cast<int>(bits.Read(1));
    bits.Skip(7);   // NBLKS
    bits.Skip(14);  // FSIZE
    static const char* const kModes[16] = {"A",
                                           "A+B(dual mono)",
                                           "L+R(stereo)",
                                           "(L+R)+(L-R)(sum-difference)",
                                           "LT+RT(left and right total)",
                                           "C+L+R",
                                           "L+R+S",
                                           "C+L+R+S",
                                           "L+R+SL+SR",
                                           "C+L+R+SL+SR",
                                           "CL+CR+L+R+SL+SR",
                                           "C+L+R+LR+RR+OV",
                                           "CF+CR+LF+RF+LR+RR",
                                           "CL+C+CR+L+R+SL+SR",
                                           "CL+CR+L+R+SL1+SL2+SR1+SR2",
                                           "CL+C+CR+L+R+SL+S+SR"};
    static constexpr int kChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
    // AMODE values 16-63 fall outside the table and give "User defined" with -1 channels.
    int amode = static_cast<int>(bits.Read(6));
    h.channel_text = amode < 16 ? kModes[amode] : "User defined";
    h.channels = amode < 16 ? kChannels[amode] : -1;
    static constexpr int kRates[16] = {-1, 8000, 16000, 32000, -1, -1, 11025, 22050,
                                       44100, -1, -1, 12000, 24000, 48000, -1, -1};
    // Invalid rate codes give -1.
    h.samplerate = kRates[bits.Read(4)];
    static constexpr int kBitrates[32] = {
        32000,   56000,   64000,   96000,   112000,  128000,  192000,  224000,
        256000,  320000,  384000,  448000,  512000,  576000,  640000,  768000,
        960000,  1024000, 1152000, 1280000, 1344000, 1408000, 1411200, 1472000,
        1536000, 1920000, 2048000, 3072000, 3840000, -1,      -1,      -1};
    h.bitrate = kBitrates[bits.Read(5)];
    bits.Skip(5);  // MIX, DYNF, TIMEF, AUXF, HDCD
    int ext_id = static_cast<int>(bits.Read(3));
    // The extension text is kept only when the extension flag is set and ext_id is 0, 2 or 3.
    if (bits.Read(1)) h.ext_text = ext_id == 0 ? "(XCh)" : ext_id == 2 ? "(X96k)" : ext_id == 3 ? "(XCh,X96k)" : "";
    bits.Skip(1);  // ASPF
    int lff = static_cast<int>(bits.Read(2));
    // LFF 1 or 2 marks an LFE channel; 0 and 3 add none.
    h.lfe_text = lff == 1 || lff == 2 ? ".1" : "";
    bits.Skip(1);  // HFLAG
    if (cpf) bits.Skip(16);
    bits.Skip(1 + 4 + 2);  // FILTS, VERNUM, CHIST
    static constexpr uint8_t kBits[8] = {16, 16, 20, 20, 255, 24, 24, 255};
    static const char* const kPcmr[8] = {"", "-ES", "", "-ES", "", "-ES", "", ""};
    int pcmr = static_cast<int>(bits.Read(3));
    // Values 4 and 7 give 255, which DtsFields does not report as a bit depth.
    h.bits = kBits[pcmr];
    h.pcmr_text = kPcmr[pcmr];
    return bits.failed() ? 1 : 0;
}

// Taken by value so "+LFE" can be added to the channel text without touching the caller's header;
// the LFE also shows in the count, e.g. "5.1Ch C+L+R+SL+SR+LFE".
std::string DtsText(DtsHeader h) {
    if (!h.lfe_text.empty()) h.channel_text += "+LFE";
    static const char* const kForms[5] = {"", "16BitBE", "16BitLE", "14BitBE", "14BitLE"};
    const char* form = h.word_form >= 0 && h.word_form <= 4 ? kForms[h.word_form] : "";
    return Sprintf("DTS(%s)%s%s %dHz %d%sCh %s %.3fkbps %dBit", form, h.pcmr_text.c_str(), h.ext_text.c_str(),
                   h.samplerate, h.channels, h.lfe_text.c_str(), h.channel_text.c_str(), h.bitrate / 1000.0,
                   h.bits);
}

// One byte: the top two bits give the depth, bit 4 selects 96 kHz, and the low three bits give
// channels minus one. For example, 0x01 gives 16 bits, 48000 Hz and 2 channels → 192000 bytes/s,
// printed as 1536.000kbps.
int ParseDvdLpcmHeader(uint8_t b, LpcmHeader& h) {
    static constexpr uint8_t kBits[4] = {16, 20, 24, 255};
    h.bits = kBits[b >> 6];
    h.samplerate = (b & 0x10) ? 96000 : 48000;
    h.channels = static_cast<uint8_t>((b & 7) + 1);
    h.byte_rate = h.bits / 8 * h.samplerate * h.channels;
    return 0;
}

std::string DvdLpcmText(const LpcmHeader& h) {
    return Sprintf("LPCM %dHz %dch %dBit %.3fkbps", h.samplerate, h.channels, h.bits, h.byte_rate * 8 / 1000.0);
}

int ParseBdLpcmHeader(const uint8_t* b, LpcmHeader& h) {
    struct Layout {
        const char* text;
        uint8_t channels;
    };
    // Indexed by the high nibble of byte 2; unknown layouts give 0 channels and so a byte rate of
    // 0.
    static const Layout kLayouts[16] = {
        {"Unknown(0)", 0},       {"C", 1},
        {"Unknown(0)", 0},       {"stereo(L+R)", 2},
        {"3/0(L+R+C)", 3},       {"2/1(L+R+S)", 4},
        {"3/1(L+R+C+S)", 4},     {"2/2(L+R+SL+SR)", 4},
        {"3/2(L+R+C+SL+SR)", 5}, {"3/2.1(L+R+C+SL+SR+LFE)", 6},
        {"3/4(L+R+C+SL+SR+BL+BR)", 7}, {"3/4.1(L+R+C+BL+BR+SL+SR+LFE)", 8},
        {"Unknown(0)", 0},       {"Unknown(0)", 0},
        {"Unknown(0)", 0},       {"Unknown(0)", 0}};
    const Layout& layout = kLayouts[b[2] >> 4];
    h.layout_text = layout.text;
    h.channels = layout.channels;
    int rate = b[2] & 0x0F;
    // Rate codes other than 1, 4 and 5 give 0.
    h.samplerate = rate == 1 ? 48000 : rate == 4 ? 96000 : rate == 5 ? 192000 : 0;
    static constexpr uint8_t kBits[4] = {0, 16, 20, 24};
    h.bits = kBits[b[3] >> 6];
    h.byte_rate = h.bits / 8 * h.samplerate * h.channels;
    return 0;
}

std::string BdLpcmText(const LpcmHeader& h) {
    return Sprintf("LPCM %dHz %s %dBit %.3fkbps", h.samplerate, h.layout_text.c_str(), h.bits,
                   h.byte_rate * 8 / 1000.0);
}

bool DecodeDtsFrame(const uint8_t* b, DtsHeader& h) {
    const int form = DtsSyncKind(b);
    if (form == 0) return false;
    // Works on a copy so the caller's bytes stay unconverted; 16 bytes must be readable at b.
    uint8_t frame[16];
    std::memcpy(frame, b, sizeof frame);
    DtsToBigEndian16(frame, form);
    if (ParseDtsHeader(frame, h) != 0) return false;
    h.word_form = form;
    return true;
}

int ParseDtsFile(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    // Fifteen bytes are read into a zeroed 16-byte buffer so the 16-byte conversion sees a defined
    // last byte.
    uint8_t b[16] = {};
    uint32_t got = ReadMediaFile(f, b, 15);
    CloseMediaFile(f);
    if (got == 0) return 1;
    DtsHeader h;
    // Only a sync at the very start of the file counts; form 0 leaves the bytes unchanged for
    // ParseDtsHeader to refuse.
    DtsToBigEndian16(b, DtsSyncKind(b));
    if (ParseDtsHeader(b, h) != 0) return 1;
    StreamFields fields;
    DtsFields(h, fields);
    AddAudioLine(fi, DtsText(h).c_str(), std::move(fields));
    // File bytes over bytes per second; for example, 1536000 bit/s gives 192000 bytes/s.
    if (h.bitrate > 0) fi->playtime = static_cast<double>(fi->filesize) / (h.bitrate / 8);
    return 0;
}

void DtsFields(const DtsHeader& h, StreamFields& f) {
    f.codec = "dts";
    // The profile "DTS" is set only when no extension was recognised.
    f.profile = h.ext_text.empty() ? "DTS" : "";
    if (h.samplerate > 0) f.sample_rate = h.samplerate;
    if (h.channels > 0) f.channels = h.channels + (h.lfe_text.empty() ? 0 : 1);
    if (h.bitrate > 0) f.bit_rate = h.bitrate;
    if (h.bits == 16 || h.bits == 20 || h.bits == 24) f.bit_depth = h.bits;
}

}  // namespace kvx
