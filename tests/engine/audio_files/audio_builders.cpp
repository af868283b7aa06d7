// SPDX-License-Identifier: MIT
// Byte builders for the lossless and one-bit audio file tests.
#include "audio_builders.h"

#include <algorithm>

#include "media_builders.h"
#include "test_support.h"

namespace kvxtest {
namespace {

// 64-bit values are written as two 32-bit halves, the high half first for big-endian and the low
// half first for little-endian. U24LE writes the three low bytes, lowest first: 0x123456 gives 56
// 34 12.
Bytes& U64BE(Bytes& b, uint64_t v) { return b.U32BE(static_cast<uint32_t>(v >> 32)).U32BE(static_cast<uint32_t>(v)); }
Bytes& U64LE(Bytes& b, uint64_t v) { return b.U32LE(static_cast<uint32_t>(v)).U32LE(static_cast<uint32_t>(v >> 32)); }
Bytes& U24LE(Bytes& b, uint32_t v) { return b.Raw({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF)}); }

// A DSDIFF chunk: identifier, 64-bit size, data.
ByteVector Chunk(const char* id, const ByteVector& data) {
    // The size counts the data only, and no pad byte is added after odd data.
    Bytes b;
    b.Text(id);
    return U64BE(b, data.size()).Append(data).data;
}

// Overwrites in place without the terminator; the caller keeps at plus the text's length within
// bytes.
void Replace(ByteVector& bytes, size_t at, const char* text) {
    for (size_t i = 0; text[i] != 0; ++i) bytes[at + i] = static_cast<uint8_t>(text[i]);
}

void PutU32LE(ByteVector& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Always 44 bytes. The RIFF size 36 + data_size is the file size less 8, and the byte rate is rate
// × block: 44100 × 4 = 176400.
ByteVector WaveHeader(int format_tag, int channels, uint32_t rate, int block, int bits, uint32_t data_size) {
    return Bytes()
        .Text("RIFF").U32LE(36 + data_size).Text("WAVE")
        .Text("fmt ").U32LE(16).U16LE(format_tag).U16LE(channels).U32LE(rate).U32LE(rate * block).U16LE(block).U16LE(bits)
        .Text("data").U32LE(data_size)
        .data;
}

// Per APEv2: 2000 is the version, and 32 the tag size, which counts the footer but not the header,
// so with no items it is just the footer's 32 bytes. The two records differ only in their flags,
// which mark the first as the header.
ByteVector EmptyApeTag() {
    Bytes b;
    b.Text("APETAGEX").U32LE(2000).U32LE(32).U32LE(0).U32LE(0xA0000000).Zeros(8);
    b.Text("APETAGEX").U32LE(2000).U32LE(32).U32LE(0).U32LE(0x80000000).Zeros(8);
    return b.data;
}

// The chunk count is the number of ids when f.channels is negative, otherwise f.channels even if
// it disagrees with the ids. The CMPR name has 14 characters ("not compressed"); its count byte
// plus 14 makes 15, and the zero byte makes it 16.
ByteVector Dsdiff(const DsdiffFields& f) {
    Bytes channels;
    channels.U16BE(f.channels < 0 ? static_cast<uint32_t>(f.ids.size()) : static_cast<uint32_t>(f.channels));
    for (const std::string& id : f.ids) channels.Text(id);
    Bytes prop;
    prop.Text("SND ").Append(Chunk("FS  ", Bytes().U32BE(f.rate).data)).Append(Chunk("CHNL", channels.data));
    prop.Append(Chunk("CMPR", Bytes().Text("DSD ").Raw({14}).Text("not compressed").Zeros(1).data));
    Bytes form;
    form.Text("DSD ").Append(Chunk("FVER", {1, 5, 0, 0})).Append(Chunk("PROP", prop.data));
    if (f.dst_frames != 0) {
        Bytes frte;
        frte.U32BE(f.dst_frames).U16BE(75);
        form.Append(Chunk("DST ", Bytes().Append(Chunk("FRTE", frte.data)).Append(Chunk("DSTF", ByteVector(f.sound, 0x69))).data));
    } else {
        form.Append(Chunk("DSD ", ByteVector(f.sound, 0x69)));
    }
    if (f.trailing != 0) form.Append(Chunk("ID3 ", ByteVector(f.trailing, 0x20)));
    Bytes file;
    file.Text("FRM8");
    // The FRM8 size covers form, including its leading "DSD " type.
    return U64BE(file, form.size()).Append(form.data).data;
}

// The chunks are the 28-byte DSD chunk, the 52-byte fmt chunk and the 12-byte data chunk header,
// then the sound and the tag. With the defaults, data = 8192 × 2 = 16384 and total = 92 + 16384 =
// 16476.
ByteVector Dsf(const DsfFields& f) {
    const uint64_t data = f.sound * f.channels;
    const ByteVector tag = f.metadata ? Id3v2Tag(f.tag_size) : ByteVector{};
    const uint64_t total = 28 + 52 + 12 + data + tag.size();
    Bytes b;
    b.Text("DSD ");
    // The nested calls run innermost first, writing 28, then total, then the metadata offset (the
    // tag's start, or 0 without one).
    U64LE(U64LE(U64LE(b, 28), total), f.metadata ? total - tag.size() : 0);
    U64LE(b.Text("fmt "), 52).U32LE(1).U32LE(0).U32LE(f.channel_type).U32LE(f.channels).U32LE(f.rate).U32LE(f.bits);
    // By default the samples are sound × 8, one per bit: 65536.
    U64LE(b, f.samples != 0 ? f.samples : f.sound * 8).U32LE(4096).U32LE(0);
    U64LE(b.Text("data"), 12 + data).Fill(data, 0x69).Append(tag);
    return b.data;
}

// The file size is split into decimal parts: low = total % 100000000, high = total / 100000000; by
// default 10240 and 0. The fields before the padding take 52 bytes, so the header is 2048 bytes.
ByteVector Wsd(const WsdFields& f) {
    const uint64_t total = 2048 + uint64_t{f.sound};
    Bytes b;
    b.Text("1bit").Zeros(4).Raw({f.version}).Zeros(3);
    b.U32BE(static_cast<uint32_t>(total % 100000000)).U32BE(static_cast<uint32_t>(total / 100000000)).Zeros(16);
    b.U32BE(f.rate).Zeros(4).Raw({f.channels}).Zeros(3).U32BE(f.mask).Zeros(2048 - 52);
    return b.Fill(f.sound, 0x69).data;
}

// Samples = (frames − 1) × blocks_per_frame + final_blocks; the defaults give 2 × 73728 + 1000 =
// 148456 and a wave data size of 148456 × 2 × 2 = 593824. With riff false the wave header is
// dropped, and its length is recorded as 0.
ByteVector Monkey(const MonkeyFields& f) {
    const uint64_t samples = f.frames != 0 ? uint64_t{f.frames - 1} * f.blocks_per_frame + f.final_blocks : 0;
    ByteVector wave = WaveHeader(1, f.channels, f.rate, f.channels * f.bits / 8, f.bits,
                                 static_cast<uint32_t>(samples * f.channels * (f.bits / 8)));
    if (f.riff_size != 0) PutU32LE(wave, 4, f.riff_size);
    if (!f.riff) wave.clear();
    Bytes b;
    b.Text("MAC ").U16LE(f.version);
    if (f.version >= 3980) {
        // Four bytes per frame, at most 64 frames: 3 frames take 12 bytes.
        const uint32_t seek = 4 * std::min<uint32_t>(f.frames, 64);
        // The descriptor is 52 bytes including "MAC " and the version, and the header after it is
        // 24 bytes, as these two fields state.
        b.U16LE(0).U32LE(52).U32LE(24).U32LE(seek).U32LE(static_cast<uint32_t>(wave.size())).U32LE(static_cast<uint32_t>(f.audio));
        b.U32LE(0).U32LE(0).Zeros(16);
        b.U16LE(f.level).U16LE(0).U32LE(f.blocks_per_frame).U32LE(f.final_blocks).U32LE(f.frames).U16LE(f.bits);
        b.U16LE(f.channels).U32LE(f.rate).Zeros(seek);
    } else {
        b.U16LE(f.level).U16LE(f.flags).U16LE(f.channels).U32LE(f.rate).U32LE(static_cast<uint32_t>(wave.size()));
        b.U32LE(0).U32LE(f.frames).U32LE(f.final_blocks);
    }
    return b.Append(wave).Fill(f.audio, 0x5A).data;
}

// Kind '1' adds a 16-bit 1 and kind '2' four zero bytes; any other kind adds nothing before the
// channel count.
ByteVector Tta(const TtaFields& f) {
    Bytes b;
    b.Text("TTA").Raw({f.kind});
    if (f.kind == '1') b.U16LE(1);
    if (f.kind == '2') b.Zeros(4);
    return b.U16LE(f.channels).U16LE(f.bits).U32LE(f.rate).U32LE(f.samples).U32LE(0).Fill(f.audio, 0x5A).data;
}

// last_frame goes into the top 12 bits through << 20, so it must be below 4096: 576 is stored as
// 0x24000000.
ByteVector Musepack(const MusepackFields& f) {
    return Bytes()
        .Text("MP+").Raw({f.version}).U32LE(f.frames).U32LE(f.flags).U32LE(0).U32LE(f.last_frame << 20).Zeros(8)
        .Fill(f.audio, 0x5A)
        .data;
}

// The header holds data_size / 4 (176400 gives 44100). The wave header uses channels + 1, since
// the field stores the count less one. Without a wave, a bare 12-byte RIFF/WAVE with no chunks is
// stored.
ByteVector OptimFrog(const OptimFrogFields& f) {
    Bytes b;
    b.Text("OFR ").U32LE(f.header_size).U32LE(f.data_size / 4).U16LE(0).Raw({f.sample_type, f.channels});
    b.U32LE(f.rate).U16LE(0x4520).Raw({f.method});
    const ByteVector wave = f.wave ? WaveHeader(1, f.channels + 1, f.rate, 4, 16, f.data_size)
                                   : Bytes().Text("RIFF").U32LE(4).Text("WAVE").data;
    b.Text("HEAD").U32LE(static_cast<uint32_t>(wave.size())).Append(wave);
    return b.Text("COMP").U32LE(static_cast<uint32_t>(f.audio)).Fill(f.audio, 0x5A).data;
}

// The fields written take 144 bits, or 18 bytes: block sizes 4096, frame sizes 0, rate, channels −
// 1, bits − 1, and a 36-bit sample count. Bytes(34) gives the full STREAMINFO length, where the
// MD5 field follows.
ByteVector FlacStreamInfoData(const FlacStreamInfo& s) {
    BitWriter w;
    w.Put(4096, 16).Put(4096, 16).Put(0, 24).Put(0, 24).Put(s.rate, 20).Put(s.channels - 1, 3).Put(s.bits - 1, 5);
    w.Put(static_cast<uint32_t>(s.samples >> 32), 4).Put(static_cast<uint32_t>(s.samples), 32);
    return w.Bytes(34);
}

// The first byte carries the last-block flag 0x80 ORed with the type, followed by a 24-bit
// big-endian length.
ByteVector FlacBlock(int type, const ByteVector& data, bool last) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    return Bytes().Raw({(last ? 0x80 : 0) | type, int(n >> 16 & 0xFF), int(n >> 8 & 0xFF), int(n & 0xFF)}).Append(data).data;
}

// A vendor string of 7 characters, then the count and each comment with its little-endian length.
ByteVector VorbisComment(const std::vector<std::string>& comments) {
    Bytes b;
    b.U32LE(7).Text("kelvara").U32LE(static_cast<uint32_t>(comments.size()));
    for (const std::string& c : comments) b.U32LE(static_cast<uint32_t>(c.size())).Text(c);
    return b.data;
}

// Per the FLAC cuesheet layout: 395 bytes before the track count, then 36 zero bytes for each
// track.
ByteVector FlacCuesheet(int tracks) { return Bytes().Zeros(395).Raw({tracks}).Zeros(36 * tracks).data; }

// The blocks go in as given, so the caller marks the last one; after them come frame bytes
// beginning with the 0xFF 0xF8 sync.
ByteVector Flac(const std::vector<ByteVector>& blocks, size_t audio) {
    Bytes b;
    b.Text("fLaC");
    for (const ByteVector& block : blocks) b.Append(block);
    return b.Raw({0xFF, 0xF8, 0x69, 0x08}).Fill(audio, 0xA5).data;
}

// Each block is a type byte, a 24-bit little-endian length and the data; the empty type-0 block
// closes the list. With riff or data false, "RIFF" or the "data" at offset 36 is overwritten so
// the stored header loses that mark.
ByteVector Tak(const TakFields& f) {
    auto block = [](Bytes& b, int type, const ByteVector& data) {
        U24LE(b.Raw({type}), static_cast<uint32_t>(data.size())).Append(data);
    };
    Bytes b;
    b.Text("tBaK");
    if (f.stream_info) {
        Bytes s;
        // The sample count's two low bits go into the top of the second byte and the rest, shifted
        // right by 2, into 32 bits: 132300 & 3 = 0 and 132300 >> 2 = 33075.
        s.Raw({0, int((f.samples & 3) << 6 | f.frame_type << 2)}).U32LE(static_cast<uint32_t>(f.samples >> 2));
        // The rate is stored as (rate − 6000) << 4 in 24 bits: 44100 gives 38100 × 16 = 609600.
        U24LE(s, (f.rate - 6000) << 4).Raw({(f.stereo ? 8 : 0) | f.bits_code << 1}).Zeros(6);
        block(b, 1, s.data);
    }
    if (f.wave) {
        ByteVector header = WaveHeader(1, f.channels, f.wave_rate, f.block, f.bits, f.data_size);
        if (!f.riff) Replace(header, 0, "XXXX");
        if (!f.data) Replace(header, 36, "dat_");
        Bytes w;
        U24LE(w, static_cast<uint32_t>(header.size())).Zeros(3).Append(header);
        block(b, 3, w.data);
    }
    if (f.encoder) block(b, 4, {f.version[0], f.version[1], f.version[2], static_cast<uint8_t>(f.preset)});
    block(b, 0, {});
    return b.Fill(f.audio, 0x5A).data;
}

// Sizes count 16-bit words, so the stored header is padded to an even length, and id | 0x80 marks
// the 24-bit size form. The block size 24 + body is the 32-byte header less its first 8 bytes.
ByteVector WavPack(const WavPackFields& f) {
    ByteVector stored = f.stored;
    uint8_t id = 0x23;  // another format's header
    if (stored.empty()) {
        id = 0x21;  // the wave header
        stored = WaveHeader(f.format_tag, f.channels, f.rate, f.block, f.bits, f.data_size);
        if (!f.riff) Replace(stored, 0, "XXXX");
        if (!f.data) Replace(stored, 36, "dat_");
    }
    if (stored.size() & 1) stored.push_back(0);
    auto sub_block = [](Bytes& b, int sub_id, const ByteVector& data) {
        const uint32_t words = static_cast<uint32_t>(data.size() / 2);
        U24LE(b.Raw({sub_id | 0x80}), words).Append(data);
    };
    auto block = [&f](Bytes& b, uint32_t flags, const ByteVector& body) {
        b.Text("wvpk").U32LE(static_cast<uint32_t>(24 + body.size())).U16LE(0x410).Raw({0, f.total_samples_high});
        b.U32LE(f.total_samples).U32LE(0).U32LE(44100).U32LE(flags).U32LE(0).Append(body);
    };
    Bytes body;
    if (f.unstored) {
        // The short form for small sub-blocks, with the odd-size mark.
        auto small = [&body](int sub_id, ByteVector data) {
            // An odd size is marked with 0x40 and padded, and the size byte counts words.
            const bool odd = data.size() & 1;
            if (odd) data.push_back(0);
            body.Raw({sub_id | (odd ? 0x40 : 0), static_cast<int>(data.size() / 2)}).Append(data);
        };
        small(0x02, {0x11, 0x22});  // decorrelation terms
        if (!f.channel_info.empty()) small(0x0D, f.channel_info);
        if (!f.sample_rate.empty()) small(0x27, f.sample_rate);
    } else {
        sub_block(body, id, stored);
    }
    // ~1 clears the low bit, so the audio length is even: 30001 gives 30000.
    sub_block(body, 0x0A, ByteVector(f.audio & ~size_t{1}, 0x5A));
    Bytes b;
    block(b, f.flags, body.data);
    if (f.md5) {
        // The second block's body is sub-block 0x26 with 8 words, that is 16 bytes.
        block(b, f.flags, Bytes().Raw({0x26, 8}).Fill(16, 0x11).data);  // the checksum, in the short form
    }
    return b.data;
}

// The sound is padded with zeros up to `sound` bytes; when first_bytes is longer than that, it is
// written whole.
ByteVector Msf(const MsfFields& f) {
    Bytes b;
    b.Text("MSF").Raw({0x43}).U32BE(f.codec).U32BE(f.channels).U32BE(f.data_size).U32BE(f.rate).U32BE(0);
    b.U32BE(f.loop_start).U32BE(0).Fill(32, 0xFF).Append(f.first_bytes);
    if (f.sound > f.first_bytes.size()) b.Zeros(f.sound - f.first_bytes.size());
    return b.data;
}

// Analyses the bytes under name, whose extension the analysis can see, and returns the full
// report.
std::string ReportOf(const ByteVector& data, const std::string& name) { return Report(AnalyzeBytes(data, name)); }

}  // namespace kvxtest
