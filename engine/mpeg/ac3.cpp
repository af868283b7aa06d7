// SPDX-License-Identifier: MIT
// AC-3 and E-AC-3 frame headers and their lines.
#include "ac3.h"

#include <algorithm>
#include <cstring>

#include "bitreader.h"
#include "bytes.h"
#include "mediafile.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

// Nominal bit rates in kbit/s, indexed by frmsizecod >> 1: each rate has two frame size codes, so
// codes 0-37 map onto these 19 entries (code 37 gives entry 18, 640).
constexpr int kAc3Rates[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                               192, 224, 256, 320, 384, 448, 512, 576, 640};
// Sample rates by fscod (3 is reserved, or in E-AC-3 a half rate's escape).
constexpr int kSampleRates[3] = {48000, 44100, 32000};

// The service and channel texts of bsmod and acmod.
void SetCodingMode(Ac3Header& h, int bsmod, int acmod) {
    // Indexed by bsmod 0-6. For bsmod 7 the service depends on acmod: 1 gives "VO", 2 and up
    // "karaoke", and 0 leaves service_text as it was.
    static const char* const kServices[7] = {"CM", "ME", "VI", "HI", "D", "C", "E"};
    if (bsmod < 7) h.service_text = kServices[bsmod];
    else if (acmod == 1) h.service_text = "VO";
    else if (acmod >= 2) h.service_text = "karaoke";
    // Indexed by acmod. A 3-bit read keeps it within 0-7.
    static const char* const kModes[8] = {"Ch(1+1) Ch1+Ch2", "Ch(1/0) C",         "Ch(2/0) L+R",
                                          "Ch(3/0) L+C+R",   "Ch(2/1) L+R+S",     "Ch(3/1) L+C+R+S",
                                          "Ch(2/2) L+R+SL+SR", "Ch(3/2) L+C+R+SL+SR"};
    // LFE is not counted here; it reaches the line through lfe_text and the fields through
    // Ac3HeaderFields.
    static constexpr int16_t kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
    h.channel_text = kModes[acmod];
    h.channels = kChannels[acmod];
}

// Callers open the bracket and write the channel count, so the line reads e.g. "[5" + ".1" +
// "Ch(3/2) L+C+R+SL+SR" + " CM" + "] 448kbps".
std::string Ac3LineTail(const Ac3Header& h) {
    return h.lfe_text + h.channel_text + " " + h.service_text + h.surround_text + h.surround_ex_text +
           Sprintf("] %dkbps", h.bitrate);
}

}  // namespace

int Ac3FrameBytes(int fscod, int frmsizecod) {
    if (fscod < 0 || fscod > 2 || frmsizecod < 0 || frmsizecod > 37) return 0;
    int kbps = kAc3Rates[frmsizecod >> 1];
    // 16-bit words per frame: 2 per kbit/s at 48 kHz, 3 at 32 kHz. At 44.1 kHz the quotient is
    // truncated and odd codes add one word. For example, 128 kbit/s gives 40960/147 = 278 words
    // (556 bytes) for code 8 and 279 (558 bytes) for code 9.
    int words = fscod == 0 ? kbps * 2 : fscod == 2 ? kbps * 3 : kbps * 320 / 147 + (frmsizecod & 1);
    return words * 2;
}

