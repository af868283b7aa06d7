// SPDX-License-Identifier: MIT
// Matroska track entries: the types of all entries (first walk), then each
// entry's number, codec, codec private data, frame duration, picture and
// audio settings, content encodings and subtitle kinds and languages.
#include <algorithm>

#include "makeformat.h"
#include "matroska.h"

namespace kvx {
namespace {

// Track entries are read in two walks over the same elements, chosen by s.track_pass. The first
// walk only counts TrackEntry elements and stores each one's TrackType in entry_types, in file
// order. The second walk needs those types complete, because an entry's TrackType may follow its
// other fields. At each TrackEntry it picks the entry's type and its slot among tracks of that
// type, then sends each field to the MkvEntry and, for video and audio, to the video or audio
// slot. ApplyMkvEntry later copies an entry's naming and colour into a stream's fields where the
// stream states none.
constexpr uint32_t kVideoType = 1, kAudioType = 2, kSubtitleType = 17;

// The entry's slot among the entries of its own type (video and audio only),
// from the types the first walk listed; -1 beyond the tenth of its kind.
int SlotOfEntry(const MkvState& s, int index, uint32_t type) {
    if (index < 1 || index > s.entry_count || (type != kVideoType && type != kAudioType)) return -1;
    int rank = 0;
    // Counts the entries of this type up to and including `index` (1-based); for types {2,1,2} and
    // index 3 the rank is 2, so the slot is 1.
    for (int i = 0; i < index; ++i)
        if (s.entry_types[i] == type) ++rank;
    // Only the first kMkvSlots entries of a type get a slot; later ones, and subtitle or other
    // types, give -1 and so no track.
    return rank <= kMkvSlots ? rank - 1 : -1;
}

// Returns the video or audio slot through its MkvTrack base, so number, codec and codec private
// data are written the same way for both.
MkvTrack* EntryTrack(MkvState& s) {
    if (s.entry_slot < 0) return nullptr;
    if (s.entry_type == kVideoType) return &s.video[s.entry_slot];
    if (s.entry_type == kAudioType) return &s.audio[s.entry_slot];
    return nullptr;
}

MkvVideoTrack* EntryVideo(MkvState& s) {
    return s.entry_type == kVideoType && s.entry_slot >= 0 ? &s.video[s.entry_slot] : nullptr;
}

// After the first walk's cap the index can be kMkvEntries + 1, which gives nullptr here, so fields
// of untyped entries are dropped.
MkvEntry* Entry(MkvState& s) {
    return s.track_entry_index >= 1 && s.track_entry_index <= s.entry_count ? &s.entries[s.track_entry_index - 1]
                                                                            : nullptr;
}

// A colour code: 2 and 0 (where 0 is reserved or unspecified) state nothing.
std::optional<int> ColourCode(uint32_t value, bool zero_states) {
    // Codes above 255 are rejected; with zero_states a matrix of 0 is kept as 0, while a transfer
    // or primaries of 0 gives nullopt.
    if (value == 2 || (value == 0 && !zero_states) || value > 255) return std::nullopt;
    return static_cast<int>(value);
}

void OnEntryField(MkvState& s, const EbmlElement& e) {
    MkvEntry* entry = Entry(s);
    if (entry == nullptr) return;
    const ByteView head = s.head;
    double value = 0;
    switch (e.value) {
        case 0xD7: entry->number = ReadEbmlUnsigned(head, e); break;
        case 0x86: entry->codec = CopyEbmlString(head, e, 64); break;
        case 0x22B59C:
            entry->language = CopyEbmlString(head, e, 32);
            entry->language_stated = true;
            break;
        case 0x22B59D: entry->language_bcp47 = CopyEbmlString(head, e, 32); break;
        case 0x536E: entry->name = CopyEbmlString(head, e, 256); break;
        case 0x88: entry->is_default = ReadEbmlUnsigned(head, e) != 0; break;
        case 0x55AA: entry->is_forced = ReadEbmlUnsigned(head, e) != 0; break;
        case 0x55B1: entry->colour.matrix = ColourCode(ReadEbmlUnsigned(head, e), true); break;
        case 0x55BA: entry->colour.transfer = ColourCode(ReadEbmlUnsigned(head, e), false); break;
        case 0x55BB: entry->colour.primaries = ColourCode(ReadEbmlUnsigned(head, e), false); break;
        case 0x55B9: {
            const uint32_t range = ReadEbmlUnsigned(head, e);
            // 1 gives false and 2 gives true; any other value leaves full_range unset rather than
            // stating limited range.
            if (range == 1 || range == 2) entry->colour.full_range = range == 2;
            break;
        }
        // Clamped before the cast so a large value cannot turn negative.
        case 0x55BC: entry->max_cll = static_cast<int>(std::min<uint32_t>(ReadEbmlUnsigned(head, e), INT32_MAX)); break;
        case 0x55BD: entry->max_fall = static_cast<int>(std::min<uint32_t>(ReadEbmlUnsigned(head, e), INT32_MAX)); break;
        case 0x41E7: entry->addition_type = ReadEbmlUnsigned(head, e); break;
        case 0x41ED:
            // Only the addition type already read is checked, so the type must come before its
            // extra data within the entry.
            if (DataWithin(head, e) && (entry->addition_type == 0x64766343 || entry->addition_type == 0x64767643 ||
                                        entry->addition_type == 0))
                entry->dolby_vision = DolbyVisionText(head.data() + e.data, static_cast<size_t>(e.size));
            break;
        default:
            // Mastering metadata: chromaticities of red, green, blue and the
            // white point, then the luminance, into green, blue, red, white.
            if (e.value >= 0x55D1 && e.value <= 0x55DA && ReadEbmlFloat(head, e, value)) {
                // Maps ID order to array order: the red x at 0x55D1 goes to 4, the green x at
                // 0x55D3 to 0, and the luminance pair to 8 and 9.
                static const int kSlot[10] = {4, 5, 0, 1, 2, 3, 6, 7, 8, 9};
                entry->mastering[kSlot[e.value - 0x55D1]] = value;
                entry->has_mastering = true;
            }
            break;
    }
}

MkvAudioTrack* EntryAudio(MkvState& s) {
    return s.entry_type == kAudioType && s.entry_slot >= 0 ? &s.audio[s.entry_slot] : nullptr;
}

void CountSubtitle(MkvState& s, const std::string& codec) {
    if (codec.starts_with("S_VOBSUB")) ++s.vobsub_count;
    else if (codec.starts_with("S_TEXT/UTF8")) ++s.utf8_count;
    else if (codec.starts_with("S_SSA") || codec.starts_with("S_TEXT/SSA")) ++s.ssa_count;
    else if (codec.starts_with("S_TEXT/ASS")) ++s.ass_count;
}

// The sampling frequency as whole hertz; a value no 32-bit number holds gives 0.
uint32_t WholeHertz(double value) {
    // NaN fails both comparisons and gives 0; 44100.7 gives 44100.
    return value >= 0 && value < 4294967296.0 ? static_cast<uint32_t>(value) : 0;
}

void OnSecondPass(MkvState& s, const EbmlElement& e, int level) {
    const ByteView head = s.head;
    // TrackNumber, CodecID and Language thus reach both the entry record and the track or subtitle
    // handling below.
    if (e.value != 0xAE) OnEntryField(s, e);
    switch (e.value) {
        case 0xAE:  // TrackEntry
            // Uses the same level limit as the first walk, so both walks count the same entries
            // and the indexes match.
            if (level > 2) break;
            ++s.track_entry_index;
            // Entries beyond the typed list get type 0 and so slot -1.
            s.entry_type = s.track_entry_index <= s.entry_count ? s.entry_types[s.track_entry_index - 1] : 0;
            s.entry_slot = SlotOfEntry(s, s.track_entry_index, s.entry_type);
            if (MkvTrack* t = EntryTrack(s)) t->entry = s.track_entry_index;
            break;
        case 0xD7:  // TrackNumber
            if (MkvTrack* t = EntryTrack(s)) t->track_number = ReadEbmlUnsigned(head, e);
            break;
        case 0x83:  // TrackType
            // Counts grow only when TrackType is met, to the highest slot seen plus one.
            if (s.entry_type == kVideoType && s.entry_slot >= 0) s.video_count = std::max(s.video_count, s.entry_slot + 1);
            if (s.entry_type == kAudioType && s.entry_slot >= 0) s.audio_count = std::max(s.audio_count, s.entry_slot + 1);
            break;
        case 0x86: {  // CodecID
            const std::string codec = CopyEbmlString(head, e, 256);
            // Keeps at most 79 characters of the ID.
            if (MkvTrack* t = EntryTrack(s)) t->codecidname = codec.substr(0, 79);
            if (s.entry_type == kSubtitleType) CountSubtitle(s, codec);
            break;
        }
        case 0x63A2:  // CodecPrivate: the first of a track counts
            // The position refers to s.head, and DataWithin requires the data to lie inside it.
            if (MkvTrack* t = EntryTrack(s); t != nullptr && t->codec_private_pos == 0 && DataWithin(head, e)) {
                t->codec_private_pos = e.data;
                t->codec_private_length = static_cast<uint32_t>(e.size);
            }
            break;
        case 0x23E383:  // DefaultDuration
            if (MkvVideoTrack* v = EntryVideo(s)) {
                v->default_duration = ReadEbmlUnsigned(head, e);
                // DefaultDuration is in nanoseconds: 41708333 gives about 23.976 fps.
                if (v->default_duration != 0) v->fps = 1000000000.0 / v->default_duration;
            }
            break;
        case 0xB0:
            if (MkvVideoTrack* v = EntryVideo(s)) v->pixel_width = ReadEbmlUnsigned(head, e);
            break;
        case 0xBA:
            if (MkvVideoTrack* v = EntryVideo(s)) v->pixel_height = ReadEbmlUnsigned(head, e);
            break;
        case 0x54B0:
            if (MkvVideoTrack* v = EntryVideo(s)) v->display_width = ReadEbmlUnsigned(head, e);
            break;
        case 0x54BA:
            if (MkvVideoTrack* v = EntryVideo(s)) v->display_height = ReadEbmlUnsigned(head, e);
            break;
        case 0xB5:  // SamplingFrequency, fraction dropped
            if (MkvAudioTrack* a = EntryAudio(s)) {
                double value = 0;
                if (ReadEbmlFloat(head, e, value)) a->sampling_frequency = WholeHertz(value);
            }
            break;
        case 0x9F:
            if (MkvAudioTrack* a = EntryAudio(s)) a->channels = static_cast<uint16_t>(ReadEbmlUnsigned(head, e));
            break;
        case 0x6264:
            if (MkvAudioTrack* a = EntryAudio(s)) a->bit_depth = static_cast<uint16_t>(ReadEbmlUnsigned(head, e));
            break;
        case 0x6D80:  // ContentEncodings: a video track keeps its last, the others their first
            // Overwritten on each ContentEncodings, so a video track keeps the last one.
            if (MkvVideoTrack* v = EntryVideo(s)) v->contentencodings_pos = e.position;
            if (MkvAudioTrack* a = EntryAudio(s); a != nullptr && a->contentencodings_pos == 0)
                a->contentencodings_pos = e.position;
            if (s.entry_type == kSubtitleType && s.subtitle_contentencodings_pos == 0)
                s.subtitle_contentencodings_pos = e.position;
            break;
        case 0x22B59C:  // Language
            if (s.entry_type == kSubtitleType) {
                AppendText(s.subtitle_languages, CopyEbmlString(head, e, 64), kJoinComma);
                // The cut is by bytes and may end inside a language code.
                if (s.subtitle_languages.size() > 127) s.subtitle_languages.resize(127);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void ApplyMkvEntry(const MkvState& s, int index, StreamFields& f) {
    if (index < 1 || index > s.entry_count) return;
    const MkvEntry& e = s.entries[index - 1];
    f.id = e.number;
    // The ISO 639-2 code that every container gives; the BCP 47 tag alone
    // where the entry states no Language of its own.
    f.language = e.language_bcp47.empty() || e.language_stated ? e.language : e.language_bcp47;
    f.title = e.name;
    f.is_default = e.is_default;
    f.is_forced = e.is_forced;
    // The container's colour description where the stream's own states none.
    if (!f.colour.primaries) f.colour.primaries = e.colour.primaries;
    if (!f.colour.transfer) f.colour.transfer = e.colour.transfer;
    if (!f.colour.matrix) f.colour.matrix = e.colour.matrix;
    if (!f.colour.full_range) f.colour.full_range = e.colour.full_range;
    if (e.has_mastering && !f.mastering) f.mastering = e.mastering;
    if (e.max_cll && !f.max_cll) f.max_cll = e.max_cll;
    if (e.max_fall && !f.max_fall) f.max_fall = e.max_fall;
    SetHdrFromColour(f);
    // A Dolby Vision description from the entry replaces whatever SetHdrFromColour derived.
    if (!e.dolby_vision.empty()) f.hdr_format = e.dolby_vision;
}

void OnTrackElement(MkvState& s, const EbmlElement& e, int level) {
    // Any pass other than 1 is the first walk.
    if (s.track_pass == 1) {
        OnSecondPass(s, e, level);
        return;
    }
    // First walk: one type per entry, in file order.
    if (e.value == 0xAE && level <= 2) {
        // The index saturates one past the list, so a later TrackType is not stored and
        // entry_count stays at kMkvEntries.
        if (s.track_entry_index < kMkvEntries) ++s.track_entry_index;
        else s.track_entry_index = kMkvEntries + 1;  // entries beyond the list are not typed
        s.entry_count = std::min(s.track_entry_index, kMkvEntries);
    } else if (e.value == 0x83 && s.track_entry_index >= 1 && s.track_entry_index <= kMkvEntries) {
        s.entry_types[s.track_entry_index - 1] = ReadEbmlUnsigned(s.head, e);
    }
}

}  // namespace kvx
