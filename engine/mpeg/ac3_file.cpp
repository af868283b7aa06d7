// SPDX-License-Identifier: MIT
// AC-3 and E-AC-3 elementary stream files: the first frame's header, and the
// play time from the stream's rate (AC-3) or its count of access units
// (E-AC-3, whose frames carry their own length and sample count).
#include "ac3_file.h"

#include <algorithm>
#include <cstring>

#include "ac3.h"
#include "mediafile.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

constexpr size_t kSyncSearch = 2048;  // the first sync word is looked for in these bytes
constexpr size_t kHeaderBytes = 64;   // what the frame header decoders read at most
// E-AC-3 access units (an independent frame and its dependent substreams)
// are counted over at most these first bytes of the stream.
constexpr size_t kUnitWalk = 64 * 1024;

// The access units of the E-AC-3 stream that starts at `at`, of `data`
// bytes: counted where the stream lies whole in the walked bytes, else the
// walked units' share of it (frame sizes may alternate, as at 44.1 kHz).
uint64_t AccessUnits(FileHead& head, size_t at, uint64_t data) {
    size_t pos = at;
    uint64_t units = 0, unit_bytes = 0;  // units begun, bytes of the units ended
    while (pos - at < kUnitWalk && head.Has(pos, 6)) {
        const uint8_t* b = head.At(pos);
        if (b[0] != 0x0B || b[1] != 0x77) break;
        if (Eac3StartsUnit(b)) {
            unit_bytes = pos - at;
            ++units;
        }
        pos += static_cast<size_t>(Eac3FrameBytes(b));
    }
    if (pos - at >= data) return units;      // every frame walked
    if (units < 2) return 0;
    return data * (units - 1) / unit_bytes;  // units ended before the walk did
}

}  // namespace

int ParseAc3File(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    FileHead head;
    if (head.Load(f, 0) != 0) return 1;
    size_t sync = kSyncSearch;
    for (size_t i = 0; i + 1 < kSyncSearch && head.Has(i, 2); ++i) {
        if (head.At(i)[0] == 0x0B && head.At(i)[1] == 0x77) {
            sync = i;
            break;
        }
    }
    // The frame header, zero-filled where the file ends first.
    uint8_t frame[kHeaderBytes] = {};
    size_t got = sync < head.limit() ? std::min(sizeof frame, head.limit() - sync) : 0;
    if (got != 0 && head.Has(sync, got)) std::memcpy(frame, head.At(sync), got);
    else got = 0;
    Ac3Header h;
    const uint64_t data = fi->filesize > sync ? fi->filesize - sync : 0;
    if (Ac3Bsid(frame) > 10) {
        if (ParseEac3Header(frame, got, h) != 0) return 1;
        StreamFields fields;
        Ac3HeaderFields(h, "eac3", fields);
        AddAudioLine(fi, Eac3Text(h).c_str(), std::move(fields));
        // Every access unit of a stream holds the same samples.
        const uint64_t units = AccessUnits(head, sync, data);
        fi->playtime = static_cast<double>(units) * Eac3FrameSamples(frame) / h.samplerate;
        Trace("ac3 file: E-AC-3 sync at %zu, %llu access units", sync, static_cast<unsigned long long>(units));
        return 0;
    }
    if (ParseAc3Header(frame, h) != 0) return 1;
    StreamFields fields;
    Ac3HeaderFields(h, "ac3", fields);
    AddAudioLine(fi, Ac3Text(h).c_str(), std::move(fields));
    fi->playtime = static_cast<double>(fi->filesize) / (h.bitrate / 8 * 1000);
    Trace("ac3 file: sync at %zu, %d kbit/s", sync, h.bitrate);
    return 0;
}

}  // namespace kvx
