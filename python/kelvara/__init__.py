# SPDX-License-Identifier: MIT
"""What is inside media files: Kelvara's analysis library for Python.

    >>> import kelvara
    >>> info = kelvara.analyze("clip.avi")
    >>> info["filetype_name"], info["video"], info["playtime"]

analyze(path) gives the record that ``kvxinfo --json`` prints for a file, as
a dict with the same keys and values; scan(folder) gives them for every media
file of a folder, walked as kvxinfo walks it.  The reading options are
kvxinfo's, with "_" for "-": delay_ms, pts, samples, metaseek, flv_force,
mpeg_read_mb and wmv_read_mb.  The library is the installed libkvx.so, bound
with ctypes; KELVARA_PROGRAM_DIR names another program folder (one holding
libkvx.so and kvx-codec.ini), as for the programs.
"""
import codecs
import math
import os
import stat

from . import _abi, _extensions, _library

__all__ = ["Error", "analyze", "record", "scan", "walk", "library_version"]

_FLAGS = ("delay_ms", "pts", "samples", "metaseek", "flv_force")
_READ_SIZES = {"mpeg_read_mb": (2, 100), "wmv_read_mb": (10, 100)}
_CODES = _abi.FILETYPE_CODES
# The codes of a file that was not analysed: a read or memory failure, a file
# that cannot be opened, a path too long for the record.
_FAILED = frozenset((_CODES["FILETYPE_ERROR"], _CODES["FILETYPE_OPENFAILED"], _CODES["FILETYPE_LONGPATH"]))


class Error(Exception):
    """A file the library could not analyse.  The message is the library's
    (for example "ファイルをオープンできません"); `path` is the path as given,
    `filetype` the library's code and `record` the whole record."""

    def __init__(self, message, path, record):
        super().__init__(message)
        self.path = path
        self.filetype = record["filetype"]
        self.record = record


def library_version():
    """The library's version number (200601)."""
    return _library.library_version()


def _checked_options(function, options):
    for key, value in options.items():
        if key in _FLAGS:
            continue
        if key not in _READ_SIZES:
            raise TypeError("%s() got an unexpected keyword argument '%s'" % (function, key))
        low, high = _READ_SIZES[key]
        if isinstance(value, bool) or not isinstance(value, int) or not low <= value <= high:
            raise ValueError("%s takes a whole number from %d to %d" % (key, low, high))
    return options


def _cp932(field):
    # CP932 record text as str.  A byte that is not CP932 becomes U+FFFD, one
    # for each byte, as in the programs; Python's table knows five single
    # bytes (0x80, 0xA0, 0xFD-0xFF) that CP932 leaves undefined.
    text = field.decode("cp932", "kelvara-byte")
    return text.translate(_UNDEFINED) if _UNDEFINED_CHARS.intersection(text) else text


def _replace_one_byte(error):
    return "\ufffd", error.start + 1


codecs.register_error("kelvara-byte", _replace_one_byte)
_UNDEFINED_CHARS = frozenset("\x80\uf8f0\uf8f1\uf8f2\uf8f3")
_UNDEFINED = {ord(c): "\ufffd" for c in _UNDEFINED_CHARS}


def _lines(field, count, capacity):
    return [_cp932(field[i].value) for i in range(max(0, min(count, capacity)))]


_HAS = _abi.HAS_BITS
_KINDS = {1: "video", 2: "audio", 3: "subtitle"}
_MASTERING = ("green_x", "green_y", "blue_x", "blue_y", "red_x", "red_y", "white_x", "white_y",
              "max_luminance_cd_m2", "min_luminance_cd_m2")


def _utf8(field):
    return field.decode("utf-8", "replace")


