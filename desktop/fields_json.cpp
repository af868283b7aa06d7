// SPDX-License-Identifier: MIT
#include "fields_json.h"

#include <cstring>

namespace kvx::desktop {
namespace {

using json = nlohmann::ordered_json;

template <size_t N>
std::string Text(const char (&field)[N]) {
    // Reads up to the first NUL or the whole array, so a field filled to its last byte still ends
    // inside it.
    return std::string(field, strnlen(field, N));
}

template <size_t N>
void PutText(json& j, const char* name, const char (&field)[N]) {
    // An empty field adds no key, so absent texts leave no trace in the output.
    if (field[0] != 0) j[name] = Text(field);
}

const char* KindName(int32_t kind) {
    switch (kind) {
        case KVX_KIND_VIDEO: return "video";
        case KVX_KIND_AUDIO: return "audio";
        case KVX_KIND_SUBTITLE: return "subtitle";
        // Any other kind value, unknown ones included, is reported as "data".
        default: return "data";
    }
}

json StreamJson(const KvxStream& s) {
    // Each bit of `present` gates its keys; ordered_json keeps them in the order set here, so the
    // output's key order follows this function, not the alphabet.
    const uint64_t p = s.present;
    json j;
    j["kind"] = KindName(s.kind);
    if (p & KVX_HAS_ID) j["id"] = s.id;
    PutText(j, "codec", s.codec);
    PutText(j, "profile", s.profile);
    PutText(j, "level", s.level);
    if (p & KVX_HAS_SIZE) {
        j["width"] = s.width;
        j["height"] = s.height;
    }
    // Ratio and rate stay exact as texts, such as "16:9" and "30000/1001", rather than divided
    // into a number.
    if (p & KVX_HAS_ASPECT) j["display_aspect_ratio"] = std::to_string(s.dar_num) + ":" + std::to_string(s.dar_den);
    if (p & KVX_HAS_FRAME_RATE) j["frame_rate"] = std::to_string(s.fps_num) + "/" + std::to_string(s.fps_den);
    if (p & KVX_HAS_SCAN) j["scan"] = s.interlaced != 0 ? "interlaced" : "progressive";
    if (p & KVX_HAS_BIT_DEPTH) j["bit_depth"] = s.bit_depth;
    PutText(j, "chroma_subsampling", s.chroma);
    if (p & KVX_HAS_PRIMARIES) j["colour_primaries"] = s.primaries;
    if (p & KVX_HAS_TRANSFER) j["transfer_characteristics"] = s.transfer;
    if (p & KVX_HAS_MATRIX) j["matrix_coefficients"] = s.matrix;
    if (p & KVX_HAS_RANGE) j["colour_range"] = s.full_range != 0 ? "full" : "limited";
    PutText(j, "hdr_format", s.hdr_format);
    if (p & KVX_HAS_MASTERING) {
        const double* m = s.mastering;
        // The ten values are read in the order green, blue, red, white point, then maximum and
        // minimum luminance.
        j["mastering_display"] = {{"green_x", m[0]}, {"green_y", m[1]}, {"blue_x", m[2]},    {"blue_y", m[3]},
                                  {"red_x", m[4]},   {"red_y", m[5]},   {"white_x", m[6]},   {"white_y", m[7]},
                                  {"max_luminance_cd_m2", m[8]}, {"min_luminance_cd_m2", m[9]}};
    }
    if (p & KVX_HAS_MAX_CLL) j["max_cll_cd_m2"] = s.max_cll;
    if (p & KVX_HAS_MAX_FALL) j["max_fall_cd_m2"] = s.max_fall;
    if (p & KVX_HAS_SAMPLE_RATE) j["sample_rate_hz"] = s.sample_rate;
    if (p & KVX_HAS_CHANNELS) j["channels"] = s.channels;
    PutText(j, "channel_layout", s.channel_layout);
    if (p & KVX_HAS_JOC) j["joc"] = s.joc != 0;
    if (p & KVX_HAS_BIT_RATE) {
        j["bit_rate_bps"] = s.bit_rate;
        j["bit_rate_measured"] = s.bit_rate_measured != 0;
    }
    if (p & KVX_HAS_DURATION) j["duration_s"] = s.duration;
    // The same count is named "samples" for audio streams and "frames" for every other kind.
    if (p & KVX_HAS_FRAMES) j[s.kind == KVX_KIND_AUDIO ? "samples" : "frames"] = s.frames;
    PutText(j, "language", s.language);
    PutText(j, "title", s.title);
    if (p & KVX_HAS_DEFAULT) j["default"] = s.is_default != 0;
    if (p & KVX_HAS_FORCED) j["forced"] = s.is_forced != 0;
    if (p & KVX_HAS_CAPTIONS) j["closed_captions"] = s.captions != 0;
    return j;
}

void Flatten(const json& j, const std::string& prefix, std::vector<std::pair<std::string, std::string>>& rows) {
    // Object keys join with '.', array indexes take "[i]", and only scalars make rows, so an empty
    // "streams" or "chapters" array gives no row at all.
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            Flatten(it.value(), prefix.empty() ? it.key() : prefix + "." + it.key(), rows);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) Flatten(j[i], prefix + "[" + std::to_string(i) + "]", rows);
    } else {
        // A string is shown without its quotes; a number or boolean as JSON prints it, for example
        // "true" or "1920".
        rows.emplace_back(prefix, j.is_string() ? j.get<std::string>() : j.dump());
    }
}

}  // namespace

json FieldsJson(const KvxFields& f) {
    json j;
    PutText(j, "container", f.container);
    if (f.present & KVX_HAS_PLAYTIME) j["playtime_s"] = f.playtime;
    if (f.present & KVX_HAS_FILE_BIT_RATE) j["bit_rate_bps"] = f.bit_rate;
    // The size is written unconditionally, unlike the flagged fields around it.
    j["size_bytes"] = f.size;
    PutText(j, "writing_application", f.writing_app);
    PutText(j, "title", f.title);
    json streams = json::array();
    // The count is clamped to the array's length, so a larger stream_count never reads past
    // `streams`, and zero or a negative count gives an empty array.
    for (int i = 0; i < std::min(f.stream_count, static_cast<int32_t>(KVX_FIELD_STREAMS)); ++i)
        streams.push_back(StreamJson(f.streams[i]));
    j["streams"] = std::move(streams);
    json chapters = json::array();
    for (int i = 0; i < std::min(f.chapter_count, static_cast<int32_t>(KVX_FIELD_CHAPTERS)); ++i)
        chapters.push_back({{"start_s", f.chapters[i].start}, {"name", Text(f.chapters[i].name)}});
    j["chapters"] = std::move(chapters);
    return j;
}

std::vector<std::pair<std::string, std::string>> FieldRows(const nlohmann::ordered_json& fields) {
    std::vector<std::pair<std::string, std::string>> rows;
    Flatten(fields, "", rows);
    return rows;
}

}  // namespace kvx::desktop
