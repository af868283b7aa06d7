#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Seeds that tools/fuzz.sh gives the fuzzer beside the samples.
#
#   tools/fuzz-seeds.py small DIR   small files of the formats and cases the
#                                   samples do not reach: one-bit and lossless
#                                   audio headers, MPEG-4 Visual profiles and
#                                   aspects, broadcast tables and their text,
#                                   RealMedia and ASF headers, VP9 and HEVC
#                                   headers, tail tags, MPEG-2 extensions,
#                                   AMF0 script data
#   tools/fuzz-seeds.py large DIR   files of up to 4 MiB made of many repeated
#                                   structures (boxes, EBML elements, Ogg pages,
#                                   PMT sections, RIFF chunks, FLV tags, packs),
#                                   the shapes in which work grows with a count
#                                   taken from the file
#
# Every file starts with the byte that picks the analysis options (see
# tests/fuzz/fuzz_input.h).
import os
import struct
import sys

MAX = 4 << 20  # the large mode's -max_len


# The NAL emulation-prevention writer of the TS seed builder (imported
# without leaving compiled files beside the seeds).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fuzz', 'seeds'))
from make_ts_seeds import escape as escape_nal  # noqa: E402


def be16(v): return struct.pack('>H', v & 0xFFFF)
def be32(v): return struct.pack('>I', v & 0xFFFFFFFF)
def le16(v): return struct.pack('<H', v & 0xFFFF)
def le32(v): return struct.pack('<I', v & 0xFFFFFFFF)