// The header is partly written even when it is refused; for example, fscod 3 leaves samplerate at
// -1.
int ParseAc3Header(const uint8_t* b, Ac3Header& h) {
    if (b[0] != 0x0B || b[1] != 0x77) return 1;
    BitCursor bits(b, 24);
    bits.Skip(16);  // sync word
    bits.Skip(16);  // crc1
    int fscod = static_cast<int>(bits.Read(2));
    // fscod 3 is reserved in AC-3.
    if (fscod == 3) {
        h.samplerate = -1;
        return 1;
    }
    h.samplerate = kSampleRates[fscod];
    int frmsizecod = static_cast<int>(bits.Read(6));
    // Codes 38-63 lie beyond the rate table.
    if (frmsizecod > 37) {
        h.bitrate = -1;
        return 1;
    }
    h.bitrate = kAc3Rates[frmsizecod >> 1];
    h.frame_size = Ac3FrameBytes(fscod, frmsizecod);
    int bsid = static_cast<int>(bits.Read(5));
    // Refuses bsid 9 and up; the file parser sends bsid above 10 to ParseEac3Header instead.
    if (bsid >= 9) return 1;
    int bsmod = static_cast<int>(bits.Read(3));
    int acmod = static_cast<int>(bits.Read(3));
    SetCodingMode(h, bsmod, acmod);
    // These fields are positional, so each conditional skip must match acmod: cmixlev only for 3,
    // 5 and 7, surmixlev for 4-7, dsurmod only for 2 (value 2 means Dolby Surround). A wrong skip
    // would misplace the lfeon bit.
    if ((acmod & 1) && acmod != 1) bits.Skip(2);  // cmixlev
    if (acmod & 4) bits.Skip(2);                  // surmixlev
    if (acmod == 2 && bits.Read(2) == 2) h.surround_text = " Dolby Surround";
    if (bits.Read(1)) h.lfe_text = ".1";
    // dialnorm, compr, langcod, audprodinfo (twice for 1+1), copyright, original.
    for (int set = 0; set < (acmod == 0 ? 2 : 1); ++set) {
        // Each pass covers dialnorm (5 bits), compr (8), langcod (8) and audprodinfo (7), each of
        // the last three behind a presence flag; acmod 0 (1+1) has a second set.
        bits.Skip(5);
        if (bits.Read(1)) bits.Skip(8);
        if (bits.Read(1)) bits.Skip(8);
        if (bits.Read(1)) bits.Skip(7);
    }
    bits.Skip(2);
    // bsid 6 alternate syntax: xbsi1e guards 14 bits of downmix data, and xbsi2e guards dsurexmod,
    // whose value 2 means Surround EX.
    if (bsid == 6) {
        if (bits.Read(1)) bits.Skip(14);  // dmixmod and the four mix levels
        if (bits.Read(1) && bits.Read(2) == 2) h.surround_ex_text = " Dolby Surround EX";
    }
    // Reads past the cursor's 24 bytes make the header refused.
    return bits.failed() ? 1 : 0;
}

// frmsiz is the low 3 bits of byte 2 with byte 3; for example, 0x2FF gives 767 → 1536 bytes.
int Eac3FrameBytes(const uint8_t* b) { return ((b[2] & 7) << 8 | b[3]) * 2 + 2; }

int Eac3FrameSamples(const uint8_t* b) {
    static constexpr int kBlocks[4] = {1, 2, 3, 6};
    // Half-rate frames (top bits 3) carry no numblkscod and always hold 6 blocks. For example,
    // b[4] = 0x30 gives 6 blocks → 1536 samples.
    return 256 * ((b[4] >> 6) == 3 ? 6 : kBlocks[b[4] >> 4 & 3]);
}

