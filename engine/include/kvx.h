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

/*
 * The structured view: GetInfoFields runs the same analysis as GetInfo,
 * fills the same FileInfo, and also fills a KvxFields with each stream's
 * figures as fields.  Texts here are UTF-8, NUL-terminated and cut at a
 * character boundary to fit.  A figure the file does not state is absent:
 * its bit in `present` is clear and its field is zero or empty.
 */
enum {
    KVX_FIELDS_VERSION = 1,
    KVX_FIELD_STREAMS = 64,
    KVX_FIELD_CHAPTERS = 256,
    KVX_FIELD_TEXT = 256,   /* file title and writing application */
    KVX_STREAM_TITLE = 128,
    KVX_CHAPTER_NAME = 120
};

/* KvxStream.kind */
enum { KVX_KIND_VIDEO = 1, KVX_KIND_AUDIO = 2, KVX_KIND_SUBTITLE = 3, KVX_KIND_DATA = 4 };

/* Bits of KvxStream.present: which fields the file states. */
enum {
    KVX_HAS_ID = 1 << 0,
    KVX_HAS_SIZE = 1 << 1,         /* width, height */
    KVX_HAS_ASPECT = 1 << 2,       /* dar_num, dar_den */
    KVX_HAS_FRAME_RATE = 1 << 3,   /* fps_num, fps_den */
    KVX_HAS_SCAN = 1 << 4,         /* interlaced */
    KVX_HAS_BIT_DEPTH = 1 << 5,
    KVX_HAS_PRIMARIES = 1 << 6,
    KVX_HAS_TRANSFER = 1 << 7,
    KVX_HAS_MATRIX = 1 << 8,
    KVX_HAS_RANGE = 1 << 9,        /* full_range */
    KVX_HAS_MASTERING = 1 << 10,
    KVX_HAS_MAX_CLL = 1 << 11,
    KVX_HAS_MAX_FALL = 1 << 12,
    KVX_HAS_SAMPLE_RATE = 1 << 13,
    KVX_HAS_CHANNELS = 1 << 14,
    KVX_HAS_BIT_RATE = 1 << 15,    /* bit_rate, bit_rate_measured */
    KVX_HAS_DURATION = 1 << 16,
    KVX_HAS_FRAMES = 1 << 17,
    KVX_HAS_DEFAULT = 1 << 18,
    KVX_HAS_FORCED = 1 << 19,
    KVX_HAS_CAPTIONS = 1 << 20,
    KVX_HAS_JOC = 1 << 21
};

typedef struct KvxStream {
    uint64_t present;          /*    0 KVX_HAS_* bits */
    int32_t kind;              /*    8 KVX_KIND_* */
    int32_t reserved;          /*   12 zero */
    int64_t id;                /*   16 track number, PID, stream number */
    char codec[32];            /*   24 "h264", "hevc", "aac", "hdmv_pgs_subtitle" ... */
    char profile[32];          /*   56 "High", "Main 10", "LC" ... */
    char level[16];            /*   88 "4.1" */
    int32_t width, height;     /*  104 pixels, as displayed (crop applied) */
    int32_t dar_num, dar_den;  /*  112 display aspect ratio */
    int32_t fps_num, fps_den;  /*  120 frames per second, a fraction */
    int32_t interlaced;        /*  128 1 interlaced, 0 progressive */
    int32_t bit_depth;         /*  132 bits per sample */
    char chroma[8];            /*  136 "4:2:0" */
    int32_t primaries;         /*  144 ITU-T H.273 colour primaries */
    int32_t transfer;          /*  148 ITU-T H.273 transfer characteristics */
    int32_t matrix;            /*  152 ITU-T H.273 matrix coefficients */
    int32_t full_range;        /*  156 1 full, 0 limited */
    char hdr_format[48];       /*  160 "HDR10", "HDR10+", "HLG", "Dolby Vision 8.1@6" */
    double mastering[10];      /*  208 x,y of green, blue, red, white; max, min cd/m2 */
    int32_t max_cll, max_fall; /*  288 cd/m2 */
    int32_t sample_rate;       /*  296 Hz */
    int32_t channels;          /*  300 */
    char channel_layout[32];   /*  304 "5.1(side)", "stereo" */
    double bit_rate;           /*  336 bit/s */
    int32_t bit_rate_measured; /*  344 1 counted from the data, 0 stated */
    int32_t is_default;        /*  348 */
    double duration;           /*  352 seconds */
    int64_t frames;            /*  360 frames (video), samples (audio) */
    char language[16];         /*  368 ISO 639-2 or BCP 47 */
    char title[KVX_STREAM_TITLE]; /* 384 */
    int32_t is_forced;         /*  512 */
    int32_t captions;          /*  516 closed captions in the video */
    int32_t joc;               /*  520 E-AC-3 joint object coding (Atmos) */
    int32_t reserved2;         /*  524 zero */
} KvxStream;                   /*  528 */

