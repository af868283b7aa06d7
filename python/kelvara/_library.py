# SPDX-License-Identifier: MIT
# The analysis library bound with ctypes: where it is, the record it fills,
# and one file's detection and analysis.
import ctypes
import os

from . import _abi, _layout

_LINE = _abi.SIZES["KVX_LINE_BYTES"]
_STREAMS = _abi.SIZES["KVX_STREAM_LINES"]


class FileInfo(ctypes.Structure):
    """The library's record of one file, byte for byte."""

    _fields_ = [
        ("path", ctypes.c_uint16 * _abi.SIZES["KVX_PATH_UNITS"]),
        ("filetype", ctypes.c_int32),
        ("label", ctypes.c_char * _abi.SIZES["KVX_LABEL_BYTES"]),
        ("format_line", (ctypes.c_char * _LINE) * _abi.SIZES["KVX_FORMAT_LINES"]),
        ("format_count", ctypes.c_int32),
        ("comment", ctypes.c_char * _abi.SIZES["KVX_COMMENT_BYTES"]),
        ("video_line", (ctypes.c_char * _LINE) * _STREAMS),
        ("video_count", ctypes.c_int32),
        ("audio_line", (ctypes.c_char * _LINE) * _STREAMS),
        ("audio_count", ctypes.c_int32),
        ("writing_app", ctypes.c_char * _LINE),
        ("extra_line", (ctypes.c_char * _LINE) * _STREAMS),
        ("extra_count", ctypes.c_int32),
        ("reserved", ctypes.c_int32),
        ("playtime", ctypes.c_double),
        ("options", ctypes.c_uint32),
        ("max_read_size", ctypes.c_uint32),
        ("end_position", ctypes.c_uint64),
        ("filesize", ctypes.c_uint64),
    ]


class KvxStream(ctypes.Structure):
    """One stream of the structured view, byte for byte."""

    _fields_ = [
        ("present", ctypes.c_uint64), ("kind", ctypes.c_int32), ("reserved", ctypes.c_int32),
        ("id", ctypes.c_int64), ("codec", ctypes.c_char * 32), ("profile", ctypes.c_char * 32),
        ("level", ctypes.c_char * 16), ("width", ctypes.c_int32), ("height", ctypes.c_int32),
        ("dar_num", ctypes.c_int32), ("dar_den", ctypes.c_int32), ("fps_num", ctypes.c_int32),
        ("fps_den", ctypes.c_int32), ("interlaced", ctypes.c_int32), ("bit_depth", ctypes.c_int32),
        ("chroma", ctypes.c_char * 8), ("primaries", ctypes.c_int32), ("transfer", ctypes.c_int32),
        ("matrix", ctypes.c_int32), ("full_range", ctypes.c_int32), ("hdr_format", ctypes.c_char * 48),
        ("mastering", ctypes.c_double * 10), ("max_cll", ctypes.c_int32), ("max_fall", ctypes.c_int32),
        ("sample_rate", ctypes.c_int32), ("channels", ctypes.c_int32), ("channel_layout", ctypes.c_char * 32),
        ("bit_rate", ctypes.c_double), ("bit_rate_measured", ctypes.c_int32), ("is_default", ctypes.c_int32),
        ("duration", ctypes.c_double), ("frames", ctypes.c_int64), ("language", ctypes.c_char * 16),
        ("title", ctypes.c_char * _abi.SIZES["KVX_STREAM_TITLE"]), ("is_forced", ctypes.c_int32),
        ("captions", ctypes.c_int32), ("joc", ctypes.c_int32), ("reserved2", ctypes.c_int32),
    ]


class KvxChapter(ctypes.Structure):
    _fields_ = [("start", ctypes.c_double), ("name", ctypes.c_char * _abi.SIZES["KVX_CHAPTER_NAME"])]


class KvxFields(ctypes.Structure):
    """The structured view of one file, byte for byte."""

    _fields_ = [
        ("version", ctypes.c_int32), ("present", ctypes.c_uint32), ("container", ctypes.c_char * 16),
        ("playtime", ctypes.c_double), ("bit_rate", ctypes.c_double), ("size", ctypes.c_uint64),
        ("writing_app", ctypes.c_char * _abi.SIZES["KVX_FIELD_TEXT"]),
        ("title", ctypes.c_char * _abi.SIZES["KVX_FIELD_TEXT"]),
        ("stream_count", ctypes.c_int32), ("chapter_count", ctypes.c_int32),
        ("streams", KvxStream * _abi.SIZES["KVX_FIELD_STREAMS"]),
        ("chapters", KvxChapter * _abi.SIZES["KVX_FIELD_CHAPTERS"]),
    ]