int ParseEac3Header(const uint8_t* b, size_t n, Ac3Header& h) {
    if (n < 6 || b[0] != 0x0B || b[1] != 0x77) return 1;
    // Reads beyond min(n, 64) bytes set Over() rather than touching memory.
    BitReader bits(b, std::min<size_t>(n, 64));
    bits.Skip(16);
    const uint32_t strmtyp = bits.U(2);
    bits.Skip(3);  // substreamid
    const uint32_t frmsiz = bits.U(11);
    const uint32_t fscod = bits.U(2);
    // Half-rate streams carry no numblkscod and always use 6 blocks.
    uint32_t numblkscod = 3;
    if (fscod == 3) {
        static constexpr int kHalfRates[3] = {24000, 22050, 16000};
        const uint32_t fscod2 = bits.U(2);
        // A reserved half-rate code refuses the frame.
        if (fscod2 == 3) {
            h.samplerate = -1;
            return 1;
        }
        h.samplerate = kHalfRates[fscod2];
    } else {
        h.samplerate = kSampleRates[fscod];
        numblkscod = bits.U(2);
    }
    static constexpr int kBlocks[4] = {1, 2, 3, 6};
    const int blocks = kBlocks[numblkscod];  // audio blocks of 256 samples per frame
    const int acmod = static_cast<int>(bits.U(3));
    const bool lfeon = bits.Flag();
    const uint32_t bsid = bits.U(5);
    // Dependent substreams (strmtyp 1) only add channels to an independent one.
    if (bsid < 11 || bsid > 16 || strmtyp == 1 || strmtyp == 3) return 1;
    // frmsiz counts 16-bit words minus one.
    h.frame_size = static_cast<int32_t>((frmsiz + 1) * 2);
    // Bits per frame times frames per second, rounded to kbit/s. For example, 1536 bytes at 48000
    // Hz with 6 blocks give 589,824,000 / 1536 = 384000 → 384.
    h.bitrate = static_cast<int32_t>((uint64_t{static_cast<uint32_t>(h.frame_size)} * 8 * h.samplerate /
                                          (256u * blocks) + 500) / 1000);
    // bsmod 0 gives "CM" until infomdate supplies the real bsmod.
    SetCodingMode(h, 0, acmod);
    if (lfeon) h.lfe_text = ".1";

    // On to infomdate and its bsmod.
    for (int set = 0; set < (acmod == 0 ? 2 : 1); ++set) {
        bits.Skip(5);                      // dialnorm
        if (bits.Flag()) bits.Skip(8);     // compr
    }
    // mixmdate data precedes infomdate, so every one of these skips must follow the syntax
    // exactly, or the bsmod below is read from the wrong bits.
    if (bits.Flag()) {  // mixmdate
        if (acmod > 2) bits.Skip(2);                    // dmixmod
        if ((acmod & 1) && acmod > 2) bits.Skip(6);     // centre mix levels
        if (acmod & 4) bits.Skip(6);                    // surround mix levels
        if (lfeon && bits.Flag()) bits.Skip(5);         // lfemixlevcod
        if (strmtyp == 0) {
            if (bits.Flag()) bits.Skip(6);              // pgmscl
            if (acmod == 0 && bits.Flag()) bits.Skip(6);
            if (bits.Flag()) bits.Skip(6);              // extpgmscl
            switch (bits.U(2)) {                        // mixdef
                case 1: bits.Skip(5); break;
                case 2: bits.Skip(12); break;
                // mixdeflen (5 bits) counts bytes of mixdata beyond two.
                case 3: bits.Skip(8 * (uint64_t{bits.U(5)} + 2)); break;
                default: break;
            }
            if (acmod < 2) {
                if (bits.Flag()) bits.Skip(14);         // panmean, paninfo
                if (acmod == 0 && bits.Flag()) bits.Skip(14);
            }
            if (bits.Flag()) {                          // frmmixcfginfoe
                // One block has a single 5-bit field; otherwise each block has its own flag.
                if (numblkscod == 0) {
                    bits.Skip(5);
                } else {
                    for (int blk = 0; blk < blocks; ++blk)
                        if (bits.Flag()) bits.Skip(5);
                }
            }
        }
    }
    if (bits.Flag()) {  // infomdate
        const int bsmod = static_cast<int>(bits.U(3));
        // A bsmod read past the end is ignored, so "CM" stays.
        if (!bits.Over()) SetCodingMode(h, bsmod, acmod);
        bits.Skip(2);                                   // copyrightb, origbs
        if (acmod == 2) bits.Skip(4);                   // dsurmod, dheadphonmod
        if (acmod >= 6) bits.Skip(2);                   // dsurexmod
        if (bits.Flag()) bits.Skip(8);                  // mixlevel, roomtyp, adconvtyp
        if (acmod == 0 && bits.Flag()) bits.Skip(8);    // the same for the second channel
        if (fscod < 3) bits.Skip(1);                    // sourcefscod
    }
    if (strmtyp == 0 && numblkscod != 3) bits.Skip(1);  // convsync
    // strmtyp 2 carries blkid, present whenever there are 6 blocks and otherwise flagged, followed
    // by frmsizecod.
    if (strmtyp == 2 && (numblkscod == 3 || bits.Flag())) bits.Skip(6);  // blkid, frmsizecod
    // Additional bit stream information: its first bit marks joint object coding.
    bool joc = false;
    if (bits.Flag()) {  // addbsie
        bits.Skip(6);   // addbsil
        // The first bit of addbsi marks joint object coding.
        joc = bits.Flag();
    }
    // joc stays unset when the header ran past its readable bytes.
    if (!bits.Over()) h.joc = joc;
    // Running past the end after bsid still returns 0; only the leading fields can refuse the
    // frame.
    return 0;
}

std::string Eac3Text(const Ac3Header& h) {
    return Sprintf("DD+ %dHz [%d", h.samplerate, h.channels) + Ac3LineTail(h);
}

std::string Eac3JocText(const Ac3Header& h) {
    return Sprintf("DD+ Atmos(JOC) %dHz [%d", h.samplerate, h.channels) + Ac3LineTail(h);
}

