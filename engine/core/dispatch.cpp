#include "dispatch.h"

#include <cstring>
#include <string>

#include "cp932.h"
#include "mpeg/ac3.h"
#include "mpeg/dts.h"
#include "mpeg/mpeg_audio_file.h"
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
constexpr Route kRoutes[] = {
    {FILETYPE_WAV, ParseWavFile},
    {FILETYPE_MP3, ParseMpegAudioFile},
    {FILETYPE_SHOCKWAVEMP3, ParseMpegAudioFile},
    {FILETYPE_RMP3, ParseRmp3File},
    {FILETYPE_AC3, ParseAc3File},
    {FILETYPE_DTS16BE, ParseDtsFile},
};

}  // namespace

int Dispatch(FileInfo* fi) {
    const int code = fi->filetype;
    for (const Route& r : kRoutes) {
        if (r.code != code) continue;
        int result = r.parse(fi);
        Trace("parser of %d returned %d", code, result);
        return result;
    }
    return code;
}

}  // namespace kvx