def _check_layout():
    # The header's own size and offset checks, held against this mirror: a
    # record that differs by one byte would be read as garbage.
    if ctypes.sizeof(FileInfo) != _abi.RECORD_SIZE:
        raise ImportError("kelvara: FileInfo is %d bytes, the library's record %d"
                          % (ctypes.sizeof(FileInfo), _abi.RECORD_SIZE))
    for name, offset in _abi.OFFSETS.items():
        if getattr(FileInfo, name).offset != offset:
            raise ImportError("kelvara: FileInfo.%s lies at %d, the library's at %d"
                              % (name, getattr(FileInfo, name).offset, offset))
    structs = {"KvxStream": KvxStream, "KvxFields": KvxFields, "KvxChapter": KvxChapter}
    for name, size in _abi.STRUCT_SIZES.items():
        if ctypes.sizeof(structs[name]) != size:
            raise ImportError("kelvara: %s is %d bytes, the library's %d" % (name, ctypes.sizeof(structs[name]), size))
    for key, offset in _abi.STRUCT_OFFSETS.items():
        struct, field = key.split(".")
        if getattr(structs[struct], field).offset != offset:
            raise ImportError("kelvara: %s lies at %d, the library's at %d" % (key, getattr(structs[struct], field).offset, offset))


_check_layout()


def program_folder():
    """The folder of the library and the codec table: KELVARA_PROGRAM_DIR when
    set, as for the programs, otherwise the installed program folder."""
    folder = os.environ.get("KELVARA_PROGRAM_DIR")
    if not folder:
        here = os.path.dirname(os.path.abspath(__file__))
        folder = os.path.normpath(os.path.join(here, _layout.PROGRAM_FOLDER))
    return folder


def _load(folder):
    path = os.path.join(folder, "libkvx.so")
    try:
        lib = ctypes.CDLL(path)
    except OSError as error:
        raise ImportError("kelvara: libkvx.soがありません (%s: %s)" % (path, error)) from None
    record = ctypes.POINTER(FileInfo)
    for name, result, arguments in (
        ("GetDllVersion", ctypes.c_int32, []),
        ("Init", None, []),
        ("SetPath", None, [ctypes.POINTER(ctypes.c_uint16)]),
        ("GetFileFormat", None, [record]),
        ("GetInfo", ctypes.c_int32, [record]),
        ("GetInfoFields", ctypes.c_int32, [record, ctypes.POINTER(KvxFields)]),
    ):
        function = getattr(lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


def utf16_units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]


_FOLDER = program_folder()
_LIB = _load(_FOLDER)
# The codec table lives in the program folder; the library takes at most
# 255 units of its name.
_folder_units = utf16_units(os.fsdecode(_FOLDER).rstrip("/") + "/")[:255]
_LIB.SetPath((ctypes.c_uint16 * (len(_folder_units) + 1))(*_folder_units, 0))
_LIB.Init()


def library_version():
    return _LIB.GetDllVersion()


def apply_read_options(info, options):
    """Sets the option bits and read size that concern the detected code."""
    code = info.filetype
    names = _abi.FILETYPE_CODES
    if code == names["FILETYPE_MPEG2"]:
        for key, bit in (("delay_ms", "OPT_DELAY_MS"), ("pts", "OPT_DELAY_PTS"),
                         ("samples", "OPT_DELAY_SAMPLES")):
            if options.get(key):
                info.options |= _abi.OPTIONS[bit]
    if code in (names["FILETYPE_MPEG2"], names["FILETYPE_MPEG1"], names["FILETYPE_MPEG1VCD"],
                names["FILETYPE_MPEG"]):
        if options.get("mpeg_read_mb"):
            info.max_read_size = options["mpeg_read_mb"] << 20
    elif code in (names["FILETYPE_WMV"], names["FILETYPE_WMA"]):
        if options.get("wmv_read_mb"):
            info.max_read_size = options["wmv_read_mb"] << 20
    elif code == names["FILETYPE_WAVPACK"]:
        if options.get("metaseek"):
            info.options |= _abi.OPTIONS["OPT_WAVPACK_METASEEK"]
    elif code == names["FILETYPE_FLV"]:
        if options.get("flv_force"):
            info.options |= _abi.OPTIONS["OPT_FLV_FORCE_PLAYTIME"]


def analyze_units(units, options):
    """Detection, the reading options of the detected code, and the analysis
    of the file whose path is `units` (at most the record's 256), with its
    structured view: the record and a KvxFields."""
    info = FileInfo()
    fields = KvxFields()
    info.path[:len(units)] = units
    _LIB.GetFileFormat(ctypes.byref(info))
    if info.filetype != _abi.FILETYPE_CODES["FILETYPE_OPENFAILED"]:
        apply_read_options(info, options)
        _LIB.GetInfoFields(ctypes.byref(info), ctypes.byref(fields))
    return info, fields


def open_failed_record():
    """The library's record of a file it cannot open (an empty path never
    opens): what a caller reports for a name that has no UTF-16 form."""
    failed, _ = analyze_units([], {})
    info = FileInfo()
    info.filetype = failed.filetype
    info.format_count = 1
    info.format_line[0].value = failed.format_line[0].value
    return info
