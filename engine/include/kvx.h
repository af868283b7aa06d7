/* SPDX-License-Identifier: MIT */
/*
 * kvx.h — the analysis library's binary interface.
 *
 * A caller zeroes one FileInfo per file, writes the UTF-16 path (and, after
 * GetFileFormat, the options and read sizes that apply to the detected code),
 * calls GetInfo and reads the results.  The layout below is fixed byte for
 * byte: the programs bind the library at run time and rely on every offset.
 * Every 8-bit text in the record is CP932 (Shift_JIS).
 */
#ifndef KVX_H
#define KVX_H

#include <stdint.h>
#ifdef __cplusplus
#include <cstddef>
#else
#include <stddef.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KVX_PATH_UNITS = 256,  /* UTF-16 code units in FileInfo.path */
    KVX_LINE_BYTES = 512,  /* one text line: at most 511 bytes and a NUL */
    KVX_FORMAT_LINES = 2,
    KVX_STREAM_LINES = 10, /* video, audio and extra lines */
    KVX_LABEL_BYTES = 32,
    KVX_COMMENT_BYTES = 128,
    KVX_VERSION = 200601
};

typedef struct FileInfo {
    char16_t path[KVX_PATH_UNITS];                   /*     0 in      */
    int32_t filetype;                                /*   512 out     */
    char label[KVX_LABEL_BYTES];                     /*   516 out     */
    char format_line[KVX_FORMAT_LINES][KVX_LINE_BYTES]; /* 548 out    */
    int32_t format_count;                            /*  1572 out     */
    char comment[KVX_COMMENT_BYTES];                 /*  1576 out     */
    char video_line[KVX_STREAM_LINES][KVX_LINE_BYTES];  /* 1704 out   */
    int32_t video_count;                             /*  6824 out     */
    char audio_line[KVX_STREAM_LINES][KVX_LINE_BYTES];  /* 6828 out   */
    int32_t audio_count;                             /* 11948 out     */
    char writing_app[KVX_LINE_BYTES];                /* 11952 out     */
    char extra_line[KVX_STREAM_LINES][KVX_LINE_BYTES];  /* 12464 out  */
    int32_t extra_count;                             /* 17584 out     */
    int32_t reserved;                                /* 17588 zero    */
    double playtime;                                 /* 17592 out     */
    uint32_t options;                                /* 17600 in      */
    uint32_t max_read_size;                          /* 17604 in/out  */
    uint64_t end_position;                           /* 17608 in/out  */
    uint64_t filesize;                               /* 17616 out     */
} FileInfo;                                          /* 17624         */

#ifdef __cplusplus
#define KVX_STATIC_ASSERT static_assert
#else
#define KVX_STATIC_ASSERT _Static_assert
#endif
KVX_STATIC_ASSERT(sizeof(FileInfo) == 17624, "FileInfo size");
KVX_STATIC_ASSERT(offsetof(FileInfo, path) == 0, "path");
KVX_STATIC_ASSERT(offsetof(FileInfo, filetype) == 512, "filetype");
KVX_STATIC_ASSERT(offsetof(FileInfo, label) == 516, "label");
KVX_STATIC_ASSERT(offsetof(FileInfo, format_line) == 548, "format_line");
KVX_STATIC_ASSERT(offsetof(FileInfo, format_count) == 1572, "format_count");
KVX_STATIC_ASSERT(offsetof(FileInfo, comment) == 1576, "comment");
KVX_STATIC_ASSERT(offsetof(FileInfo, video_line) == 1704, "video_line");
KVX_STATIC_ASSERT(offsetof(FileInfo, video_count) == 6824, "video_count");
KVX_STATIC_ASSERT(offsetof(FileInfo, audio_line) == 6828, "audio_line");
KVX_STATIC_ASSERT(offsetof(FileInfo, audio_count) == 11948, "audio_count");
KVX_STATIC_ASSERT(offsetof(FileInfo, writing_app) == 11952, "writing_app");
KVX_STATIC_ASSERT(offsetof(FileInfo, extra_line) == 12464, "extra_line");
KVX_STATIC_ASSERT(offsetof(FileInfo, extra_count) == 17584, "extra_count");
KVX_STATIC_ASSERT(offsetof(FileInfo, reserved) == 17588, "reserved");
KVX_STATIC_ASSERT(offsetof(FileInfo, playtime) == 17592, "playtime");
KVX_STATIC_ASSERT(offsetof(FileInfo, options) == 17600, "options");
KVX_STATIC_ASSERT(offsetof(FileInfo, max_read_size) == 17604, "max_read_size");
KVX_STATIC_ASSERT(offsetof(FileInfo, end_position) == 17608, "end_position");
KVX_STATIC_ASSERT(offsetof(FileInfo, filesize) == 17616, "filesize");

