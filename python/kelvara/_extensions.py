# SPDX-License-Identifier: MIT
# What the programs decide from a file's extension: which files a folder walk
# takes, and the notice for an extension that does not fit the content.
# The same rules as the programs' own; the parity tests hold them together.
from . import _abi

# Extensions (with their dot, lowered) that a folder walk takes; so does any
# extension starting with ".of".
LISTED = frozenset(
    b".mpeg .mpg .ts .m2ts .m2p .m2v .m1v .vob .avi .ogm .ogg .wmv .wma .asf .mkv .rm .rmvb .mp3 "
    b".mp2 .ac3 .dts .wav .rmp .ape .wv .tta .mpc .flac .tak .opus .m2t .mov .m4a .mp4 .qt .3gp "
    b".3g2 .flv .dff .dsf .wsd .msf .aac .ec3 .eac3 .loas .latm".split())

# FILETYPE name: (extensions that fit, the extension the notice names).
_FITTING = {
    "FILETYPE_MPEG1": ((".mpg", ".mpeg", ".vob", ".m2p"), ".mpg"),
    "FILETYPE_MPEG1VCD": ((".mpg", ".mpeg", ".vob", ".m2p"), ".mpg"),
    "FILETYPE_MPEG2": ((".mpg", ".mpeg", ".vob", ".m2p"), ".mpg"),
    "FILETYPE_MPEG": ((".mpg", ".mpeg", ".vob", ".m2p"), ".mpg"),
    "FILETYPE_AVI": ((".avi",), ".avi"),
    "FILETYPE_OGGMEDIA": ((".ogm",), ".ogm"),
    "FILETYPE_MATROSKA": ((".mkv",), ".mkv"),
    "FILETYPE_REALMEDIA": ((".rm",), ".rm"),
    "FILETYPE_QUICKTIME": ((".mov", ".m4a", ".mp4", ".qt"), ".mov"),
    "FILETYPE_AAC": ((".m4a",), ".m4a"),
    "FILETYPE_3GPP2": ((".3g2", ".3gp"), ".3gp"),
    "FILETYPE_MPEG4": ((".mp4",), ".mp4"),
    "FILETYPE_MPEG2_TS": ((".ts",), ".ts"),
    "FILETYPE_MPEG2_M2TS": ((".m2ts",), ".m2ts"),
}
FITTING = {_abi.FILETYPE_CODES[name]: rule for name, rule in _FITTING.items()}
_WMV = _abi.FILETYPE_CODES["FILETYPE_WMV"]


def _lower_ascii(data):
    # bytes.lower() changes A-Z only, as the programs do with extensions.
    return data.lower()


def extension_of(name):
    """The extension of a file name (bytes or str) with its dot; empty when
    it has none."""
    dot = name.rfind(b"." if isinstance(name, bytes) else ".")
    return name[dot:] if dot >= 0 else name[:0]


def is_listed(name):
    """Whether a folder walk takes a file of this name (bytes)."""
    ext = _lower_ascii(extension_of(name))
    return ext.startswith(b".of") or ext in LISTED


# Labels of the bare AAC streams that share FILETYPE_AAC with MPEG-4 audio.
AAC_STREAM_LABELS = frozenset((b"[AAC(ADTS)]", b"[AAC(LOAS)]"))
_AAC_STREAM = ((".aac", ".adts", ".loas", ".latm"), ".aac")
_AAC = _abi.FILETYPE_CODES["FILETYPE_AAC"]


def notice(filetype, video_count, name, label=b""):
    """"[EXT .mpg->.avi]" when the extension of `name` (str) does not fit the
    detected content, "" otherwise.  An ASF file without video named ".wmv"
    gets the ".wma" notice; a bare AAC stream (its record's `label`) fits
    ".aac", ".adts", ".loas" and ".latm"."""
    ext = _lower_ascii(extension_of(name).encode("utf-8", "surrogatepass")).decode("utf-8", "surrogatepass")
    target = None
    if filetype == _AAC and label in AAC_STREAM_LABELS:
        fitting, named = _AAC_STREAM
        if ext not in fitting:
            target = named
    elif filetype == _WMV:
        if video_count > 0:
            target = ".wmv" if ext != ".wmv" else None
        elif ext == ".wmv":
            target = ".wma"
    elif filetype in FITTING:
        fitting, named = FITTING[filetype]
        if ext not in fitting:
            target = named
    return "[EXT %s->%s]" % (ext, target) if target else ""