def _stream_dict(s):
    """One stream's fields, named and ordered as kvxinfo --json writes them."""
    has = lambda bit: s.present & _HAS[bit]
    d = {"kind": _KINDS.get(s.kind, "data")}
    if has("KVX_HAS_ID"):
        d["id"] = s.id
    for key, value in (("codec", s.codec), ("profile", s.profile), ("level", s.level)):
        if value:
            d[key] = _utf8(value)
    if has("KVX_HAS_SIZE"):
        d["width"], d["height"] = s.width, s.height
    if has("KVX_HAS_ASPECT"):
        d["display_aspect_ratio"] = "%d:%d" % (s.dar_num, s.dar_den)
    if has("KVX_HAS_FRAME_RATE"):
        d["frame_rate"] = "%d/%d" % (s.fps_num, s.fps_den)
    if has("KVX_HAS_SCAN"):
        d["scan"] = "interlaced" if s.interlaced else "progressive"
    if has("KVX_HAS_BIT_DEPTH"):
        d["bit_depth"] = s.bit_depth
    if s.chroma:
        d["chroma_subsampling"] = _utf8(s.chroma)
    for bit, key, value in (("KVX_HAS_PRIMARIES", "colour_primaries", s.primaries),
                            ("KVX_HAS_TRANSFER", "transfer_characteristics", s.transfer),
                            ("KVX_HAS_MATRIX", "matrix_coefficients", s.matrix)):
        if has(bit):
            d[key] = value
    if has("KVX_HAS_RANGE"):
        d["colour_range"] = "full" if s.full_range else "limited"
    if s.hdr_format:
        d["hdr_format"] = _utf8(s.hdr_format)
    if has("KVX_HAS_MASTERING"):
        d["mastering_display"] = dict(zip(_MASTERING, list(s.mastering)))
    if has("KVX_HAS_MAX_CLL"):
        d["max_cll_cd_m2"] = s.max_cll
    if has("KVX_HAS_MAX_FALL"):
        d["max_fall_cd_m2"] = s.max_fall
    if has("KVX_HAS_SAMPLE_RATE"):
        d["sample_rate_hz"] = s.sample_rate
    if has("KVX_HAS_CHANNELS"):
        d["channels"] = s.channels
    if s.channel_layout:
        d["channel_layout"] = _utf8(s.channel_layout)
    if has("KVX_HAS_JOC"):
        d["joc"] = bool(s.joc)
    if has("KVX_HAS_BIT_RATE"):
        d["bit_rate_bps"] = s.bit_rate
        d["bit_rate_measured"] = bool(s.bit_rate_measured)
    if has("KVX_HAS_DURATION"):
        d["duration_s"] = s.duration
    if has("KVX_HAS_FRAMES"):
        d["samples" if s.kind == 2 else "frames"] = s.frames
    for key, value in (("language", s.language), ("title", s.title)):
        if value:
            d[key] = _utf8(value)
    for bit, key, value in (("KVX_HAS_DEFAULT", "default", s.is_default), ("KVX_HAS_FORCED", "forced", s.is_forced),
                            ("KVX_HAS_CAPTIONS", "closed_captions", s.captions)):
        if has(bit):
            d[key] = bool(value)
    return d


def _fields_dict(f):
    """The file-level fields, the streams and the chapters."""
    d = {}
    if f.container:
        d["container"] = _utf8(f.container)
    if f.present & _HAS["KVX_HAS_PLAYTIME"]:
        d["playtime_s"] = f.playtime
    if f.present & _HAS["KVX_HAS_FILE_BIT_RATE"]:
        d["bit_rate_bps"] = f.bit_rate
    d["size_bytes"] = f.size
    if f.writing_app:
        d["writing_application"] = _utf8(f.writing_app)
    if f.title:
        d["title"] = _utf8(f.title)
    d["streams"] = [_stream_dict(f.streams[i])
                    for i in range(max(0, min(f.stream_count, _abi.SIZES["KVX_FIELD_STREAMS"])))]
    d["chapters"] = [{"start_s": f.chapters[i].start, "name": _utf8(f.chapters[i].name)}
                     for i in range(max(0, min(f.chapter_count, _abi.SIZES["KVX_FIELD_CHAPTERS"])))]
    return d


def _record_of(info, path_bytes, fields=None):
    name = path_bytes.rpartition(b"/")[2]
    try:
        notice = _extensions.notice(info.filetype, info.video_count, name.decode("utf-8"), bytes(info.label))
    except UnicodeDecodeError:
        notice = ""
    playtime = info.playtime
    return {
        "path": path_bytes.decode("utf-8", "replace"),
        "filetype": info.filetype,
        "filetype_name": _abi.FILETYPE_NAMES.get(info.filetype, "FILETYPE_?"),
        "label": _cp932(info.label),
        "format": _lines(info.format_line, info.format_count, _abi.SIZES["KVX_FORMAT_LINES"]),
        "video": _lines(info.video_line, info.video_count, _abi.SIZES["KVX_STREAM_LINES"]),
        "audio": _lines(info.audio_line, info.audio_count, _abi.SIZES["KVX_STREAM_LINES"]),
        "writing_app": _cp932(info.writing_app),
        "extra": _lines(info.extra_line, info.extra_count, _abi.SIZES["KVX_STREAM_LINES"]),
        "playtime": playtime if math.isfinite(playtime) else None,
        "filesize": info.filesize,
        "extension_notice": notice,
        **_fields_dict(fields if fields is not None else _library.KvxFields()),
    }