/* FILETYPE codes.  Codes marked "name only" are never produced. */
enum {
    FILETYPE_ERROR = 0,
    FILETYPE_UNKNOWN = 1,
    FILETYPE_OPENFAILED = 2,
    FILETYPE_LONGPATH = 3,
    FILETYPE_ERROR_END = 4,
    FILETYPE_MEDIA = 10,
    FILETYPE_VIDEO_AUDIO = 11,
    FILETYPE_AVI = 12,
    FILETYPE_MPEG1 = 13,
    FILETYPE_MPEG1VCD = 14,
    FILETYPE_QUICKTIME = 15,
    FILETYPE_OGGMEDIA = 16,
    FILETYPE_MPEG2 = 17,
    FILETYPE_MPEG2_TS = 18,
    FILETYPE_MPEG2_M2TS = 19,
    FILETYPE_WMV = 20,
    FILETYPE_REALMEDIA = 21,
    FILETYPE_3GPP = 22,
    FILETYPE_3GPP2 = 23,
    FILETYPE_MPEG4 = 24,
    FILETYPE_AMC = 25,
    FILETYPE_MATROSKA = 26,
    FILETYPE_MPEG = 27,
    FILETYPE_FLV = 28,
    FILETYPE_GRAPHIC = 50,
    FILETYPE_BMP = 51,
    FILETYPE_JPEG = 52,
    FILETYPE_GIF = 53,
    FILETYPE_GRAPHIC_END = 54,
    FILETYPE_VIDEO_AUDIO_END = 55,
    FILETYPE_AUDIO = 100,
    FILETYPE_WAV = 101,
    FILETYPE_MID = 102,
    FILETYPE_RMI = 103,
    FILETYPE_AU = 104,
    FILETYPE_AIFF = 105,
    FILETYPE_MP3 = 106,
    FILETYPE_CDA = 107,
    FILETYPE_RMP3 = 108,
    FILETYPE_OGGVORBIS = 109,
    FILETYPE_OGGSPEEX = 110,
    FILETYPE_OGGFLAC = 111,
    FILETYPE_OGGOPUS = 112,
    FILETYPE_WMA = 113,
    FILETYPE_AC3 = 114, /* AC-3 and E-AC-3 elementary streams */
    FILETYPE_MONKEY = 115,
    FILETYPE_MUSEPACK = 116,
    FILETYPE_FLAC = 117,
    /* AAC audio files: MPEG-4 audio files (brand "M4A " or "mp4a", label
       "[Quick Time]") and bare ADTS or LOAS/LATM streams (label "[AAC(ADTS)]"
       or "[AAC(LOAS)]").  Both are audio codes below FILETYPE_AUDIO_END. */
    FILETYPE_AAC = 118,
    FILETYPE_REALAUDIO = 119,
    FILETYPE_TTA = 120,
    FILETYPE_DTS14LE = 121,
    FILETYPE_DTS14BE = 122,
    FILETYPE_DTS16LE = 123,
    FILETYPE_DTS16BE = 124,
    FILETYPE_WAVPACK = 125,
    FILETYPE_OPTIMFROG = 126,
    FILETYPE_VQ = 127,
    FILETYPE_SHOCKWAVEMP3 = 128,
    FILETYPE_TAK = 129,
    FILETYPE_DSDIFF = 130,
    FILETYPE_DSF = 131,
    FILETYPE_WSD = 132,
    FILETYPE_MSF = 133,
    FILETYPE_AUDIO_END = 134,
    FILETYPE_MEDIA_END = 135
};

/* Option bits of FileInfo.options. */
enum {
    OPT_DELAY_MS = 0x01,
    OPT_DELAY_PTS = 0x02,
    OPT_DELAY_SAMPLES = 0x04,
    OPT_WAVPACK_METASEEK = 0x08,
    OPT_FLV_FORCE_PLAYTIME = 0x10
};

#if defined(KVX_BUILDING_LIBRARY)
#define KVX_EXPORT __attribute__((visibility("default")))
#else
#define KVX_EXPORT
#endif

/* The ten exports, all with the platform's C calling convention. */
KVX_EXPORT void Init(void);
KVX_EXPORT void InitFree(void);
KVX_EXPORT int32_t GetDllVersion(void);
KVX_EXPORT int32_t Unicode(void);
KVX_EXPORT void GetDllComment(FileInfo* info);
KVX_EXPORT void SetPath(const char16_t* folder);
KVX_EXPORT void _GetFileFormat(FileInfo* info);
KVX_EXPORT void GetFileFormat(FileInfo* info);
KVX_EXPORT int32_t GetInfo(FileInfo* info);
KVX_EXPORT void ReFormFull(const FileInfo* info, char* out, int32_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* KVX_H */
