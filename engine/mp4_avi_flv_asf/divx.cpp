// SPDX-License-Identifier: MIT
// DivX/XviD build strings: the search over the stream data, the build texts,
// the codec-table names and the final codec name.
#include "divx.h"

#include <algorithm>
#include <cstring>

#include "buffer.h"
#include "bytes.h"
#include "codec.h"
#include "cp932.h"
#include "mediafile.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr uint32_t kSearchBytes = 0x100000;  // 1 MiB

// The NUL-terminated text at `at`, at most 15 characters, without the
// packed-bitstream mark 'p' at its end.
std::string BuildText(const uint8_t* buffer, size_t length, size_t at) {
    if (at >= length) return "";
    std::string build = TextToNul(buffer + at, std::min<size_t>(15, length - at));
    if (!build.empty() && build.back() == 'p') build.pop_back();
    return build;
}

}  // namespace

bool IsDivXFourcc(const std::string& fourcc) {
    return fourcc == "DX50" || fourcc == "XVID" || fourcc.compare(0, 3, "DIV") == 0;
}

int FindDivXBinaries(MediaFile& f, DivXDetail& d) {
    const uint64_t rest = f.size > d.start ? f.size - d.start : 0;
    ByteBlock buffer;  // filled by the read: not zeroed first
    if (!TryResize(buffer, static_cast<size_t>(std::min<uint64_t>(rest, kSearchBytes)))) return -1;
    SeekMediaFile(f, static_cast<int64_t>(d.start), kSeekBegin);
    d.search_length = buffer.empty() ? 0 : ReadMediaFile(f, buffer.data(), static_cast<uint32_t>(buffer.size()));
    const uint8_t* b = buffer.data();
    const int hits = SearchDivXBuilds(b, d.search_length, d);
    if (hits > 0 || IsDivXFourcc(d.fourcc)) {
        FindDivXAspect(b, d.search_length, d.vol);
        Mpeg4AspectText(d.vol);
    }
    Trace("divx: %u bytes from %llu, %d strings [%s] [%s] aspect %s", d.search_length,
          static_cast<unsigned long long>(d.start), hits, d.divx_build.c_str(), d.xvid_build.c_str(),
          d.vol.aspect_text.c_str());
    return hits == 0 ? -1 : hits == 1 ? 1 : 3;
}

int SearchDivXBuilds(const uint8_t* buffer, size_t length, DivXDetail& d) {
    int hits = 0;
    // Both names hold a 'v' (DivX at its third byte, XviD at its second):
    // the search goes from 'v' to 'v' and tests the two places each allows,
    // in the order of their positions.
    auto test = [&](size_t m) {
        if (m + 4 > length) return;
        if (std::memcmp(buffer + m, "DivX", 4) == 0) {
            d.divx_pos = static_cast<uint32_t>(m);
            d.divxfound = 1;
            ++hits;
        } else if (std::memcmp(buffer + m, "XviD", 4) == 0) {
            d.xvid_pos = static_cast<uint32_t>(m);
            d.xvidfound = 1;
            ++hits;
        }
    };
    for (size_t v = 1; v < length && hits < 2; ++v) {
        const void* found = std::memchr(buffer + v, 'v', length - v);
        if (found == nullptr) break;
        v = static_cast<size_t>(static_cast<const uint8_t*>(found) - buffer);
        if (v >= 2) test(v - 2);
        if (hits < 2) test(v - 1);
    }
    if (hits > 0) BuildDivXBinaries(buffer, length, d);
    return hits;
}

void BuildDivXBinaries(const uint8_t* buffer, size_t length, DivXDetail& d) {
    if (d.divxfound != 0) d.divx_build = BuildText(buffer, length, d.divx_pos);
    if (d.xvidfound != 0) d.xvid_build = BuildText(buffer, length, d.xvid_pos);
}

void DivXDetailChange(DivXDetail& d) {
    // Each build's text follows its own lookup.
    auto text_of = [](uint32_t result, const std::string& build, std::string& text) {
        if (result == kCodecNoEntry) text = SJIS("該当無し") + build;
        if (result == kCodecNoTable) text = SJIS("C無") + build;
    };
    if (d.divxfound != 0) text_of(d.divx_result, d.divx_build, d.divx_text);
    if (d.xvidfound != 0) text_of(d.xvid_result, d.xvid_build, d.xvid_text);

    const bool xvid_fourcc = d.fourcc == "XVID";
    const bool own_found = xvid_fourcc ? d.xvidfound != 0 : d.divxfound != 0;
    const bool other_found = xvid_fourcc ? d.divxfound != 0 : d.xvidfound != 0;
    const bool own_listed = own_found && (xvid_fourcc ? d.xvid_result : d.divx_result) == kCodecFound;
    const bool other_listed = other_found && (xvid_fourcc ? d.divx_result : d.xvid_result) == kCodecFound;
    const std::string& own_text = xvid_fourcc ? d.xvid_text : d.divx_text;
    const std::string& other_text = xvid_fourcc ? d.divx_text : d.xvid_text;
    // Re-tagged streams are common (XviD under "DX50" or "DIVX"): the other
    // kind's build names them when the fourcc's own kind has none.
    if (own_listed || (own_found && !other_listed)) d.codecname = own_text;
    else if (other_found) d.codecname = other_text;
    // Packed B-frames written by XviD carry a DivX 999 string as well.
    if (d.divx_build.compare(0, 11, "DivX999b000") == 0 && d.xvidfound != 0) d.codecname = d.xvid_text + "(BVOP)";
}

void NameDivXStream(DivXDetail& d, std::string& codec_text) {
    if (d.divxfound != 0)
        d.divx_result = static_cast<uint32_t>(LookupCodec("[DIVX,XVID]", d.divx_build, d.divx_text));
    if (d.xvidfound != 0)
        d.xvid_result = static_cast<uint32_t>(LookupCodec("[DIVX,XVID]", d.xvid_build, d.xvid_text));
    DivXDetailChange(d);
    if (!d.codecname.empty()) codec_text = d.codecname;
}

void AppendDivXAspect(const DivXDetail& d, std::string& codec_text) {
    if (!codec_text.empty()) codec_text += ' ';
    codec_text += d.vol.aspect_text;
}

}  // namespace kvx
