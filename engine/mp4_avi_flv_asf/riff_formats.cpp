// BITMAPINFOHEADER and WAVEFORMATEX fields and their codec names.
#include "riff_formats.h"

#include <cstring>

#include "bytes.h"
#include "codec.h"
#include "record.h"

namespace kvx {

std::string FourccText(const uint8_t* p) {
    return TextToNul(p, 4);
}

BitmapInfoHeader ReadBitmapInfoHeader(const uint8_t* d) {
    BitmapInfoHeader h;
    h.bit_count = ReadU16LE(d + 14);
    h.compression = FourccText(d + 16);
    return h;
}

WaveFormatEx ReadWaveFormatEx(const uint8_t* d) {
    WaveFormatEx w;
    w.format_tag = ReadU16LE(d);
    w.channels = ReadU16LE(d + 2);
    w.samplerate = ReadU32LE(d + 4);
    w.avg_bytes = ReadU32LE(d + 8);
    w.bits = ReadU16LE(d + 14);
    return w;
}

std::string AudioFormatTagName(uint16_t format_tag) { return CodecName("[AVI-Audio]", Sprintf("%04X", format_tag)); }

}  // namespace kvx