// 2+5+3+3+1+5 = 19 bits, so three bytes are required.
int ParseDac3(const uint8_t* d, size_t n, Ac3Header& h) {
    if (n < 3) return 1;
    BitReader bits(d, n);
    const uint32_t fscod = bits.U(2);
    const uint32_t bsid = bits.U(5);
    const int bsmod = static_cast<int>(bits.U(3));
    const int acmod = static_cast<int>(bits.U(3));
    const bool lfeon = bits.Flag();
    const uint32_t rate_code = bits.U(5);
    // bsid above 10 belongs to dec3; rate_code indexes kAc3Rates.
    if (fscod == 3 || bsid > 10 || rate_code > 18) return 1;
    h.samplerate = kSampleRates[fscod];
    h.bitrate = kAc3Rates[rate_code];
    SetCodingMode(h, bsmod, acmod);
    if (lfeon) h.lfe_text = ".1";
    return 0;
}

int ParseDec3(const uint8_t* d, size_t n, Ac3Header& h, bool& joc) {
    joc = false;
    if (n < 5) return 1;
    BitReader bits(d, n);
    // data_rate is in kbit/s; the count of independent substreams is coded minus one.
    const uint32_t data_rate = bits.U(13);
    const uint32_t substreams = bits.U(3) + 1;
    size_t used = 2;
    for (uint32_t i = 0; i < substreams; ++i) {
        // Running out before the first substream refuses the box; later ones merely end the walk.
        if (used + 3 > n) return i == 0 ? 1 : 0;
        const uint32_t fscod = bits.U(2);
        const uint32_t bsid = bits.U(5);
        bits.Skip(2);  // reserved, asvc
        const int bsmod = static_cast<int>(bits.U(3));
        const int acmod = static_cast<int>(bits.U(3));
        const bool lfeon = bits.Flag();
        bits.Skip(3);
        const uint32_t dependents = bits.U(4);
        // Each entry is 23 bits plus either 9 bits of chan_loc or 1 reserved bit: 4 or 3 bytes, as
        // used counts.
        bits.Skip(dependents > 0 ? 9 : 1);  // chan_loc, or reserved
        used += dependents > 0 ? 4 : 3;
        // Only the first independent substream fills the header.
        if (i != 0) continue;
        if (fscod == 3 || bsid < 11 || bsid > 16) return 1;
        h.samplerate = kSampleRates[fscod];
        h.bitrate = static_cast<int32_t>(data_rate);
        SetCodingMode(h, bsmod, acmod);
        if (lfeon) h.lfe_text = ".1";
    }
    // The extension that later writers add: 7 reserved bits and the flag.
    if (used < n) joc = (d[used] & 1) != 0;
    return 0;
}

std::string Ac3Text(const Ac3Header& h) {
    return Sprintf("AC3 %dHz [%d", h.samplerate, h.channels) + Ac3LineTail(h);
}

std::string TrueHdText(const Ac3Header& h) {
    return Sprintf("Dolby TrueHD %dHz [%d", h.samplerate, h.channels) + Ac3LineTail(h);
}

// The codec string is stored as passed; the header file documents "ac3", "eac3" and "truehd".
void Ac3HeaderFields(const Ac3Header& h, const char* codec, StreamFields& f) {
    f.codec = codec;
    if (h.samplerate > 0) f.sample_rate = h.samplerate;
    const bool lfe = !h.lfe_text.empty();
    if (h.channels > 0) f.channels = h.channels + (lfe ? 1 : 0);
    static const char* const kLayouts[8] = {"1+1", "mono", "stereo", "3.0", "2.1", "3.1", "quad", "5.0"};
    // acmod back from the channel text's opening ("Ch(3/2) ...").
    static const char* const kModes[8] = {"Ch(1+1)", "Ch(1/0)", "Ch(2/0)", "Ch(3/0)",
                                          "Ch(2/1)", "Ch(3/1)", "Ch(2/2)", "Ch(3/2)"};
    // Ac3Header keeps no acmod, so it is recovered from the prefix SetCodingMode wrote.
    for (int acmod = 0; acmod < 8; ++acmod)
        if (h.channel_text.starts_with(kModes[acmod])) {
            std::string layout = kLayouts[acmod];
            // With LFE, acmod 7 becomes "5.1(side)", acmod 2 "2.1", and any other layout gains
            // "+LFE" (e.g. "3.0+LFE").
            if (lfe) layout = acmod == 7 ? "5.1(side)" : acmod == 2 ? "2.1" : layout + "+LFE";
            f.channel_layout = layout;
        }
    // kbit/s to bit/s.
    if (h.bitrate > 0) f.bit_rate = h.bitrate * 1000.0;
    // Only true is written; false or unset leaves the field untouched.
    if (h.joc.value_or(false)) f.joc = true;  // as the dec3 box: stated where present
}

}  // namespace kvx