def repeat_until(head, unit, tail=b'', limit=MAX - 1):
    """`head`, as many copies of `unit` as fit, then `tail`."""
    count = max(0, (limit - len(head) - len(tail)) // len(unit))
    return head + unit * count + tail


# ISO media: boxes.

def box(kind, payload=b'', size=None):
    return be32(8 + len(payload) if size is None else size) + kind + payload


FTYP = box(b'ftyp', b'isom' + be32(512) + b'isomiso2avc1mp41')
MVHD = box(b'mvhd', b'\0' * 12 + be32(1000) + be32(10000) + be32(0x10000) + be16(0x100) + b'\0' * 70 + be32(2))


def tkhd(track):
    return box(b'tkhd', be32(3) + b'\0' * 8 + be32(track) + b'\0' * 4 + be32(10000) + b'\0' * 52 + be32(176 << 16) + be32(144 << 16))


def mdia(handler, stsd_entries):
    stbl = box(b'stbl', box(b'stsd', be32(0) + be32(len(stsd_entries)) + b''.join(stsd_entries)) +
               box(b'stts', be32(0) + be32(1) + be32(250) + be32(40)) +
               box(b'stsz', be32(0) + be32(0) + be32(4) + be32(100) * 4) +
               box(b'stco', be32(0) + be32(1) + be32(48)))
    return box(b'mdia', box(b'mdhd', b'\0' * 12 + be32(1000) + be32(10000) + b'\0' * 4) +
               box(b'hdlr', be32(0) + be32(0) + handler + b'\0' * 13) + box(b'minf', stbl))


SPS = bytes([0x67, 0x64, 0x00, 0x0B, 0xAC, 0xD9, 0x42, 0xC4, 0xF0, 0x11, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x03,
             0x00, 0x32, 0x0F, 0x14, 0x29, 0x96])
AVCC = box(b'avcC', bytes([1, 0x64, 0, 0x0B, 0xFF, 0xE1]) + be16(len(SPS)) + SPS + bytes([1]) + be16(4) + bytes([0x68, 0xEB, 0xE3, 0xCB]))


def visual_entry(kind, children):
    return box(kind, b'\0' * 6 + be16(1) + b'\0' * 16 + be16(176) + be16(144) + be32(0x480000) * 2 + be32(0) +
               be16(1) + b'\0' * 32 + be16(24) + be16(0xFFFF) + children)


def fields_path(data):
    """`data` sized so that the input (options byte included) is odd: the
    fuzz target then fills the structured view too."""
    return data if len(data) % 2 == 0 else data + b'\0'


def chapter_track_mp4(count):
    """A video track whose tref/chap names a text track of `count` one-sample
    chunks, and no chpl box."""
    stbl = box(b'stbl', box(b'stsd', be32(0) + be32(1) + box(b'text', b'\0' * 40)) +
               box(b'stts', be32(0) + be32(count) + (be32(1) + be32(1000)) * count) +
               box(b'stsc', be32(0) + be32(count) + b''.join(be32(i + 1) + be32(1) + be32(1) for i in range(count))) +
               box(b'stsz', be32(0) + be32(0) + be32(count) + be32(9) * count) +
               box(b'stco', be32(0) + be32(count) + b''.join(be32(len(FTYP) + 8 + 9 * i) for i in range(count))))
    text = box(b'mdia', box(b'mdhd', b'\0' * 12 + be32(1000) + be32(10000) + b'\0' * 4) +
               box(b'hdlr', be32(0) + be32(0) + b'text' + b'\0' * 13) + box(b'minf', stbl))
    names = box(b'mdat', (be16(7) + b'Chapter') * count)
    video = box(b'trak', tkhd(1) + box(b'tref', box(b'chap', be32(2) * 4)) + mdia(b'vide', [visual_entry(b'avc1', AVCC)]))
    return FTYP + names + box(b'moov', MVHD + video + box(b'trak', tkhd(2) + text))


def fields_seeds():
    """What only the structured view reads: a chapter track, an E-AC-3 frame
    whose additional information marks joint object coding, MPEG-2 video
    with caption user data."""
    yield 'fields_mp4_chapter_track', fields_path(chapter_track_mp4(3))
    # sync, strmtyp 0, frmsiz 383, 48 kHz, six blocks, 3/2 with LFE, bsid 16,
    # dialnorm, no compr, mixing or informational metadata, then addbsi.
    header = (Bits().u(16, 0x0B77).u(2, 0).u(3, 0).u(11, 383).u(2, 0).u(2, 3).u(3, 7).u(1, 1).u(5, 16).u(5, 27)
              .u(3, 0).u(1, 1).u(6, 1).u(1, 1).u(8, 16).bytes())
    frame = header + b'\0' * (768 - len(header))
    yield 'fields_eac3_joc.ec3', fields_path(frame * 4)
    sequence = bytes([0, 0, 1, 0xB3, 0x0B, 0x00, 0x90, 0x13, 0xFF, 0xFF, 0xE0, 0x18, 0, 0, 1, 0xB5, 0x14, 0x8A, 0, 1, 0, 0])
    picture = bytes([0, 0, 1, 0, 0, 0x0F, 0xFF, 0xF8, 0, 0, 1, 0xB2]) + b'GA94\x03\xC2\xFF\xFC\x80\x80'
    yield 'fields_mpeg2_captions.m2v', fields_path((sequence + picture + b'\0' * 64) * 8)


def mp4_files():
    yield 'mp4_many_free_boxes', repeat_until(FTYP, box(b'free'), box(b'moov', MVHD))
    # udta boxes, each with a meta box whose size runs past its parent.
    udta = box(b'udta', box(b'meta', be32(0) + b'hdlr', size=1 << 20))
    yield 'mp4_meta_past_parent', FTYP + box(b'moov', repeat_until(MVHD, udta, limit=MAX - 100))
    # Ten tracks whose sample descriptions hold many avcC boxes.
    entry = visual_entry(b'avc1', AVCC * 3000)
    traks = b''.join(box(b'trak', tkhd(i + 1) + mdia(b'vide', [entry])) for i in range(10))
    yield 'mp4_many_avcc', FTYP + box(b'moov', MVHD + traks)
    # An MPEG-4 video entry whose esds holds many decoder-specific descriptors.
    specific = bytes([5, 8]) + bytes([0, 0, 1, 0xB0, 1, 0, 0, 1])
    esds = box(b'esds', be32(0) + bytes([3, 0x80, 0x80, 0x80, 0x7F]) + be16(1) + b'\0' + bytes([4, 0x7F, 0x20, 0x11]) +
               b'\0' * 11 + specific * 100000)
    yield 'mp4_many_esds_descriptors', FTYP + box(b'moov', MVHD + box(b'trak', tkhd(1) + mdia(b'vide', [visual_entry(b'mp4v', esds)])))
    # Fragments: a moof of a trun of many samples, over and over.
    trun = box(b'trun', be32(0x000301) + be32(100) + be32(0) + (be32(40) + be32(1000)) * 100)
    moof = box(b'moof', box(b'mfhd', be32(0) + be32(1)) +
               box(b'traf', box(b'tfhd', be32(0x020000) + be32(1)) + box(b'tfdt', be32(0) + be32(0)) + trun))
    head = FTYP + box(b'moov', MVHD + box(b'trak', tkhd(1) + mdia(b'vide', [visual_entry(b'avc1', AVCC)])) +
                      box(b'mvex', box(b'trex', be32(0) + be32(1) + be32(1) + be32(40) * 3)))
    yield 'mp4_many_fragments', repeat_until(head, moof + box(b'mdat', b'\0' * 16))
    # A trun that claims more samples than its box holds, in each fragment.
    short = box(b'moof', box(b'traf', box(b'tfhd', be32(0) + be32(1)) + box(b'trun', be32(0x000301) + be32(0xFFFFFF) + be32(0))))
    yield 'mp4_truns_past_parent', repeat_until(head, short)
    # A chapter track of many one-sample chunks: the chapter names are read
    # one sample each.
    yield 'mp4_chapter_track', fields_path(chapter_track_mp4(20000))


# Matroska: EBML elements.

def ebml_size(n):
    length = 1
    while length < 8 and n >= (1 << (7 * length)) - 1:
        length += 1
    return (n | (1 << (7 * length))).to_bytes(length, 'big')


def el(element_id, body=b''):
    return element_id.to_bytes((element_id.bit_length() + 7) // 8, 'big') + ebml_size(len(body)) + body


def uint(element_id, value):
    return el(element_id, value.to_bytes(max(1, (value.bit_length() + 7) // 8), 'big'))


EBML = el(0x1A45DFA3, el(0x4286, b'\1') + el(0x4282, b'matroska') + el(0x4287, b'\4') + el(0x4285, b'\2'))
SEGMENT = bytes([0x18, 0x53, 0x80, 0x67, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF])  # unknown size
INFO = el(0x1549A966, uint(0x2AD7B1, 1000000) + el(0x4489, struct.pack('>d', 10000.0)) + el(0x4D80, b'mux') + el(0x5741, b'app'))


def track(number, kind, codec, extra=b''):
    return el(0xAE, uint(0xD7, number) + uint(0x73C5, number) + uint(0x83, kind) + el(0x86, codec) + extra)


VIDEO = track(1, 1, b'V_MPEG4/ISO/AVC', el(0xE0, uint(0xB0, 176) + uint(0xBA, 144)) + el(0x63A2, AVCC[8:]))
AUDIO = track(2, 2, b'A_AC3', el(0xE1, el(0xB5, struct.pack('>f', 48000.0)) + uint(0x9F, 2)))


def matroska_files():
    tracks = el(0x1654AE6B, VIDEO + AUDIO)
    yield 'mkv_many_voids', repeat_until(EBML + SEGMENT + INFO + tracks, el(0xEC, b'\0'))
    block = el(0xA3, bytes([0x81, 0, 0, 0x80]) + b'\0' * 8)
    yield 'mkv_many_clusters', repeat_until(EBML + SEGMENT + INFO + tracks, el(0x1F43B675, uint(0xE7, 0) + block * 4))
    entries = b''.join(track(2 + i % 200, 2, b'A_AAC') for i in range(60000))
    yield 'mkv_many_tracks', EBML + SEGMENT + INFO + el(0x1654AE6B, VIDEO + entries)
    # Elements nested one in another, each of unknown size.
    nested = b''.join(bytes([0x1F, 0x43, 0xB6, 0x75, 0xFF]) for _ in range(100000))
    yield 'mkv_nested_unknown_sizes', EBML + SEGMENT + INFO + tracks + nested
    # Video blocks past the head with an audio track that never comes: the
    # walk for its first frame, and, without a Duration, a tail of false
    # Cluster IDs each followed by many elements.
    video_block = el(0xA3, bytes([0x81, 0, 0, 0x80]) + b'\0' * 200)
    no_duration = el(0x1549A966, uint(0x2AD7B1, 1000000))
    yield 'mkv_audio_past_head', repeat_until(EBML + SEGMENT + no_duration + tracks + bytes([0x1F, 0x43, 0xB6, 0x75, 0xFF]),
                                              video_block)
    # The same walk reaching the audio track's first block, an AC-3 frame,
    # after 1.5 MiB of video blocks.
    audio_block = el(0xA3, bytes([0x82, 0, 0, 0x80]) + b'\x0b\x77\0\0\x10\x40\xe1' + b'\0' * 64)
    yield 'mkv_audio_block_past_head', repeat_until(EBML + SEGMENT + no_duration + tracks + bytes([0x1F, 0x43, 0xB6, 0x75, 0xFF]),
                                                    video_block, audio_block, limit=3 << 19)
    yield 'mkv_false_clusters_in_tail', repeat_until(EBML + SEGMENT + no_duration + tracks + el(0x1F43B675, uint(0xE7, 0) + block),
                                                     bytes([0x1F, 0x43, 0xB6, 0x75, 0x81, 0xEC, 0x80]) + el(0xEC, b'') * 8)


# Ogg: pages.

def page(serial, sequence, granule, packets, header_type=0):
    lacing, body = b'', b''
    for p in packets:
        n = len(p)
        lacing += b'\xff' * (n // 255) + bytes([n % 255])
        body += p
    return b'OggS\0' + bytes([header_type]) + struct.pack('<QIII', granule, serial, sequence, 0) + bytes([len(lacing)]) + lacing + body


def ogm_header(kind, subtype, time_unit, samples_per_unit, bits, a, b):
    return (b'\1' + kind.ljust(8, b'\0') + subtype.ljust(4, b'\0') +
            struct.pack('<IQQIIHHII', 56, time_unit, samples_per_unit, 1, 0x8000, bits, 0, a, b))


def ogg_files():
    vorbis = b'\1vorbis' + le32(0) + b'\2' + le32(44100) + le32(0) + le32(128000) + le32(0) + b'\xb8\1'
    head = page(1, 0, 0, [vorbis], 2) + page(1, 1, 0, [b'\3vorbis' + b'\0' * 12])
    yield 'ogg_many_pages', repeat_until(head, page(1, 2, 1024, [b'\x55' * 40]))
    # Ten audio streams of one serial, and pages whose tables claim the pages after them.
    streams = page(1, 0, 0, [ogm_header(b'video', b'XVID', 400000, 10000000, 24, 32, 32)], 2)
    streams += b''.join(page(7, 0, 0, [ogm_header(b'audio', tag, 10000000, 44100, 16, 2, 16000)], 2)
                        for tag in [b'0055', b'2000', b'2001'] * 3 + [b'55'])
    claim = page(7, 1, 0, [])[:26] + b'\xff' + b'\xff' * 255
    yield 'ogm_overlapping_pages', repeat_until(streams, claim + b'\0' * (300 - len(claim)))
    yield 'ogm_many_pages', repeat_until(streams, page(7, 1, 0, [b'\x08' + b'\xff\xfb\x90\x64' + b'\0' * 40]))


# Transport streams: packets and sections.

def ts_packet(pid, payload, start=False, counter=0):
    payload = payload[:184]
    return bytes([0x47, (0x40 if start else 0) | pid >> 8, pid & 0xFF, 0x10 | counter & 15]) + payload + b'\xff' * (184 - len(payload))


def section(table_id, extension, body):
    length = 5 + len(body) + 4
    return bytes([table_id, 0xB0 | length >> 8, length & 0xFF]) + be16(extension) + b'\xc1\0\0' + body + b'\0' * 4


def section_packets(pid, data):
    data = b'\0' + data  # pointer field
    return b''.join(ts_packet(pid, data[i:i + 184], i == 0, n) for n, i in enumerate(range(0, len(data), 184)))


def ts_files():
    programs = 43
    pat = section_packets(0, section(0, 1, b''.join(be16(n + 1) + be16(0xE000 | 0x100 + n) for n in range(programs))))
    long_info = bytes([0x0A, 4]) + b'jpn\0'
    streams = b''.join(bytes([0x1B]) + be16(0xE000 | 0x1000 + i) + be16(0xF000 | len(long_info) * 60) + long_info * 60
                       for i in range(3))
    pmts = b''.join(section_packets(0x100 + n, section(2, n + 1, be16(0xE000 | 0x1000) + be16(0xF000) + streams))
                    for n in range(programs))
    yield 'ts_flooded_pmts', repeat_until(pat, pmts, limit=MAX - 1 - (MAX - 1) % 188)
    pes = ts_packet(0x1000, b'\0\0\1\xe0\0\0\x80\x80\5\x21\0\1\0\1' + b'\0\0\0\1' + SPS[:20], True)
    one = section_packets(0, section(0, 1, be16(1) + be16(0xE100))) + \
        section_packets(0x100, section(2, 1, be16(0xE000 | 0x1000) + be16(0xF000) + bytes([0x1B]) + be16(0xF000) + be16(0xF000)))
    yield 'ts_many_pes_packets', repeat_until(one, pes, limit=MAX - 1 - (MAX - 1) % 188)
    # Many video streams whose rates are measured from their time stamps.
    streams = b''.join(bytes([0x1B if n % 2 else 0x24]) + be16(0xE000 | 0x1000 + n) + be16(0xF000) for n in range(200))
    many = section_packets(0, section(0, 1, be16(1) + be16(0xE100))) + \
        section_packets(0x100, section(2, 1, be16(0xE000 | 0x1000) + be16(0xF000) + streams))
    units = b''.join(ts_packet(0x1000 + n, b'\0\0\1\xe0\0\0\x80\x80\5' + bytes([0x21, 0, 1, (n * 2) & 0xFE | 1, 1]), True)
                     for n in range(200))
    yield 'ts_many_timed_video_streams', repeat_until(many, units, limit=MAX - 1 - (MAX - 1) % 188)


# Bare audio streams: frames of the smallest sizes their headers allow.

def stream_files():
    yield 'adts_many_frames', repeat_until(b'', b'\xff\xf1\x4c\x80\x00\xff\xfc')
    yield 'loas_many_frames', repeat_until(b'\x56\xe0\x0b\x20\x00\x10\x00\x44\x00\x7f\x80\0\0\0', b'\x56\xe0\x00')
    yield 'eac3_many_frames', repeat_until(b'', bytes.fromhex('0b77 0002 3f80'))


# Bare audio streams' neighbours: ASF data packets of many payloads, and a
# sample size table of a million entries.

def asf_packets():
    props = asf_object(ASF_FILE_PROPERTIES, b'\0' * 16 + struct.pack('<QQQQQQIIII', 0, 0, 0, 600000000, 600000000, 3000, 2,
                                                                       512, 512, 500000))
    body = props + asf_video(1)
    header = ASF_HEADER + struct.pack('<Q', 30 + len(body)) + le32(2) + b'\1\2' + body
    # Multiple payloads of stream 1, each the start of a media object with its time.
    payload = b'\x01' + b'\0' + b'\0\0\0\0' + b'\x08' + le32(100) + le32(0) + le16(1) + b'\0'
    packet = b'\x82\0\0' + b'\x01\x5d' + b'\0' * 6 + bytes([0x80 | 20]) + payload * 20
    packet = packet[:512].ljust(512, b'\0')
    yield 'asf_many_payloads', repeat_until(header + asf_object(ASF_DATA, b'\0' * 26), packet)
    stsz = box(b'stsz', be32(0) + be32(0) + be32(1000000) + be32(100) * 1000000)
    trak = box(b'trak', tkhd(1) + box(b'mdia', box(b'hdlr', be32(0) * 2 + b'vide' + b'\0' * 13) +
                                       box(b'minf', box(b'stbl', stsz))))
    yield 'mp4_large_sample_table', FTYP + box(b'moov', MVHD + trak)


# RIFF: chunks.

def chunk(kind, payload=b''):
    return kind + le32(len(payload)) + payload + (b'\0' if len(payload) % 2 else b'')


def avi_head(audio_tag=0x55):
    avih = chunk(b'avih', le32(40000) + le32(0) * 2 + le32(0x110) + le32(250) + le32(0) + le32(2) + le32(0) + le32(176) + le32(144) + le32(0) * 4)
    strh_v = chunk(b'strh', b'vidsMJPG' + le32(0) * 3 + le32(1) + le32(25) + le32(0) + le32(250) + le32(0) * 3 + b'\0' * 8)
    strf_v = chunk(b'strf', le32(40) + le32(176) + le32(144) + le16(1) + le16(24) + b'MJPG' + le32(0) * 5)
    strh_a = chunk(b'strh', b'auds' + le32(0) * 4 + le32(1) + le32(44100) + le32(0) + le32(0) + le32(0) * 3 + b'\0' * 8)
    strf_a = chunk(b'strf', le16(audio_tag) + le16(2) + le32(44100) + le32(16000) + le16(1) + le16(0))
    hdrl = b'hdrl' + avih + chunk(b'LIST', b'strl' + strh_v + strf_v) + chunk(b'LIST', b'strl' + strh_a + strf_a)
    return chunk(b'LIST', hdrl)


def riff_files():
    head = avi_head()
    movi_unit = chunk(b'00dc', b'\0' * 4) + chunk(b'01wb', b'\xff\xfb\x90\x64')
    movi = repeat_until(b'movi', movi_unit, limit=MAX - 64 - len(head))
    yield 'avi_many_chunks', b'RIFF' + le32(4 + len(head) + 8 + len(movi)) + b'AVI ' + head + b'LIST' + le32(len(movi)) + movi
    fmt = chunk(b'fmt ', le16(1) + le16(2) + le32(44100) + le32(176400) + le16(4) + le16(16))
    body = repeat_until(b'WAVE' + fmt, chunk(b'junk', b'\0' * 4), chunk(b'data', b'\0' * 64))
    yield 'wav_many_chunks', b'RIFF' + le32(len(body)) + body


# Flash video: tags; program streams: packs.

def other_files():
    header = b'FLV\1\5' + be32(9) + be32(0)
    tag = bytes([9]) + b'\0\0\0' + b'\0\0\0\0' + b'\0\0\0' + be32(11)
    yield 'flv_many_empty_tags', repeat_until(header, tag), 0x10
    pack = b'\0\0\1\xba\x44\0\4\0\4\1\1\x89\xc3\xf8'
    pes = b'\0\0\1\xc0' + be16(12) + b'\x81\x80\5\x21\0\1\0\1' + b'\xff\xfb\x90\x64'
    yield 'mpeg_many_packs', repeat_until(b'', pack + pes)


# Small seeds: one-bit and lossless audio headers.

def dsdiff(ids, rate=2822400, channels=None, sound=4096, version=bytes([1, 5, 0, 0])):
    def chunk64(kind, data):
        return kind + struct.pack('>Q', len(data)) + data
    chnl = be16(len(ids) if channels is None else channels) + b''.join(ids)
    prop = b'SND ' + chunk64(b'FS  ', be32(rate)) + chunk64(b'CHNL', chnl) + chunk64(b'CMPR', b'DSD \x0enot compressed\0')
    form = b'DSD ' + chunk64(b'FVER', version) + chunk64(b'PROP', prop) + chunk64(b'DSD ', b'\x69' * sound)
    return b'FRM8' + struct.pack('>Q', len(form)) + form


def dsf(channel_type=2, channels=2, rate=2822400, bits=1, sound=4096, metadata=False):
    tag = b'ID3\3\0\0\0\0\0\x36' + b'\0' * 54 if metadata else b''
    data = sound * channels
    total = 28 + 52 + 12 + data + len(tag)
    return (b'DSD ' + struct.pack('<QQQ', 28, total, total - len(tag) if metadata else 0) + b'fmt ' +
            struct.pack('<QIIIIIIQII', 52, 1, 0, channel_type, channels, rate, bits, sound * 8, 4096, 0) +
            b'data' + struct.pack('<Q', 12 + data) + b'\x69' * data + tag)


def wsd(version=0x11, rate=2822400, channels=2, mask=0x44000000, sound=4096):
    total = 2048 + sound
    head = b'1bit' + b'\0' * 4 + bytes([version]) + b'\0' * 3 + be32(total % 100000000) + be32(total // 100000000) + b'\0' * 16
    return head + be32(rate) + b'\0' * 4 + bytes([channels]) + b'\0' * 3 + be32(mask) + b'\0' * (2048 - 52) + b'\x69' * sound


def wave_header(tag, channels, rate, block, bits, data_size):
    return (b'RIFF' + le32(36 + data_size) + b'WAVE' + b'fmt ' + le32(16) + le16(tag) + le16(channels) + le32(rate) +
            le32(rate * block) + le16(block) + le16(bits) + b'data' + le32(data_size))


def optimfrog(header_size=15, sample_type=2, channels=1, rate=44100, method=2 << 3 | 1, wave=True, data_size=176400):
    head = b'OFR ' + le32(header_size) + le32(data_size // 4) + le16(0) + bytes([sample_type, channels]) + le32(rate) + le16(0x4520) + bytes([method])
    stored = wave_header(1, channels + 1, rate, 4, 16, data_size) if wave else b'RIFF' + le32(4) + b'WAVE'
    return head + b'HEAD' + le32(len(stored)) + stored + b'COMP' + le32(3000) + b'\x5a' * 3000


def msf(codec, channels=2, data_size=0, rate=48000, loop_start=0xFFFFFFFF, first=b'', sound=16000):
    return (b'MSF\x43' + be32(codec) + be32(channels) + be32(data_size) + be32(rate) + be32(0) + be32(loop_start) + be32(0) +
            b'\xff' * 32 + first + b'\0' * max(0, sound - len(first)))


def tak(version=(0, 3, 2), preset=2, wave=True, riff=True, data=True, rate=44100, samples=132300):
    def block(kind, payload):
        return bytes([kind]) + len(payload).to_bytes(3, 'little') + payload
    info = bytes([0, (samples & 3) << 6 | 3 << 2]) + le32(samples >> 2) + ((rate - 6000) << 4).to_bytes(3, 'little') + bytes([8 | 1 << 1]) + b'\0' * 6
    out = b'tBaK' + block(1, info)
    if wave:
        header = wave_header(1, 2, rate, 4, 16, 529200)
        if not riff:
            header = b'XXXX' + header[4:]
        if not data:
            header = header[:36] + b'dat_' + header[40:]
        out += block(3, len(header).to_bytes(3, 'little') + b'\0' * 3 + header)
    out += block(4, bytes(version) + bytes([preset])) + block(0, b'')
    return out + b'\x5a' * 3000


def monkey(version=3990, level=2000, flags=0, frames=3, channels=2, bits=16, rate=44100, riff=True):
    blocks, final = 73728, 1000
    samples = (frames - 1) * blocks + final if frames else 0
    wave = wave_header(1, channels, rate, channels * bits // 8, bits, samples * channels * (bits // 8)) if riff else b''
    out = b'MAC ' + le16(version)
    if version >= 3980:
        seek = 4 * min(frames, 64)
        out += le16(0) + le32(52) + le32(24) + le32(seek) + le32(len(wave)) + le32(2000) + le32(0) * 2 + b'\0' * 16
        out += le16(level) + le16(0) + le32(blocks) + le32(final) + le32(frames) + le16(bits) + le16(channels) + le32(rate) + b'\0' * seek
    else:
        out += le16(level) + le16(flags) + le16(channels) + le32(rate) + le32(len(wave)) + le32(0) + le32(frames) + le32(final)
    return out + wave + b'\x5a' * 2000


def wavpack(stored=None, flags=0, md5=False):
    kind = 0x23
    if stored is None:
        kind, stored = 0x21, wave_header(1, 2, 44100, 4, 16, 529200)
    stored += b'\0' * (len(stored) % 2)
    def sub_block(sub, data):
        return bytes([sub | 0x80]) + (len(data) // 2).to_bytes(3, 'little') + data
    def block(body):
        return b'wvpk' + le32(24 + len(body)) + le16(0x410) + b'\0\0' + le32(44100) + le32(0) + le32(44100) + le32(flags) + le32(0) + body
    out = block(sub_block(kind, stored) + sub_block(0x0A, b'\x5a' * 3000))
    if md5:
        out += block(b'\x26\x08' + b'\x11' * 16)
    return out


def riff_wave(chunks):
    body = b'WAVE' + b''.join(chunk(kind, data) for kind, data in chunks)
    return b'RIFF' + le32(len(body)) + body


DTS_CORE = bytes.fromhex('7ffe8001fc3c7ff277000538 0009ef7bdeffffff80000036db6db607fe007fff'.replace(' ', ''))


def dts_14bit(little_endian):
    """The first bytes of a DTS core in 14-bit words (the top two bits of each
    word repeat bit 13), big- or little-endian."""
    bits = ''.join(format(b, '08b') for b in DTS_CORE[:28])
    out = b''
    for i in range(0, 16 * 14, 14):
        word = int(bits[i:i + 14], 2)
        word |= 0xC000 if word & 0x2000 else 0
        out += le16(word) if little_endian else be16(word)
    return out


def pcm_format(tag=1, channels=2, rate=44100, bits=16, extension=b''):
    block = channels * bits // 8
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits) + (le16(len(extension)) + extension if extension else b'')


def wav_seeds():
    yield 'wav_extension_mask', riff_wave([(b'fmt ', pcm_format(channels=6, extension=le16(16) + le32(0x3F) + le32(1) + b'\0' * 12)),
                                            (b'data', b'\0' * 4000)])
    yield 'wav_extensible', riff_wave([(b'fmt ', pcm_format(0xFFFE, 8, extension=le16(24) + le32(0x63F) + bytes.fromhex('0100000000001000800000aa00389b71'))),
                                       (b'data', b'\0' * 4000)])
    yield 'wav_bwf', riff_wave([(b'bext', b'BWF description' + b'\0' * 400), (b'fmt ', pcm_format()), (b'data', b'\0' * 400)])
    yield 'wav_lossywav', riff_wave([(b'fmt ', pcm_format()), (b'fact', b'lossyWAV 1.4.2 @ 2020-01-01: -q 5.000 -cbs 512 -nts\0'),
                                     (b'data', b'\0' * 400)])
    for name, little in (('wav_dts_14bit_le', True), ('wav_dts_14bit_be', False)):
        yield name, riff_wave([(b'fmt ', pcm_format()), (b'data', dts_14bit(little) + b'\0' * 4000)])
    yield 'wav_dts_16bit_le', riff_wave([(b'fmt ', pcm_format()), (b'data', bytes(b for pair in zip(DTS_CORE[1::2], DTS_CORE[0::2]) for b in pair) + b'\0' * 4000)])
    yield 'wav_mp3_zero_rate', riff_wave([(b'fmt ', le16(0x55) + le16(2) + le32(44100) + le32(0) + le16(1) + le16(0)), (b'data', MP3_FRAME * 4)])
    yield 'wav_not_wave', b'RIFF' + le32(4) + b'WAVX' + b'\0' * 64
    yield 'wavpack_md5', wavpack(md5=True), 0x08
    yield 'wavpack_hybrid_md5', wavpack(flags=8, md5=True), 0x08
    yield 'wavpack_dsf', wavpack(stored=dsf(sound=64)[:92])
    yield 'wavpack_dsdiff', wavpack(stored=dsdiff([b'SLFT', b'SRGT'], sound=64)[:-64])
    # DVD LPCM and DTS in a program stream's private stream 1.
    pack = b'\0\0\1\xba\x44\0\4\0\4\1\1\x89\xc3\xf8'
    sequence = b'\0\0\1\xb3\x16\0\x90\x13\xff\xff\xe0\x18' + b'\0\0\1\xb8\0\x08\0\0'
    def private(sub, payload):
        data = b'\x81\x80\5\x21\0\1\0\1' + bytes([sub]) + payload
        return b'\0\0\1\xbd' + be16(len(data)) + data
    video = b'\0\0\1\xe0' + be16(len(sequence) + 3) + b'\x81\0\0' + sequence
    units = b''.join(private(0xA0 + n, bytes([1, 0, 4, 0, q << 6 | 0x10 * (n & 1) | n, 0x80]) + b'\0' * 64)
                     for n, q in enumerate((0, 1, 2, 3)))
    units += private(0x88, b'\1\0\4' + DTS_CORE)
    yield 'mpeg_lpcm_dts', (pack + video + units) * 8


MP3_FRAME = b'\xff\xfb\x90\x64' + b'\0' * 413


def avi_with_audio(tag, audio):
    """An AVI file of one video and one audio chunk, the audio stream of `tag`."""
    head = avi_head(tag)
    movi = b'movi' + chunk(b'00dc', b'\0' * 64) + chunk(b'01wb', audio) + chunk(b'00dc', b'\0' * 64) + chunk(b'01wb', audio)
    body = b'AVI ' + head + chunk(b'LIST', movi)
    return b'RIFF' + le32(len(body)) + body


def ac3_frame(fscod=0, frmsizecod=30, bsid=8, bsmod=0, acmod=7, extra='1'):
    """The first bytes of an AC-3 frame; `extra` is the bit string after acmod."""
    bits = format(fscod, '02b') + format(frmsizecod, '06b') + format(bsid, '05b') + format(bsmod, '03b') + format(acmod, '03b') + extra
    bits += '0' * (-len(bits) % 8)
    return b'\x0b\x77\0\0' + int(bits, 2).to_bytes(len(bits) // 8, 'big') + b'\0' * 16


def sync_seeds():
    yield 'avi_dts', avi_with_audio(0x2001, b'\0' * 8 + DTS_CORE)
    yield 'avi_ac3', avi_with_audio(0x2000, b'\0' * 3 + ac3_frame())
    yield 'avi_vorbis_new', avi_with_audio(0x6771, b'\1vorbis 20011231 ' + b'\0' * 40)
    yield 'avi_vorbis_old', avi_with_audio(0x674F, b'x 20010910 ' + b'\0' * 40)
    yield 'avi_vorbis_pages', avi_with_audio(0x6750, page(1, 0, 0, [b'\1vorbis' + b'\0' * 22]) * 2)
    yield 'avi_vorbis_one_page', avi_with_audio(0x6751, page(1, 0, 0, [b'\1vorbis' + b'\0' * 22]) + b'\0' * 64)
    # AC-3 services and extensions: voice-over and karaoke, 1+1, Dolby Surround, bsid 6 with EX.
    frames = [ac3_frame(bsmod=7, acmod=1), ac3_frame(bsmod=7, acmod=2, extra='10' + '1'), ac3_frame(acmod=0, extra='0' * 40),
              ac3_frame(bsid=6, acmod=2, extra='10' + '0' + '0' * 8 + '00' + '1' + '0' * 14 + '1' + '10'),
              ac3_frame(fscod=3), ac3_frame(frmsizecod=40), ac3_frame(bsid=10)]
    for n, frame in enumerate(frames):
        yield 'ac3_variant_%d' % n, (frame + b'\0' * (1536 - len(frame))) * 3


def audio_seeds():
    yield 'dsdiff_stereo', dsdiff([b'SLFT', b'SRGT'])
    yield 'dsdiff_51', dsdiff([b'MLFT', b'MRGT', b'C   ', b'LFE ', b'LS  ', b'RS  '], rate=5644800)
    yield 'dsdiff_odd_channels', dsdiff([b'XYZ1', b'\x01AB '], channels=5, version=b'\1\4')
    yield 'dsf_stereo', dsf()
    yield 'dsf_tagged_mono', dsf(channel_type=1, channels=1, bits=8, metadata=True)
    for channel_type in (3, 4, 5, 6, 7, 9):
        yield 'dsf_channel_type_%d' % channel_type, dsf(channel_type=channel_type, channels=channel_type)
    yield 'wsd_stereo', wsd()
    yield 'wsd_51', wsd(version=0x10, channels=6, mask=0x5E010000 | 0x1 << 24)
    yield 'wsd_all_speakers', wsd(mask=0xFFFFFFFF, channels=32)
    for sample_type in (0, 3, 5, 9, 11):
        yield 'optimfrog_type_%d' % sample_type, optimfrog(sample_type=sample_type, method=sample_type << 3 | sample_type % 4)
    yield 'optimfrog_header_12', optimfrog(header_size=12, method=0xFF)
    yield 'optimfrog_without_wave', optimfrog(header_size=20, wave=False)
    for codec in (0, 1, 3, 4, 5, 6):
        yield 'msf_codec_%d' % codec, msf(codec, loop_start=0 if codec == 3 else 0xFFFFFFFF, data_size=16000)
    yield 'msf_mpeg', msf(7, first=MP3_FRAME * 3)
    yield 'msf_mpeg_without_frame', msf(7)
    yield 'msf_no_channels', msf(0, channels=0, rate=0)
    yield 'msf_cut', b'MSF\x43' + be32(7)
    yield 'tak', tak()
    yield 'tak_unversioned', tak(version=(0, 0, 0))
    yield 'tak_without_riff', tak(riff=False)
    yield 'tak_without_data', tak(data=False)
    yield 'tak_without_wave', tak(wave=False)
    yield 'monkey_new', monkey()
    yield 'monkey_new_without_riff', monkey(riff=False, level=5000)
    for level, flags in ((1000, 1), (3000, 8), (4000, 0), (4500, 0)):
        yield 'monkey_old_%d' % level, monkey(version=3900, level=level, flags=flags)
    yield 'monkey_3800', monkey(version=3800, level=4000)


# Small seeds: MPEG-4 Visual profiles and aspects in MP4 sample descriptions.

def mp4v(profile, aspect, par=(0, 0)):
    vol = bytearray(b'\0\0\1\x20' + b'\0' * 12)
    bits = '0' + '00000001' + '1' + '0010' + '001' + format(aspect, '04b')
    if aspect == 15:
        bits += format(par[0], '08b') + format(par[1], '08b')
    bits += '0' * (-len(bits) % 8)
    vol[4:4 + len(bits) // 8] = int(bits, 2).to_bytes(len(bits) // 8, 'big')
    config = b'\0\0\1\xb0' + bytes([profile]) + b'\0\0\1\xb5\x89\x13\0\0\1\0' + bytes(vol)
    decoder = bytes([4, 13 + 2 + len(config), 0x20, 0x11]) + b'\0' * 11 + bytes([5, len(config)]) + config
    es = be16(1) + b'\0' + decoder + bytes([6, 1, 2])
    esds = box(b'esds', be32(0) + bytes([3, len(es)]) + es)
    return FTYP + box(b'moov', MVHD + box(b'trak', tkhd(1) + mdia(b'vide', [visual_entry(b'mp4v', esds)])))


def visual_seeds():
    cases = [(1, 1), (8, 2), (18, 3), (34, 4), (52, 5), (66, 7), (81, 15), (98, 0), (100, 1), (114, 2), (130, 3),
             (148, 4), (163, 5), (180, 1), (194, 1), (211, 1), (228, 1), (232, 1), (245, 1), (247, 1), (253, 1), (7, 1)]
    for profile, aspect in cases:
        yield 'mp4v_profile_%d' % profile, mp4v(profile, aspect, (12, 11))


# Small seeds: transport streams with broadcast tables, their names in
# broadcast text, and the descriptors of private streams.

ESC = 0x1B
ARIB_NAMES = [
    # Kanji, katakana and hiragana through GR, alphanumerics (LS1), MSZ/NSZ,
    # a single shift into the symbols, LS3, LS0.
    bytes([ESC, 0x24, 0x42, 0x46, 0x7C, 0x4B, 0x5C, ESC, 0x7C, 0xC6, 0xEC, 0xD3, ESC, 0x7D, 0xA2, 0xB5, 0x0E, 0x4E, 0x48,
           0x4B, 0x89, 0x32, 0x8A, ESC, 0x2B, 0x3B, 0x1D, 0x7A, 0x50, 0x41, ESC, 0x6F, 0x7A, 0x58, 0x7A, 0x5D, 0x0F, 0x30, 0x21]),
    # LS2, LS3 with designations of every form, LS1R, SS2, spaces in both sizes.
    bytes([ESC, 0x6E, 0x21, 0x22, ESC, 0x28, 0x31, ESC, 0x6F, 0x21, ESC, 0x29, 0x4A, ESC, 0x7E, 0xA1, 0x20, 0x89, 0x20,
           0x8A, ESC, 0x24, 0x29, 0x39, ESC, 0x24, 0x2A, 0x3A, 0x19, 0x21, 0x21, ESC, 0x28, 0x20, 0x41, ESC, 0x24, 0x28,
           0x20, 0x42, 0x0D, 0x0A, 0x41, 0x0D, 0x42]),
    # A set that is not converted (mosaic), then an escape cut off.
    bytes([ESC, 0x28, 0x32, 0x21, 0x22]),
    bytes([0x0E, 0x41, ESC, 0x24]),
    bytes([0x0E, 0x41, ESC]),
    bytes([ESC, 0x28, 0x36, 0x41, 0x42]),
    bytes([ESC, 0x24, 0x3B, 0x7A, 0x50, 0x7A]),
    bytes([0x46]),
]


def ts_tables(names, recorder=False, long_pmt=False, private=()):
    def desc(tag, body):
        return bytes([tag, len(body)]) + body
    def service(service_type, provider, name):
        return desc(0x48, bytes([service_type, len(provider)]) + provider + bytes([len(name)]) + name)
    info = desc(0xCD, bytes([1, len(names[0]) << 2]) + names[0] + b'\0\0')
    nit = section(0x40, 0x7FE0, be16(0xF000 | 4) + desc(0x40, b'NW') + be16(0xF000 | 6 + len(info)) + be16(1) + be16(0x7FE0) +
                  be16(0xF000 | len(info)) + info)
    sdt_body = be16(0x7FE0) + b'\xff'
    for n, name in enumerate(names):
        d = service(1 + n % 2, name[:4], name)
        sdt_body += be16(1 + n % 3) + b'\xfc' + be16(0x8000 | len(d)) + d
    streams = bytes([0x1B]) + be16(0xE000 | 0x100) + be16(0xF000)
    kinds = {
        'ac3': bytes([0x6A, 0x01, 0x00]),
        'registration_ac3': bytes([0x05, 0x04]) + b'AC-3',
        'hevc': bytes([0x05, 0x04]) + b'HEVC',
        'subtitle': bytes([0x88, 0x04, 0x0F, 0xFF, 0xFD, 0xFC]),
        'opus': bytes([0x06, 0x01, 0x01, 0x05, 0x04]) + b'Opus' + bytes([0x7F, 0x02, 0x80, 0x02]),
    }
    for n, kind in enumerate(private):
        streams += bytes([0x06]) + be16(0xE000 | 0x101 + n) + be16(0xF000 | len(kinds[kind])) + kinds[kind]
    if long_pmt:
        streams += b''.join(bytes([0x0F]) + be16(0xE000 | 0x200 + n) + be16(0xF000 | 6) + desc(0x0A, b'jpn\0') for n in range(40))
    pmt = section(2, 1, be16(0xE000 | 0x100) + be16(0xF000) + streams)
    if recorder:
        sit_info = desc(0xC2, bytes([0x7F, 0xE0, 0, 1, 0xFF, 0xFF, 0xFF])) + info
        padding = desc(0xC3, b'\x55' * 150)
        d = padding + service(1, b'', names[-1])
        sit = section(0x7F, 0xFFFF, be16(0xF000 | len(sit_info)) + sit_info + be16(1) + be16(0x8000 | len(d)) + d)
        tables = section_packets(0, section(0, 1, be16(0) + be16(0xE01F) + be16(1) + be16(0xE000 | 0x1000))) + section_packets(0x1F, sit)
    else:
        tables = section_packets(0, section(0, 1, be16(0) + be16(0xE010) + be16(1) + be16(0xE000 | 0x1000)))
        tables += section_packets(0x10, nit)
    tables += section_packets(0x1000, pmt) + section_packets(0x11, section(0x42, 1, sdt_body))
    pes = ts_packet(0x100, b'\0\0\1\xe0\0\0\x80\xc0\x0a\x31\0\1\0\1\x11\0\1\0\1' + b'\0\0\0\1' + SPS, True)
    audio = b''.join(ts_packet(0x101 + n, b'\0\0\1\xbd\0\0\x80\x80\5\x21\0\1\0\1' + b'\x0b\x77\0\0\x14\x40', True)
                     for n in range(len(private)))
    return tables + (pes + audio) * 40


def ts_seeds():
    yield 'ts_names', ts_tables(ARIB_NAMES, private=('ac3', 'registration_ac3', 'hevc', 'subtitle', 'opus'))
    yield 'ts_recorder_sit', ts_tables(ARIB_NAMES[:2], recorder=True, long_pmt=True)
    for n, name in enumerate(ARIB_NAMES):
        yield 'ts_name_%d' % n, ts_tables([name], recorder=n % 2 == 1)


def ts_program(streams, packets):
    """PAT, a PMT of `streams` (type, PID, descriptors) and `packets`."""
    body = b''.join(bytes([kind]) + be16(0xE000 | pid) + be16(0xF000 | len(d)) + d for kind, pid, d in streams)
    tables = section_packets(0, section(0, 1, be16(1) + be16(0xE000 | 0x1000)))
    tables += section_packets(0x1000, section(2, 1, be16(0xE000 | streams[0][1]) + be16(0xF000) + body))
    return tables + packets


def pes_packet(pid, stream_id, payload, pts):
    """A PES with a PTS in one packet that starts its unit."""
    stamp = bytes([0x21 | (pts >> 29) & 0x0E, pts >> 22 & 0xFF, (pts >> 14) & 0xFE | 1, pts >> 7 & 0xFF, (pts << 1) & 0xFE | 1])
    return ts_packet(pid, b'\0\0\1' + bytes([stream_id]) + b'\0\0\x80\x80\x05' + stamp + payload, True)


def stream_seeds():
    # Private streams without descriptors, told by their content; MPEG audio
    # of stream 0xC1; US cable's 0x80 video and 0x82 subtitles.
    adts = b'\xff\xf1\x4c\x80\x2e\x7f\xfc' + b'\0' * 40
    loas = b'\x56\xe0\x20' + b'\x20\x00\x10\x00\x44\x00' + b'\0' * 30
    dts = bytes.fromhex('7ffe8001fc3c3cb07d8e4e') + b'\0' * 20
    sequence = b'\0\0\1\xb3\x2d\x01\xe0\x24\x09\x27\x00\xe0' + b'\0\0\1\xb5\x14\x82\0\1\0\0'
    streams = [(0x1B, 0x100, b''), (6, 0x101, b''), (6, 0x102, b''), (6, 0x103, b''), (6, 0x104, bytes([0x0A, 4]) + b'eng\0'),
               (0x80, 0x105, b''), (0x82, 0x106, b''), (0x04, 0x107, b'')]
    packets = b''
    for n in range(30):
        packets += pes_packet(0x100, 0xE0, b'\0\0\0\1' + SPS if n == 0 else b'\0' * 20, 900000 + [0, 2, 1, 4, 3][n % 5] * 1501 + n // 5 * 7507)
        packets += pes_packet(0x101, 0xBD, adts, 900000 + n * 1920) + pes_packet(0x102, 0xBD, loas, 900000 + n * 1920)
        packets += pes_packet(0x103, 0xBD, dts, 900000) + pes_packet(0x104, 0xBD, b'\x0b\x77\0\0\x14\x40' + b'\0' * 20, 900000)
        packets += pes_packet(0x105, 0xE0, sequence, 900000 + n * 3003) + pes_packet(0x106, 0xBD, b'\0' * 30, 900000)
        packets += pes_packet(0x107, 0xC1, b'\xff\xfb\x90\x64' + b'\0' * 40, 900000)
    yield 'ts_streams_by_content', ts_program(streams, packets)
    # A Japanese satellite network's id with names in either coding.
    def sdt(network, name):
        d = bytes([0x48, 3 + len(name), 1, 0, len(name)]) + name
        return section_packets(0x11, section(0x42, 1, be16(network) + b'\xff' + be16(1) + b'\xfc' + be16(0x8000 | len(d)) + d))
    for n, (network, name) in enumerate(((4, b'#N#H#K!!#B#S#1'), (7, b'\x1b\x24\x42\x46\x7c'), (6, b'Das Erste'),
                                          (10, b'\x15UTF-8'))):
        yield 'ts_satellite_name_%d' % n, ts_program([(0x1B, 0x100, b'')], sdt(network, name) + pes_packet(0x100, 0xE0, b'\0\0\0\1' + SPS, 0))
    # Bare streams: E-AC-3 with a dependent substream, ADTS after an ID3v2
    # tag and before an ID3v1 tag, LOAS whose configuration comes second.
    independent = bytes.fromhex('0b77 017f 3f80') + b'\0' * 762
    dependent = bytes.fromhex('0b77 40ff 3580') + b'\0' * 506
    yield 'eac3_dependent_substreams', (independent + dependent) * 8
    frame = b'\xff\xf1\x4c\x80\x19\x1f\xfc' + b'\0' * 193
    yield 'adts_tagged', b'ID3\3\0\0\0\0\0\x0a' + b'\0' * 10 + b'\1\2' + frame * 20 + b'TAG' + b'\0' * 125
    same = b'\x56\xe0\x61\x80' + b'\0' * 96
    config = b'\x56\xe0\x61\x20\x00\x10\x00\x44\x00\x7f\x80' + b'\0' * 89
    yield 'loas_late_configuration', same + config + same * 20


# Small seeds: RealMedia stream headers and ASF header objects.

def rm_chunk(kind, body, version=0):
    return kind + be32(10 + len(body)) + be16(version) + body


def mdpr(name, mime, specific, number=0, duration=10000):
    body = (be16(number) + be32(64000) + be32(32000) + be32(640) + be32(320) + be32(0) + be32(0) + be32(duration) +
            bytes([len(name)]) + name + bytes([len(mime)]) + mime + be32(len(specific)) + specific)
    return rm_chunk(b'MDPR', body)


def real_audio(version, fields):
    """A RealAudio header: ".ra" and 0xFD, the version, then `fields` as
    (offset from the header's start, bytes)."""
    head = bytearray(b'.ra\xfd' + be16(version) + b'\0' * 74)
    for at, data in fields:
        head[at:at + len(data)] = data
    return bytes(head)


def realmedia(streams, duration=10000):
    prop = rm_chunk(b'PROP', be32(64000) * 2 + be32(640) + be32(320) + be32(100) + be32(duration) + be32(0) * 3 +
                    be16(len(streams)) + be16(0))
    return rm_chunk(b'.RMF', be32(0) + be32(2 + len(streams))) + prop + b''.join(streams) + rm_chunk(b'DATA', be32(0) * 2) + b'\0' * 256


def realmedia_seeds():
    # The file's writer in a logical-fileinfo stream, and audio headers of
    # every version: before 3 (no line), 3 (8 kHz), 5 and one later.
    prop = b'Generated By'
    info = be32(30 + len(prop)) + be16(0) + bytes([len(prop)]) + prop + be32(2) + be16(11) + b'rmcoder 1.0'
    fileinfo = mdpr(b'', b'logical-fileinfo', be32(len(info) + 8) + be32(len(info)) + info, number=9)
    v3 = real_audio(3, [(7, be16(1))])
    v5 = real_audio(5, [(48, be32(44100)), (56, be32(16)), (60, be16(2)), (66, b'cook')])
    streams = [mdpr(b'Audio Stream', b'audio/x-pn-realaudio', real_audio(v, []), number=v) for v in (2, 6)]
    streams += [mdpr(b'Audio Stream', b'audio/x-pn-realaudio', v3, 3), mdpr(b'Audio Stream', b'audio/x-pn-realaudio', v5, 5)]
    yield 'rm_audio_versions', realmedia([fileinfo] + streams)
    # No duration in PROP: the longest stream's.
    yield 'rm_stream_duration', realmedia([fileinfo, mdpr(b'Audio Stream', b'audio/x-pn-realaudio', v5, duration=7000)], duration=0)
    # The writer's property cut off by its stream's end.
    yield 'rm_fileinfo_cut', realmedia([mdpr(b'', b'logical-fileinfo', be32(40) + info[:20])])


def guid(text):
    """A GUID as ASF stores it, from its usual text form."""
    a, b, c, d, e = text.split('-')
    return struct.pack('<IHH', int(a, 16), int(b, 16), int(c, 16)) + bytes.fromhex(d + e)


ASF_HEADER = guid('75B22630-668E-11CF-A6D9-00AA0062CE6C')
ASF_DATA = guid('75B22636-668E-11CF-A6D9-00AA0062CE6C')
ASF_FILE_PROPERTIES = guid('8CABDCA1-A947-11CF-8EE4-00C00C205365')
ASF_STREAM_PROPERTIES = guid('B7DC0791-A9B7-11CF-8EE6-00C00C205365')
ASF_AUDIO_MEDIA = guid('F8699E40-5B4D-11CF-A8FD-00805F5C442B')
ASF_VIDEO_MEDIA = guid('BC19EFC0-5B4D-11CF-A8FD-00805F5C442B')
ASF_STREAM_BITRATE = guid('7BF875CE-468D-11D1-8D82-006097C9A2B2')
ASF_CONTENT_ENCRYPTION = guid('2211B3FB-BD23-11D2-B4B7-00A0C955FC6E')
ASF_EXTENDED_CONTENT_ENCRYPTION = guid('298AE614-2622-4C17-B935-DAE07EE9289C')
ASF_EXTENDED_STREAM_PROPERTIES = guid('14E6A5CB-C672-4332-8399-A96952065B5A')


def asf_object(kind, body):
    return kind + struct.pack('<Q', 24 + len(body)) + body


def asf_stream(media, specific, number):
    return asf_object(ASF_STREAM_PROPERTIES, media + b'\0' * 16 + struct.pack('<QII', 0, len(specific), 0) +
                      le16(number) + le32(0) + specific)


def asf_audio(number, bytes_per_second=16000):
    return asf_stream(ASF_AUDIO_MEDIA, le16(0x161) + le16(2) + le32(44100) + le32(bytes_per_second) + le16(4) + le16(16) + le16(0), number)


def asf_video(number):
    bih = le32(40) + le32(320) + le32(240) + le16(1) + le16(24) + b'WMV3' + le32(0) * 5
    return asf_stream(ASF_VIDEO_MEDIA, le32(320) + le32(240) + b'\2' + le16(40) + bih, number)


def asf_extended(number, bitrate, frame_time):
    return asf_object(ASF_EXTENDED_STREAM_PROPERTIES, struct.pack('<QQIIIIIIII', 0, 0, bitrate, 0, 0, 0, 0, 0, 0, 0) +
                      le16(number) + le16(0) + struct.pack('<Q', frame_time) + le16(0) * 2)


def asf(objects):
    props = asf_object(ASF_FILE_PROPERTIES, b'\0' * 16 + struct.pack('<QQQQQQIIII', 0, 0, 10, 600000000, 600000000, 3000, 2,
                                                                       3200, 3200, 500000))
    body = props + b''.join(objects)
    return (ASF_HEADER + struct.pack('<Q', 30 + len(body)) + le32(1 + len(objects)) + b'\1\2' + body +
            asf_object(ASF_DATA, b'\0' * 26) + b'\0' * 512)


def asf_seeds():
    # Protected files: the content encryption's protection type, or the extended
    # object alone; a stream bitrate object, whose entries the scan steps over.
    bitrates = asf_object(ASF_STREAM_BITRATE, le16(2) + le16(1) + le32(128000) + le16(2) + le32(500000))
    encryption = asf_object(ASF_CONTENT_ENCRYPTION, le32(4) + b'\x11' * 4 + le32(5) + b'DRM\x01x' + le32(3) + b'K1\0' + le32(0))
    yield 'asf_content_encryption', asf([bitrates, asf_video(1), asf_audio(2), encryption])
    yield 'asf_extended_encryption', asf([asf_audio(1), asf_object(ASF_EXTENDED_CONTENT_ENCRYPTION, le32(8) + b'<WRMHEA>')])
    # Extended stream properties of an audio stream whose rate differs from its
    # format's, then of the video stream: the audio entry is dropped, the
    # video stream takes the second.
    yield 'asf_extended_audio_first', asf([asf_audio(1), asf_video(2), asf_extended(1, 96000, 0), asf_extended(2, 400000, 400000)])
    # The video stream first: its entry stays first and the extra audio one is kept.
    yield 'asf_extended_video_first', asf([asf_video(1), asf_audio(2), asf_extended(1, 400000, 333667), asf_extended(2, 96000, 0)])


# Small seeds: VP9 in Matroska (codec features and key frame headers) and
# HEVC parameter sets in transport streams.

class Bits:
    """A bit string written most significant bit first, with the Exp-Golomb
    codes of H.265."""
    def __init__(self):
        self.text = ''

    def u(self, n, value):
        self.text += format(value & ((1 << n) - 1), '0%db' % n) if n else ''
        return self

    def ue(self, value):
        code = format(value + 1, 'b')
        self.text += '0' * (len(code) - 1) + code
        return self

    def se(self, value):
        return self.ue(2 * value - 1 if value > 0 else -2 * value)

    def bytes(self):
        text = self.text + '1' + '0' * (-(len(self.text) + 1) % 8)  # stop bit and alignment
        return int(text, 2).to_bytes(len(text) // 8, 'big')


def vp9_key_frame(profile, color_space=1, subsampling=(1, 1), high_depth=0, width=320, height=240):
    b = Bits().u(2, 2).u(1, profile & 1).u(1, profile >> 1)
    if profile == 3:
        b.u(1, 0)
    b.u(1, 0).u(1, 0).u(1, 1).u(1, 0).u(24, 0x498342)
    if profile >= 2:
        b.u(1, high_depth)
    b.u(3, color_space)
    if color_space != 7:
        b.u(1, 0)
        if profile in (1, 3):
            b.u(1, subsampling[0]).u(1, subsampling[1]).u(1, 0)
    elif profile in (1, 3):
        b.u(1, 0)
    return b.u(16, width - 1).u(16, height - 1).bytes() + b'\0' * 32


def mkv_video(codec, private, frame):
    extra = el(0xE0, uint(0xB0, 320) + uint(0xBA, 240)) + (el(0x63A2, private) if private is not None else b'')
    tracks = el(0x1654AE6B, track(1, 1, codec, extra))
    cluster = el(0x1F43B675, uint(0xE7, 0) + el(0xA3, bytes([0x81, 0, 0, 0x80]) + frame))
    return EBML + SEGMENT + INFO + tracks + cluster


def vp9_seeds():
    # Levels of whole numbers and one unknown; RGB frames of profiles 1 and 3
    # (4:4:4 with no subsampling bits), and a profile 2 frame of 12 bits.
    def features(profile, level):
        return bytes([1, 1, profile, 2, 1, level])
    for level in (10, 20, 30, 40, 50, 60, 7):
        yield 'mkv_vp9_level_%d' % level, mkv_video(b'V_VP9', features(0, level), vp9_key_frame(0))
    yield 'mkv_vp9_rgb_profile_1', mkv_video(b'V_VP9', None, vp9_key_frame(1, color_space=7))
    yield 'mkv_vp9_rgb_profile_3', mkv_video(b'V_VP9', bytes([2, 1, 41]), vp9_key_frame(3, color_space=7, high_depth=1))
    yield 'mkv_vp9_12bit_profile_2', mkv_video(b'V_VP9', None, vp9_key_frame(2, high_depth=1))


def hevc_sps(profile=1, compat=0, level=93, constraints=0, sub_layers=0, aspect=1, chroma_location=False,
             display_window=False, hrd=None):
    """An HEVC SPS of 1920x1080 4:2:0 8-bit with a VUI at 25 fps; `hrd` is
    (fixed_pic_rate_general, fixed_pic_rate_within_cvs, low_delay) for NAL
    parameters of one schedule."""
    b = Bits().u(4, 0).u(3, sub_layers).u(1, 1)
    b.u(2, 0).u(1, 0).u(5, profile).u(32, compat).u(1, 1).u(1, 0).u(1, 0).u(1, 1).u(9, constraints).u(35, 0).u(8, level)
    for _ in range(sub_layers):
        b.u(2, 0)
    if sub_layers:
        b.u(2 * (8 - sub_layers), 0)
    b.ue(0).ue(1).ue(1920).ue(1080).u(1, 0).ue(0).ue(0)
    b.ue(4).u(1, 1)
    for _ in range(sub_layers + 1):
        b.ue(4).ue(0).ue(0)
    for value in (0, 3, 0, 3, 1, 1):
        b.ue(value)
    b.u(1, 0).u(1, 0).u(1, 1).u(1, 0).ue(0).u(1, 0).u(1, 1).u(1, 1)
    b.u(1, 1)  # VUI
    b.u(1, 1).u(8, aspect)
    if aspect == 255:
        b.u(16, 4).u(16, 3)
    b.u(1, 0).u(1, 0)
    b.u(1, int(chroma_location))
    if chroma_location:
        b.ue(1).ue(1)
    b.u(1, 0).u(1, 0).u(1, 0)
    b.u(1, int(display_window))
    if display_window:
        b.ue(0).ue(0).ue(4).ue(4)
    b.u(1, 1).u(32, 1).u(32, 25).u(1, 0)
    b.u(1, int(hrd is not None))
    if hrd is not None:
        general, within, low_delay = hrd
        b.u(1, 1).u(1, 0).u(1, 0).u(4, 0).u(4, 0).u(15, 0)
        for _ in range(sub_layers + 1):
            b.u(1, general)
            if not general:
                b.u(1, within)
            if general or within:
                b.ue(0)
            else:
                b.u(1, low_delay)
            if not low_delay:
                b.ue(0)
            b.ue(15624).ue(15624).u(1, 0)
    return bytes([0x42, 0x01]) + escape_nal(b.bytes())


def ts_video(stream_type, es):
    """A transport stream of one program whose video stream of `stream_type`
    (PID 0x100) carries `es` in its first unit."""
    tables = section_packets(0, section(0, 1, be16(1) + be16(0xE000 | 0x1000)))
    tables += section_packets(0x1000, section(2, 1, be16(0xE100) + be16(0xF000) + bytes([stream_type]) + be16(0xE100) + be16(0xF000)))
    pes = b'\0\0\1\xe0\0\0\x80\x80\5\x21\0\1\0\1'
    return tables + ts_packet(0x100, pes + es, True) + ts_packet(0x100, pes + b'\0\0\1\x26\x01' + b'\0' * 64, True, 1) * 2


def hevc_seeds():
    start = b'\0\0\0\1'
    # A profile named by its compatibility flag alone; Main Still Picture of an
    # unknown level, with a chroma location, a display window and a 2:1 aspect.
    yield 'ts_hevc_compatible_profile', ts_video(0x24, start + hevc_sps(profile=0, compat=1 << 29, level=90))
    yield 'ts_hevc_still_picture', ts_video(0x24, start + hevc_sps(profile=3, level=0, aspect=16, chroma_location=True,
                                                                  display_window=True))
    # The later profiles, and one past them; a 3:2 aspect; timing whose
    # picture rate is not fixed, so that a low-delay flag follows.
    for profile in range(5, 13):
        yield 'ts_hevc_profile_%d' % profile, ts_video(0x24, start + hevc_sps(profile=profile, level=123, aspect=15,
                                                                              sub_layers=profile % 3, hrd=(0, 0, profile % 2)))


# Small seeds: tail tags of MPEG audio, MPEG-2 profiles and levels, and
# Windows format tags in QuickTime sound entries.

def tag_seeds():
    # Lyrics3 v2 between the sound and an ID3v1 tag, with an APE tag before it.
    lyrics = b'LYRICSBEGININD00003110EAL00010Some Title'
    ape = b'APETAGEX' + le32(2000) + le32(32) + le32(0) + le32(0x80000000) + b'\0' * 8
    tail = ape + lyrics + b'%06d' % len(lyrics) + b'LYRICS200' + b'TAG' + b'Title'.ljust(125, b'\0')
    yield 'mp3_lyrics3_ape_id3v1', MP3_FRAME * 8 + tail
    yield 'mp3_lyrics3', MP3_FRAME * 8 + lyrics + b'%06d' % len(lyrics) + b'LYRICS200' + b'TAG' + b'\0' * 125


def mpeg2_seeds():
    pack = b'\0\0\1\xba\x44\0\4\0\4\1\1\x89\xc3\xf8'

    def gop(seconds, pictures):
        bits = int('0' + '00000' + '000000' + '1' + format(seconds, '06b') + format(pictures, '06b') + '10' + '00000', 2)
        return b'\0\0\1\xb8' + bits.to_bytes(4, 'big')

    def stream(level, rate_code=3, display=b'', last_pictures=0):
        extension = b'\0\0\1\xb5' + bytes([0x14, level << 4 | 8, 0x01, 0x00, 0x00, 0x00])
        sequence = b'\0\0\1\xb3\x2d\x02\x40' + bytes([0x30 | rate_code]) + b'\xff\xff\xe0\x18' + extension + display + gop(0, 0)
        video = b'\0\0\1\xe0' + be16(len(sequence) + 8) + b'\x81\x80\5\x21\0\1\0\1' + sequence
        last = gop(9, last_pictures)
        return (pack + video) * 4 + pack + b'\0\0\1\xe0' + be16(len(last) + 8) + b'\x81\x80\5\x21\0\1\0\1' + last
    for level in (4, 6, 10, 5):
        yield 'mpeg2_main_level_%d' % level, stream(level)
    # Every frame rate, a last GOP whose picture count carries into the next
    # second, and a display extension with and without its colour description.
    for rate_code, pictures in ((1, 24), (2, 25), (4, 30), (5, 31), (6, 51), (7, 60), (8, 61)):
        colour = rate_code % 2
        size = (1920 << 15 | 1 << 14 | 1080) << 3
        display = b'\0\0\1\xb5' + bytes([0x20 | 1 << 1 | colour]) + (b'\1\1\1' if colour else b'') + size.to_bytes(4, 'big')
        yield 'mpeg2_frame_rate_%d' % rate_code, stream(8, rate_code, display, pictures)


def audio_entry(kind, children=b'', channels=2, rate=44100):
    return box(kind, b'\0' * 6 + be16(1) + b'\0' * 8 + be16(channels) + be16(16) + be16(0) + be16(0) + be32(rate << 16) + children)


def quicktime_ms_seeds():
    for tag in (0x55, 0x11, 0xA1):
        entry = audio_entry(b'ms\0' + bytes([tag]))
        moov = box(b'moov', MVHD + box(b'trak', tkhd(1) + mdia(b'soun', [entry])))
        # The chunk offset of mdia() (48) is the first frame's.
        yield 'mov_ms_%04x' % tag, box(b'ftyp', b'qt  ' + be32(0) + b'qt  ') + box(b'mdat', b'\0' * 20 + MP3_FRAME * 2) + moov
    # E-AC-3 described by its dec3 (5.1, with and without joint object
    # coding), and AC-3 whose first chunk holds no frame, described by its dac3.
    bits = '{:013b}{:03b}{:02b}{:05b}00{:03b}{:03b}100000000'.format(768, 0, 0, 16, 0, 7)
    dec3 = int(bits, 2).to_bytes(5, 'big')
    for name, kind, specific in (('mp4_eac3_dec3', b'ec-3', box(b'dec3', dec3)),
                                 ('mp4_eac3_dec3_joc', b'ec-3', box(b'dec3', dec3 + b'\x01\x10')),
                                 ('mp4_ac3_dac3', b'ac-3', box(b'dac3', b'\x10\x3d\xe0'))):
        moov = box(b'moov', MVHD + box(b'trak', tkhd(1) + mdia(b'soun', [audio_entry(kind, specific, rate=48000)])))
        yield name, FTYP + box(b'mdat', b'\0' * 20 + b'\x72' * 400) + moov
    # AAC whose configuration signals SBR explicitly: object type 5 at 22050 Hz,
    # the output rate 44100, then the core's object type 2.
    config = int('00101' '0111' '0010' '0100' '00010' '000' '0000000', 2).to_bytes(4, 'big')
    specific = bytes([5, len(config)]) + config
    decoder = bytes([4, 13 + len(specific), 0x40, 0x15]) + b'\0' * 11 + specific
    esds = box(b'esds', be32(0) + bytes([3, 3 + len(decoder)]) + be16(1) + b'\0' + decoder)
    moov = box(b'moov', MVHD + box(b'trak', tkhd(1) + mdia(b'soun', [audio_entry(b'mp4a', esds, rate=22050)])))
    yield 'mp4_aac_explicit_sbr', FTYP + box(b'mdat', b'\0' * 420) + moov


# Small seeds: FLV script data of every AMF0 type.

def amf_string(text):
    return be16(len(text)) + text


def flv_script(body):
    tag = bytes([18]) + len(body).to_bytes(3, 'big') + b'\0' * 4 + b'\0' * 3 + body
    return tag + be32(len(tag))


def flv_seeds():
    header = b'FLV\1\5' + be32(9) + be32(0)
    members = (amf_string(b'duration') + b'\0' + struct.pack('>d', 12.5) +
               amf_string(b'xml') + b'\x0f' + be32(5) + b'<a/>\n' +
               amf_string(b'nothing') + b'\x05' + amf_string(b'unset') + b'\x06' +
               amf_string(b'again') + b'\x07' + be16(0) + amf_string(b'odd') + b'\x0d' +
               amf_string(b'created') + b'\x0b' + struct.pack('>d', 1.6e12) + be16(0) +
               amf_string(b'long') + b'\x0c' + be32(3) + b'abc' +
               amf_string(b'typed') + b'\x10' + amf_string(b'Kind') + amf_string(b'x') + b'\1\1' + b'\0\0\x09' +
               amf_string(b'list') + b'\x0a' + be32(2) + b'\1\0' + b'\x02' + amf_string(b'y'))
    meta = b'\x02' + amf_string(b'onMetaData') + b'\x08' + be32(10) + members + b'\0\0\x09'
    audio = bytes([8]) + (5).to_bytes(3, 'big') + b'\0' * 7 + b'\x2f\xff\xfb\x90\x64'
    yield 'flv_amf0_types', header + flv_script(meta) + audio + be32(16)
    # Members that the tag's end cuts off before their end marker.
    yield 'flv_amf0_unended', header + flv_script(b'\x02' + amf_string(b'onMetaData') + b'\x03' + members) + audio + be32(16)


def small_files():
    for source in (audio_seeds, wav_seeds, sync_seeds, visual_seeds, ts_seeds, realmedia_seeds, asf_seeds,
                   vp9_seeds, hevc_seeds, tag_seeds, mpeg2_seeds, quicktime_ms_seeds,
                   flv_seeds, stream_seeds, fields_seeds):
        yield from source()


def large_files():
    for source in (mp4_files, matroska_files, ogg_files, ts_files, riff_files, other_files, stream_files, asf_packets):
        yield from source()


def main():
    kinds = {'small': small_files, 'large': large_files}
    if len(sys.argv) != 3 or sys.argv[1] not in kinds:
        sys.exit('usage: fuzz-seeds.py small|large DIR')
    folder = sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for item in kinds[sys.argv[1]]():
        name, data = item[0], item[1]
        options = item[2] if len(item) > 2 else 0
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(bytes([options]) + data[:MAX - 1])


if __name__ == '__main__':
    main()
