// SPDX-License-Identifier: MIT
#include "media_builders.h"

#include "test_support.h"

namespace kvxtest {

// The 10-byte header counts toward `total`, so `total` must be at least 10. The remaining size is
// split into four 7-bit groups, most significant first, and the high bit of each byte stays clear.
// For example, total 1034 gives body 1024, written as 0, 0, 8, 0, followed by 1024 zero bytes.
std::vector<uint8_t> Id3v2Tag(uint32_t total) {
    uint32_t body = total - 10;
    return Bytes().Text("ID3").Raw({3, 0, 0, int(body >> 21 & 0x7F), int(body >> 14 & 0x7F), int(body >> 7 & 0x7F),
                                    int(body & 0x7F)}).Zeros(body).data;
}

// "TAG" plus 125 filler bytes gives the fixed 128-byte tag.
std::vector<uint8_t> Id3v1Tag() { return Bytes().Text("TAG").Fill(125, 'x').data; }
// The 8-byte preamble plus 24 zero bytes gives a 32-byte footer whose numeric fields are all zero.
std::vector<uint8_t> ApeFooter() { return Bytes().Text("APETAGEX").Zeros(24).data; }

// Each frame is the same 4-byte header followed by 413 zero bytes, 417 bytes per frame. A count of
// zero or less returns an empty vector.
std::vector<uint8_t> Mp3Frames(int count) {
    Bytes b;
    for (int i = 0; i < count; ++i) b.Raw({0xFF, 0xFB, 0x90, 0x64}).Zeros(413);
    return b.data;
}

// The sync word is followed by a zeroed 16-bit CRC, then the syncinfo and BSI fields in stream
// order. Any field after the last Put reads as zero from the padding to 24 bytes.
std::vector<uint8_t> Ac3Frame(const Ac3Fields& a) {
    BitWriter w;
    w.Put(0x0B77, 16).Put(0, 16).Put(a.fscod, 2).Put(a.frmsizecod, 6).Put(a.bsid, 5).Put(a.bsmod, 3).Put(a.acmod, 3);
    // The centre mix level is present only with three front channels, that is odd acmod other than
    // 1 (mono).
    if ((a.acmod & 1) && a.acmod != 1) w.Put(1, 2);
    // The surround mix level is present whenever acmod has a surround channel (bit 2 set).
    if (a.acmod & 4) w.Put(1, 2);
    // dsurmod exists only in 2/0 mode.
    if (a.acmod == 2) w.Put(a.dsurmod, 2);
    w.Put(a.lfe, 1);
    // This writes dialnorm 27 with compre, langcode and audprodie cleared. Dual mono (acmod 0)
    // repeats the set for the second channel.
    for (int set = 0; set < (a.acmod == 0 ? 2 : 1); ++set) w.Put(27, 5).Put(0, 1).Put(0, 1).Put(0, 1);
    w.Put(0, 2);
    // bsid 6 uses the alternate syntax: the first extra-info flag is cleared, and the second is
    // set only when dsurexmod is 0-3, with that value right after it.
    if (a.bsid == 6) {
        w.Put(0, 1);
        if (a.dsurexmod >= 0) w.Put(1, 1).Put(a.dsurexmod, 2);
        else w.Put(0, 1);
    }
    return w.Bytes(24);
}

std::vector<uint8_t> Eac3Frame(const Eac3Fields& e) {
    BitWriter w;
    // The stream type is followed by substream id 0, the 11-bit frame size and fscod.
    w.Put(0x0B77, 16).Put(e.strmtyp, 2).Put(0, 3).Put(e.frmsiz, 11).Put(e.fscod, 2);
    // With fscod 3, these two bits carry fscod2 and the frame always has six blocks. Otherwise
    // they hold numblkscod.
    w.Put(e.fscod == 3 ? e.fscod2 : e.numblkscod, 2);
    w.Put(e.acmod, 3).Put(e.lfe, 1).Put(e.bsid, 5);
    // Dual mono repeats dialnorm and compr for the second channel.
    for (int set = 0; set < (e.acmod == 0 ? 2 : 1); ++set) w.Put(27, 5).Put(1, 1).Put(0xA5, 8);  // dialnorm, compr
    w.Put(e.mixing, 1);
    if (e.mixing) {
        // dmixmod is written only with more than two channels.
        if (e.acmod > 2) w.Put(1, 2);
        // Two 3-bit centre levels, all ones, are written only when there are three front channels.
        if ((e.acmod & 1) && e.acmod > 2) w.Put(0x3F, 6);
        // Two 3-bit surround levels, all ones, are written when a surround channel exists.
        if (e.acmod & 4) w.Put(0x3F, 6);
        // The LFE mix level is flagged present, with code 10.
        if (e.lfe) w.Put(1, 1).Put(10, 5);
        w.Put(1, 1).Put(33, 6);                          // pgmscl
        // Dual mono carries a second program scale.
        if (e.acmod == 0) w.Put(1, 1).Put(33, 6);
        w.Put(0, 1);                                     // no extpgmscl
        w.Put(3, 2).Put(1, 5).Put(0xABCDEF, 24);          // mixdef 3: 3 bytes of mixing data
        // Mono and dual mono carry pan information (flag plus 14 bits). Dual mono adds a cleared
        // second-pan flag.
        if (e.acmod < 2) {
            w.Put(1, 1).Put(0x3FFF, 14);
            if (e.acmod == 0) w.Put(0, 1);
        }
        w.Put(1, 1);                                     // frmmixcfginfoe
        static constexpr int kBlocks[4] = {1, 2, 3, 6};
        // numblkscod 0-3 maps to 1, 2, 3 or 6 blocks. A single block takes one 5-bit config, while
        // more blocks each get a presence flag plus 5 bits.
        const int blocks = e.fscod == 3 ? 6 : kBlocks[e.numblkscod];
        if (blocks == 1) w.Put(7, 5);
        else
            for (int b = 0; b < blocks; ++b) w.Put(1, 1).Put(7, 5);
    }
    // The informational metadata flag is set only when bsmod is 0-7.
    w.Put(e.bsmod >= 0, 1);
    if (e.bsmod >= 0) {
        w.Put(e.bsmod, 3).Put(0, 2);                  // copyrightb, origbs
        if (e.acmod == 2) w.Put(0, 4);                // dsurmod, dheadphonmod
        // acmod 6 and 7 have two surround channels, so dsurexmod follows.
        if (e.acmod >= 6) w.Put(0, 2);                // dsurexmod
        w.Put(0, 1);                                  // audprodie
        // Dual mono has a second audprodie flag.
        if (e.acmod == 0) w.Put(0, 1);
        if (e.fscod < 3) w.Put(0, 1);                 // sourcefscod
    }
    // convsync is written only for independent streams with fewer than six blocks and fscod below
    // 3.
    if (e.strmtyp == 0 && e.numblkscod != 3 && e.fscod != 3) w.Put(1, 1);  // convsync
    if (e.strmtyp == 2 && e.numblkscod != 3) w.Put(0, 1);                  // blkid
    w.Put(e.joc >= 0, 1);                             // addbsie
    // The 6-bit length 1 declares two bytes: the JOC flag, an 8-bit value (16 with JOC, else 0)
    // and 7 zero bits, 16 bits in all.
    if (e.joc >= 0) w.Put(1, 6).Put(e.joc, 1).Put(e.joc > 0 ? 16 : 0, 8).Put(0, 7);  // two bytes
    return w.Bytes(40);
}

std::vector<uint8_t> DtsCore(const DtsFields& d) {
    BitWriter w;
    // This writes the sync word, a normal frame, deficit sample count 31, the CRC flag from `cpf`,
    // the 7-bit block count and the 14-bit frame size.
    w.Put(0x7FFE8001, 32).Put(1, 1).Put(31, 5).Put(d.cpf, 1).Put(15, 7).Put(2012, 14);
    // The five zero bits are the mix, dynamic range, time stamp, auxiliary and HDCD flags. The set
    // bit before `lff` is ASPF.
    w.Put(d.amode, 6).Put(d.sfreq, 4).Put(d.rate, 5).Put(0, 5).Put(d.ext_id, 3).Put(d.ext, 1).Put(1, 1).Put(d.lff, 2);
    w.Put(0, 1);
    // The 16-bit header CRC is present only when `cpf` is set, which shifts every later field by
    // 16 bits.
    if (d.cpf) w.Put(0xABCD, 16);
    w.Put(0, 1).Put(7, 4).Put(0, 2).Put(d.pcmr, 3);
    return w.Bytes(32);
}

// The 33-bit SCR base is split 3/15/15 with a marker bit after each part. For example, scr 90000
// gives 0, then 2, then 24464.
std::vector<uint8_t> PackHeader(uint64_t scr) {
    BitWriter w;
    w.Put(0x000001BA, 32).Put(1, 2).Put(scr >> 30 & 7, 3).Put(1, 1).Put(scr >> 15 & 0x7FFF, 15).Put(1, 1);
    // The SCR extension is zero and is followed by the 22-bit mux rate. A stuffing length of 0
    // ends the header with no stuffing bytes.
    w.Put(scr & 0x7FFF, 15).Put(1, 1).Put(0, 9).Put(1, 1).Put(25200, 22).Put(3, 2).Put(0x1F, 5).Put(0, 3);
    return w.Bytes();
}

// The optional header starts with the '10' marker. Flags 0x80 with header length 5 announce a PTS
// only, and flags 0 with length 0 announce no fields.
std::vector<uint8_t> Pes(uint8_t stream_id, const std::vector<uint8_t>& payload, int64_t pts) {
    Bytes header;
    header.Raw({0x80, pts >= 0 ? 0x80 : 0x00, pts >= 0 ? 5 : 0});
    if (pts >= 0) {
        uint64_t p = static_cast<uint64_t>(pts);
        // The PTS takes 5 bytes: prefix '0010', then the 33 bits split 3/15/15 with marker bits.
        header.Append(BitWriter().Put(2, 4).Put(p >> 30 & 7, 3).Put(1, 1).Put(p >> 15 & 0x7FFF, 15).Put(1, 1)
                          .Put(p & 0x7FFF, 15).Put(1, 1).Bytes());
    }
    header.Append(payload);
    // The 16-bit length counts every byte after it (header plus payload), so that total must stay
    // below 65536.
    return Bytes().Raw({0, 0, 1, stream_id}).U16BE(static_cast<uint32_t>(header.size())).Append(header.data).data;
}

const std::vector<uint8_t>& HevcSps() {
    // This is built once on first call and returned by reference, so every caller shares the same
    // bytes.
    static const std::vector<uint8_t> sps = {
        0x42, 0x01, 0x01, 0x01, 0x60, 0x00, 0x00, 0x03, 0x00, 0x90, 0x00, 0x00, 0x03, 0x00,
        0x00, 0x03, 0x00, 0x3c, 0xa0, 0x16, 0x20, 0x24, 0x59, 0x65, 0x65, 0x4a, 0x4c, 0x2f,
        0x01, 0x68, 0x08, 0x00, 0x00, 0x03, 0x00, 0x08, 0x00, 0x00, 0x03, 0x00, 0xc8, 0x40};
    return sps;
}

const std::vector<uint8_t>& HevcFieldSps() {
    static const std::vector<uint8_t> sps = {
        0x42, 0x01, 0x01, 0x01, 0x60, 0x00, 0x00, 0x03, 0x00, 0x40, 0x00, 0x00, 0x03, 0x00,
        0x00, 0x03, 0x00, 0x3c, 0xa0, 0x16, 0x20, 0x51, 0xf2, 0xe5, 0x95, 0x95, 0x29, 0x30,
        0xbc, 0x05, 0xa1, 0xa0, 0x00, 0x00, 0x03, 0x00, 0x20, 0x00, 0x00, 0x03, 0x00, 0x64, 0x41};
    return sps;
}

// These 22 fixed bytes form the record header ahead of numOfArrays.
std::vector<uint8_t> HevcConfigRecord(const std::vector<uint8_t>& sps) {
    Bytes b;
    b.Raw({1, 1, 0x60, 0, 0, 0, 0x90, 0, 0, 0, 0, 0, 0x3C, 0xF0, 0, 0xFC, 0xFD, 0xF8, 0xF8, 0, 0, 0x0F});
    // numOfArrays 0 ends the record here.
    if (sps.empty()) return b.Raw({0}).data;
    // One array is written with completeness set and NAL type 33 (SPS), one NAL unit and its
    // 16-bit length, then the SPS bytes.
    return b.Raw({1, 0xA1, 0, 1}).U16BE(static_cast<uint32_t>(sps.size())).Append(sps).data;
}

}  // namespace kvxtest
