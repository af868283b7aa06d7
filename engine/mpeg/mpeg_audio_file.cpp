// SPDX-License-Identifier: MIT
// MPEG audio files (and MPEG audio behind a length-prefixed header) and
// RIFF RMP3 files: the first frames, their VBR information, and the tags.
#include "mpeg_audio_file.h"

#include <algorithm>
#include <cstring>

#include "buffer.h"
#include "bytes.h"
#include "cp932.h"
#include "makeformat.h"
#include "mediafile.h"
#include "mpeg_audio.h"
#include "record.h"
#include "tags.h"
#include "trace.h"
#include "wav.h"

namespace kvx {
namespace {

StreamFields MpegAudioStreamFields(const MpegAudioHeader& h) {
    StreamFields f;
    MpegAudioFields(h, f);
    return f;
}

constexpr size_t kBlock = 5 * 1024 * 1024;

// The first offset of the head where two frames follow each other, or the
// head's length when there is none.  `next` gets the second frame's header.
// The head is read only as far as the search goes.
size_t FindFirstFrame(FileHead& head, MpegAudioHeader& next) {
    MpegAudioHeader h;
    for (size_t o = 0; head.Has(o, 4); ++o) {
        if (!IsMpegAudioFrame(head.At(o), h)) continue;
        const size_t second = o + h.frame_length;
        if (head.Has(second, 4) && IsMpegAudioFrame(head.At(second), next)) return o;
    }
    next = MpegAudioHeader{};
    return head.limit();
}

}  // namespace

int ParseMpegAudioFile(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    TagSizes tags;
    osd_gettagsize(f, tags);

    SeekMediaFile(f, tags.id3v2, kSeekBegin);
    const bool zeros = SkipZeroBytes(f) != 0;
    uint8_t header[10] = {};
    if (ReadMediaFile(f, header, sizeof header) == 0) return 1;

    MpegAudioHeader second;
    size_t first = 0;
    {
        FileHead head;
        if (head.Load(f, static_cast<uint64_t>(tags.id3v2), kBlock) != 0) return 1;
        first = FindFirstFrame(head, second);
        const size_t n = first < head.limit() ? std::min<size_t>(10, head.limit() - first) : 0;
        if (n != 0 && head.Has(first, n)) std::memcpy(header, head.At(first), n);
    }
    tags.other = static_cast<int32_t>(first);

    MpegAudioHeader h;
    if (ParseMpegAudioHeader(header, h) != kMpegAudioOk) return 1;
    ByteBlock frame;
    if (!TryResize(frame, h.frame_length)) return 1;
    SeekMediaFile(f, static_cast<int64_t>(tags.id3v2) + tags.other, kSeekBegin);
    if (ReadMediaFile(f, frame.data(), h.frame_length) < h.frame_length) return 1;
    CloseMediaFile(f);
    if (ParseXingVbri(frame.data(), frame.size(), h) != 0) Trace("mp3: the VBR information announces no frames");
    // An encoder raises the bit rate of a CBR stream's "Info" frame when the
    // stream's own rate is too low to hold the header: the stream's rate is
    // that of the frame after it.
    if (h.info && h.rate_kind == 1 && second.bitrate != 0 && second.bitrate != h.bitrate) {
        Trace("mp3: Info frame at %d kbit/s, stream at %d kbit/s", h.bitrate, second.bitrate);
        h.bitrate = second.bitrate;
    }
    AddAudioLine(fi, MpegAudioText(h).c_str(), MpegAudioStreamFields(h));

    double kbps = h.rate_kind == 2 ? h.average_bitrate : h.bitrate;
    if (kbps != 0)
        fi->playtime = static_cast<double>(static_cast<int64_t>(fi->filesize) - tags.id3v2 - tags.id3v1 - tags.ape) *
                       8 / (kbps * 1000);

    // What surrounds the audio.
    const std::string note = TagNoteText(tags, zeros);
    if (!note.empty()) AddExtraLine(fi, note.c_str());
    if (fi->filetype == FILETYPE_SHOCKWAVEMP3) AddExtraLine(fi, "ShockWave MP3");
    return 0;
}

// A RIFF file of form "RMP3": the MPEG audio stream of its "data" chunk.
// Returns 1, with nothing written but the size, when the file cannot be
// opened or no frame header decodes; a chunk header that cannot be read ends
// the walk and keeps what was found before it.
int ParseRmp3File(FileInfo* fi) {
    MediaFile f;
    if (OpenRecordFile(fi, f) != 0) return 1;
    MediaFileCloser closer{f};
    MpegAudioHeader h;
    bool decoded = false;
    std::string note;
    bool odd_before = false;
    for (uint64_t pos = 12, chunks = 0; pos < f.size && chunks < kRiffChunkMax; ++chunks) {
        uint8_t chunk[8];
        SeekMediaFile(f, static_cast<int64_t>(pos), kSeekBegin);
        if (ReadMediaFile(f, chunk, 8) != 8) break;
        const uint32_t size = ReadU32LE(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            uint8_t header[4] = {};
            ReadMediaFile(f, header, 4);
            MpegAudioHeader found;
            if (ParseMpegAudioHeader(header, found) != kMpegAudioOk) {
                Trace("rmp3: no frame header at the data start");
            } else {
                h = found;
                decoded = true;
                // The first frame, for the Xing/VBRI/LAME information; a
                // frame cut by the end of the file keeps the plain header.
                ByteBlock frame;
                if (!TryResize(frame, h.frame_length)) return 1;
                SeekMediaFile(f, static_cast<int64_t>(pos + 8), kSeekBegin);
                if (ReadMediaFile(f, frame.data(), h.frame_length) < h.frame_length) break;
                ParseXingVbri(frame.data(), frame.size(), h);
            }
        } else if (std::memcmp(chunk, "LIST", 4) == 0) {
            AppendText(note, odd_before ? "+SI(INFOTAG)" : "SI(INFOTAG)", kJoinComma);
        }
        odd_before = size & 1;
        pos += 8 + static_cast<uint64_t>(size) + (size & 1);
    }
    if (!decoded) return 1;
    if (f.size >= 128) {
        char tag[3] = {};
        SeekMediaFile(f, -128, kSeekEnd);
        if (ReadMediaFile(f, tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0) AppendText(note, "ID3v1", kJoinComma);
    }
    AddAudioLine(fi, MpegAudioText(h).c_str(), MpegAudioStreamFields(h));
    AddExtraLine(fi, note.c_str());
    if (h.bitrate != 0) fi->playtime = static_cast<double>(fi->filesize) * 8 / (h.bitrate * 1000.0);
    SetText(fi->label, "RIFF(RMP3)");
    return 0;
}

}  // namespace kvx
