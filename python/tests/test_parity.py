# SPDX-License-Identifier: MIT
# The module against kvxinfo --json: the same records for every sample, with
# every reading option, for a folder walk full of awkward entries, and for
# the files that cannot be analysed (which raise with the library's message).
import collections
import ctypes
import os
import pathlib

import pytest

import kelvara

OPTION_SETS = [
    ({}, []),
    ({"delay_ms": True, "pts": True, "samples": True}, ["--delay-ms", "--pts", "--samples"]),
    ({"pts": True}, ["--pts"]),
    ({"metaseek": True}, ["--metaseek"]),
    ({"flv_force": True}, ["--flv-force"]),
    ({"mpeg_read_mb": 2, "wmv_read_mb": 100}, ["--mpeg-read-mb", "2", "--wmv-read-mb", "100"]),
]


@pytest.mark.parametrize("options,flags", OPTION_SETS, ids=lambda v: " ".join(v) if isinstance(v, list) else None)
def test_every_sample_gives_the_record_of_kvxinfo(samples, kvxinfo_json, options, flags):
    _, paths = samples
    expected = kvxinfo_json(*flags, *paths, expect_status=0)
    assert [kelvara.analyze(p, **options) for p in paths] == expected


def test_scan_of_the_samples_folder_is_kvxinfo_walking_it(samples, kvxinfo_json):
    folder, _ = samples
    expected = kvxinfo_json(folder, expect_status=0)
    assert list(kelvara.scan(folder)) == expected
    assert [r["path"] for r in expected] == list(kelvara.walk(folder))


# Extensions to name copies of the samples by: every one a folder walk takes,
# upper case, others it leaves, and none.
EXTENSIONS = (
    ".mpeg .mpg .MPG .ts .m2ts .m2p .m2v .m1v .vob .avi .AVI .ogm .ogg .wmv .WMV .wma .asf .mkv .rm .rmvb "
    ".mp3 .mp2 .ac3 .dts .wav .rmp .ape .wv .tta .mpc .flac .tak .opus .m2t .mov .m4a .mp4 .qt .3gp .3g2 "
    ".flv .dff .dsf .wsd .msf .ofr .OFS .of .mka .webm .m4v .mts .aac .oga .txt .mp4a .mpg2"
).split() + [""]


def _awkward_folder(root, samples_by_code):
    """A folder holding a copy (a link) of one sample of each code under every
    extension, and the entries a walk must skip or report as failures."""
    os.mkdir(root / "sub")
    os.mkdir(root / "sub" / "deeper")
    for code, paths in samples_by_code.items():
        for i, ext in enumerate(EXTENSIONS):
            target = paths[i % len(paths)]  # WMV: files with and without video
            folder = root if i % 3 == 0 else root / "sub" / "deeper" if i % 5 == 0 else root / "sub"
            os.symlink(os.path.abspath(target), folder / ("c%d%s" % (code, ext)))
    any_sample = os.path.abspath(next(iter(samples_by_code.values()))[0])
    os.mkdir(root / ".hidden")
    os.symlink(any_sample, root / ".hidden" / "in_hidden.avi")
    os.symlink(any_sample, root / ".hidden.avi")
    os.symlink(root / "sub", root / "link_to_folder")
    os.symlink(root / "nowhere.avi", root / "dangling.avi")
    os.mkfifo(root / "pipe.avi")
    (root / "empty.mp3").write_bytes(b"")
    (root / "動画.MKV").symlink_to(any_sample)
    with open(os.path.join(bytes(root), b"caf\xe9 \xff.avi"), "wb") as f:  # no UTF-8: cannot be opened
        f.write(b"RIFF")
    deep = root
    while len(str(deep)) < 300:  # a path longer than the record holds
        deep = deep / ("d" * 40)
    deep.mkdir(parents=True)
    (deep / "long.avi").symlink_to(any_sample)


def test_a_walk_full_of_awkward_entries_is_the_walk_of_kvxinfo(samples, kvxinfo_json, tmp_path):
    _, paths = samples
    by_code = collections.defaultdict(list)
    for path, record in zip(paths, kvxinfo_json(*paths)):
        by_code[record["filetype"]].append(path)
    wmv = kelvara._abi.FILETYPE_CODES["FILETYPE_WMV"]
    assert {len(kelvara.analyze(p)["video"]) > 0 for p in by_code[wmv]} == {True, False}
    _awkward_folder(tmp_path, by_code)

    expected = kvxinfo_json(str(tmp_path), expect_status=1)
    codes = collections.Counter(r["filetype_name"] for r in expected)
    assert codes["FILETYPE_OPENFAILED"] == 1 and codes["FILETYPE_LONGPATH"] == 1 and codes["FILETYPE_UNKNOWN"] >= 1
    assert sum(1 for r in expected if r["extension_notice"]) > 100
    assert list(kelvara.scan(str(tmp_path))) == expected
    assert list(kelvara.scan(bytes(tmp_path))) == expected
    walked = list(kelvara.walk(bytes(tmp_path)))
    assert [os.fsdecode(p) for p in walked] == list(kelvara.walk(str(tmp_path)))
    assert [p.decode("utf-8", "replace") for p in walked] == [r["path"] for r in expected]


