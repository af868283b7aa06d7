// SPDX-License-Identifier: MIT
// Dispatch from a detected FILETYPE code to the parser of its format: one
// table for every parser.
#include "dispatch.h"

#include <cstring>
#include <string>

#include "audio_files/dsd.h"
#include "audio_files/flac.h"
#include "audio_files/monkey.h"
#include "audio_files/msf.h"
#include "audio_files/musepack.h"
#include "audio_files/optimfrog.h"
#include "audio_files/tak.h"
#include "audio_files/tta.h"
#include "audio_files/wavpack.h"
#include "cp932.h"
#include "makeformat.h"
#include "mkv_ts_ogg_rm/matroska.h"
#include "mkv_ts_ogg_rm/mpegts.h"
#include "mkv_ts_ogg_rm/realmedia.h"
#include "mp4_avi_flv_asf/asf.h"
#include "mkv_ts_ogg_rm/ogg.h"
#include "mp4_avi_flv_asf/avi.h"
#include "mp4_avi_flv_asf/flv.h"
#include "mp4_avi_flv_asf/mp4.h"
#include "mpeg/aac_file.h"
#include "mpeg/ac3_file.h"
#include "mpeg/dts.h"
#include "mpeg/mpeg_audio_file.h"
#include "mpeg/mpeg_etc.h"
#include "mpeg/wav.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

using Parser = int (*)(FileInfo*);

struct Route {
    int code;
    Parser parse;
};

// Codes missing here have no parser yet: the record stays as detection left
// it and GetInfo returns the code.
// The program stream parser's error count replaces the format lines.
int ParseProgramStreamRoute(FileInfo* fi) {
    const int errors = ParseMpegProgramStream(fi);
    if (errors == 0) return 0;
    std::string line = Sprintf(SJIS("%d error あり"), errors);
    fi->format_count = 1;
    SetText(fi->format_line[0], line.c_str());
    return static_cast<int>(line.size());
}

constexpr Route kRoutes[] = {
    {FILETYPE_MPEG1, ParseProgramStreamRoute},
    {FILETYPE_MPEG1VCD, ParseProgramStreamRoute},
    {FILETYPE_MPEG2, ParseProgramStreamRoute},
    {FILETYPE_MPEG, ParseProgramStreamRoute},
    {FILETYPE_AVI, ParseAvi},
    {FILETYPE_MPEG2_TS, ParseMpegTs},
    {FILETYPE_MPEG2_M2TS, ParseMpegTs},
    {FILETYPE_QUICKTIME, ParseQuickTime},
    {FILETYPE_3GPP2, ParseQuickTime},
    {FILETYPE_MPEG4, ParseQuickTime},
    {FILETYPE_AAC, ParseAacFile},
    {FILETYPE_WAV, ParseWavFile},
    {FILETYPE_MP3, ParseMpegAudioFile},
    {FILETYPE_SHOCKWAVEMP3, ParseMpegAudioFile},
    {FILETYPE_RMP3, ParseRmp3File},
    {FILETYPE_AC3, ParseAc3File},
    {FILETYPE_DTS16BE, ParseDtsFile},
    {FILETYPE_MONKEY, ParseMonkeyFile},
    {FILETYPE_MUSEPACK, ParseMusepackFile},
    {FILETYPE_FLAC, ParseFlacFile},
    {FILETYPE_TTA, ParseTtaFile},
    {FILETYPE_WAVPACK, ParseWavPackFile},
    {FILETYPE_OPTIMFROG, ParseOptimFrogFile},
    {FILETYPE_TAK, ParseTakFile},
    {FILETYPE_DSDIFF, ParseDsdFile},
    {FILETYPE_DSF, ParseDsdFile},
    {FILETYPE_WSD, ParseDsdFile},
    {FILETYPE_MSF, ParseMsfFile},
    {FILETYPE_MATROSKA, ParseMatroska},
    {FILETYPE_FLV, ParseFlashVideo},
    {FILETYPE_WMV, ParseAsf},
    {FILETYPE_REALMEDIA, ParseRealMedia},
    {FILETYPE_OGGMEDIA, ParseOgm},
    {FILETYPE_OGGVORBIS, ParseOggAudio},
    {FILETYPE_OGGSPEEX, ParseOggAudio},
    {FILETYPE_OGGFLAC, ParseOggAudio},
    {FILETYPE_OGGOPUS, ParseOggAudio},
};

}  // namespace

int Dispatch(FileInfo* fi) {
    const int code = fi->filetype;
    for (const Route& r : kRoutes) {
        if (r.code != code) continue;
        int result = r.parse(fi);
        // Whatever a header claimed, the play time stays a plausible figure:
        // no NaN, and no length that prints in hundreds of digits.
        fi->playtime = SignedFigure(fi->playtime);
        Trace("parser of %d returned %d", code, result);
        return result;
    }
    return code;
}

}  // namespace kvx