typedef struct KvxChapter {
    double start;                  /*   0 seconds */
    char name[KVX_CHAPTER_NAME];   /*   8 */
} KvxChapter;                      /* 128 */

/* Bits of KvxFields.present. */
enum {
    KVX_HAS_PLAYTIME = 1 << 0,
    KVX_HAS_FILE_BIT_RATE = 1 << 1
};

typedef struct KvxFields {
    int32_t version;               /*     0 out: KVX_FIELDS_VERSION */
    uint32_t present;              /*     4 out: KVX_HAS_PLAYTIME ... */
    char container[16];            /*     8 "matroska", "mp4", "mpegts" ... */
    double playtime;               /*    24 seconds */
    double bit_rate;               /*    32 bit/s, the whole file */
    uint64_t size;                 /*    40 bytes */
    char writing_app[KVX_FIELD_TEXT]; /* 48 */
    char title[KVX_FIELD_TEXT];    /*   304 */
    int32_t stream_count;          /*   560 video, then audio, then the others */
    int32_t chapter_count;         /*   564 */
    KvxStream streams[KVX_FIELD_STREAMS];    /*   568 */
    KvxChapter chapters[KVX_FIELD_CHAPTERS]; /* 34360 */
} KvxFields;                       /* 67128 */

KVX_STATIC_ASSERT(sizeof(KvxStream) == 528, "KvxStream size");
KVX_STATIC_ASSERT(offsetof(KvxStream, codec) == 24, "codec");
KVX_STATIC_ASSERT(offsetof(KvxStream, width) == 104, "width");
KVX_STATIC_ASSERT(offsetof(KvxStream, hdr_format) == 160, "hdr_format");
KVX_STATIC_ASSERT(offsetof(KvxStream, mastering) == 208, "mastering");
KVX_STATIC_ASSERT(offsetof(KvxStream, sample_rate) == 296, "sample_rate");
KVX_STATIC_ASSERT(offsetof(KvxStream, bit_rate) == 336, "bit_rate");
KVX_STATIC_ASSERT(offsetof(KvxStream, duration) == 352, "duration");
KVX_STATIC_ASSERT(offsetof(KvxStream, language) == 368, "language");
KVX_STATIC_ASSERT(offsetof(KvxStream, is_forced) == 512, "is_forced");
KVX_STATIC_ASSERT(sizeof(KvxChapter) == 128, "KvxChapter size");
KVX_STATIC_ASSERT(offsetof(KvxFields, playtime) == 24, "fields playtime");
KVX_STATIC_ASSERT(offsetof(KvxFields, writing_app) == 48, "fields writing_app");
KVX_STATIC_ASSERT(offsetof(KvxFields, stream_count) == 560, "stream_count");
KVX_STATIC_ASSERT(offsetof(KvxFields, streams) == 568, "streams");
KVX_STATIC_ASSERT(offsetof(KvxFields, chapters) == 34360, "chapters");
KVX_STATIC_ASSERT(sizeof(KvxFields) == 67128, "KvxFields size");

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

/* GetInfo, and the structured view of the same analysis into `fields`.
   The call writes the file's fields and the first stream_count streams and
   chapter_count chapters whole (zero where absent); entries past the counts
   are left as they were.  Returns what GetInfo returns. */
KVX_EXPORT int32_t GetInfoFields(FileInfo* info, KvxFields* fields);

#ifdef __cplusplus
}
#endif

#endif /* KVX_H */