def _long_path_record(units):
    # The library's refusal of a path longer than its record, which callers
    # give themselves: the path is never cut to fit.
    info = _library.FileInfo()
    info.filetype = _CODES["FILETYPE_LONGPATH"]
    info.format_count = 1
    text = "ファイル名(フルパス)が長すます(%d) %dまでです" % (units, _abi.SIZES["KVX_PATH_UNITS"])
    info.format_line[0].value = text.encode("cp932")
    return info


def _analyze_bytes(path_bytes, options):
    try:
        text = path_bytes.decode("utf-8")
    except UnicodeDecodeError:
        # No UTF-16 form: reported as a file that cannot be opened.
        return _record_of(_library.open_failed_record(), path_bytes)
    units = _library.utf16_units(text)
    if len(units) > _abi.SIZES["KVX_PATH_UNITS"]:
        return _record_of(_long_path_record(len(units)), path_bytes)
    info, fields = _library.analyze_units(units, options)
    return _record_of(info, path_bytes, fields)


def record(path, **options):
    """The record of one file as ``kvxinfo --json`` prints it, also for a
    file that could not be analysed (its code and the library's message in
    "format").  `path` is str, bytes or a path object."""
    _checked_options("record", options)
    return _analyze_bytes(os.fsencode(path), options)


def analyze(path, **options):
    """The record of one file as ``kvxinfo --json`` prints it.  Raises Error,
    with the library's message, for a file that could not be analysed: one
    that is missing or not a regular file, a name that is not UTF-8, a path
    longer than the library's 256 UTF-16 units, a read failure.  A file of a
    kind the library does not know is no error: its record says so."""
    _checked_options("analyze", options)
    result = _analyze_bytes(os.fsencode(path), options)
    if result["filetype"] in _FAILED:
        message = result["format"][0] if result["format"] else result["filetype_name"]
        raise Error(message, path, result)
    return result


def _walk_folder(folder, seen):
    # Media files of a folder and its sub-folders, in name order.  Hidden
    # entries are skipped and symbolic links to folders are not followed, so
    # a walk never comes back into a folder it is already in; a folder that
    # cannot be read is passed over.
    try:
        st = os.stat(folder)
    except OSError:
        return
    if (st.st_dev, st.st_ino) in seen:
        return
    seen.add((st.st_dev, st.st_ino))
    entries = []
    try:
        with os.scandir(folder) as it:
            while True:
                try:
                    entries.append(next(it))
                except StopIteration:
                    break
                except OSError:
                    break
    except OSError:
        return
    entries.sort(key=lambda e: e.name)
    for e in entries:
        if not e.name or e.name.startswith(b"."):
            continue
        try:
            link, folder_entry = e.is_symlink(), e.is_dir()
        except OSError:
            continue
        if link and folder_entry:
            continue
        if folder_entry:
            yield from _walk_folder(e.path, seen)
        elif _is_file(e) and _extensions.is_listed(e.name):
            yield e.path


def _is_file(entry):
    try:
        return entry.is_file()
    except OSError:
        return False


def _paths(path):
    given = os.fsencode(path)
    try:
        is_folder = stat.S_ISDIR(os.stat(given).st_mode)
    except (OSError, ValueError):
        is_folder = False
    if is_folder:
        yield from _walk_folder(given, set())
    else:
        yield given


def walk(folder):
    """The paths that scan(folder) analyses, in its order: the media files of
    the folder and its sub-folders, or `folder` itself when it is no folder.
    Paths are bytes for a bytes folder, str otherwise."""
    as_bytes = isinstance(folder, bytes)
    for path in _paths(folder):
        yield path if as_bytes else os.fsdecode(path)


def scan(folder, **options):
    """The records of the media files of a folder and its sub-folders, as
    ``kvxinfo --json FOLDER`` prints them, in the same order.  A file that
    cannot be analysed is yielded too, with its code and the library's
    message, so that one bad file never stops a walk."""
    _checked_options("scan", options)
    for path in _paths(folder):
        yield _analyze_bytes(path, options)