def test_scan_of_a_file_or_a_missing_path_is_that_one_record(samples, kvxinfo_json, tmp_path):
    _, paths = samples
    for path in (paths[0], str(tmp_path / "missing.avi")):
        assert list(kelvara.scan(path)) == kvxinfo_json(path)


def _failures(tmp_path, sample):
    bad_name = os.path.join(bytes(tmp_path), b"\xff.avi")
    with open(bad_name, "wb") as f:
        f.write(open(sample, "rb").read())
    long_path = str(tmp_path / ("x" * 120) / ("y" * 120) / ("z" * 40)) + ".avi"
    return {
        "missing": str(tmp_path / "missing.avi"),
        "folder": str(tmp_path / "folder.avi"),
        "name that is not UTF-8": bad_name,
        "path longer than the record": long_path,
    }


def test_files_that_cannot_be_analysed_raise_the_library_message(samples, kvxinfo_json, tmp_path):
    for what, path in _failures(tmp_path, samples[1][0]).items():
        if what == "folder":  # kvxinfo walks a folder: its record is a missing file's
            [expected] = kvxinfo_json(path)
            os.mkdir(path)
        else:
            [expected] = kvxinfo_json(os.fsdecode(path))
        with pytest.raises(kelvara.Error) as raised:
            kelvara.analyze(path)
        assert str(raised.value) == expected["format"][0], what
        assert raised.value.filetype == expected["filetype"], what
        assert raised.value.record == expected, what
        assert raised.value.path == path, what
        assert kelvara.record(path) == expected, what


def test_a_file_of_no_known_kind_is_no_error(tmp_path, kvxinfo_json):
    path = tmp_path / "notes.mp3"
    path.write_bytes(b"just text\n")
    assert kelvara.analyze(path) == kvxinfo_json(str(path), expect_status=0)[0]


def test_paths_may_be_str_bytes_or_path_objects(samples):
    path = samples[1][0]
    assert kelvara.analyze(path) == kelvara.analyze(os.fsencode(path)) == kelvara.analyze(pathlib.Path(path))


@pytest.mark.parametrize("options,error", [
    ({"mpeg_read_mb": 1}, ValueError),
    ({"mpeg_read_mb": 101}, ValueError),
    ({"wmv_read_mb": 9}, ValueError),
    ({"wmv_read_mb": "20"}, ValueError),
    ({"mpeg_read_mb": True}, ValueError),
    ({"delay": True}, TypeError),
])
def test_bad_options_are_refused_before_any_analysis(samples, options, error):
    with pytest.raises(error):
        kelvara.analyze(samples[1][0], **options)
    with pytest.raises(error):
        next(kelvara.scan(samples[0], **options))


def _iconv_lenient(data, cd, libc):
    """CP932 to UTF-8 as the library's programs convert record texts: every
    byte that does not convert becomes one U+FFFD."""
    out = b""
    src = ctypes.c_char_p(data)
    left = ctypes.c_size_t(len(data))
    libc.iconv(cd, None, None, None, None)
    while left.value > 0:
        buffer = ctypes.create_string_buffer(64)
        dst = ctypes.c_char_p(ctypes.addressof(buffer))
        room = ctypes.c_size_t(64)
        result = libc.iconv(cd, ctypes.byref(src), ctypes.byref(left), ctypes.byref(dst), ctypes.byref(room))
        out += buffer.raw[:64 - room.value]
        if result == ctypes.c_size_t(-1).value:
            out += "\ufffd".encode()
            libc.iconv(cd, None, None, None, None)
            src = ctypes.c_char_p(ctypes.cast(src, ctypes.c_void_p).value + 1)
            left.value -= 1
    return out.decode("utf-8")


def test_cp932_texts_read_as_the_programs_read_them():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.iconv_open.restype = ctypes.c_void_p
    libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    pointer = ctypes.POINTER(ctypes.c_char_p)
    size = ctypes.POINTER(ctypes.c_size_t)
    libc.iconv.argtypes = [ctypes.c_void_p, pointer, size, pointer, size]
    libc.iconv.restype = ctypes.c_size_t
    cd = libc.iconv_open(b"UTF-8", b"CP932")
    cases = [bytes([b]) for b in range(1, 256)]
    cases += [bytes([lead, trail]) for lead in range(0x80, 0x100) for trail in range(1, 256)]
    cases += [b"\x81", b"A\x82", b"\x82\xa0\x82", b"\xa0\x82\xa0", b"\x80\x81\x40\xfd\xff", b"\xf0\x40\xed\x40"]
    differing = [c for c in cases if kelvara._cp932(c) != _iconv_lenient(c, cd, libc)]
    assert differing == []
