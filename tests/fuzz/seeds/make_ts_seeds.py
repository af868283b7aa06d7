#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes the byte-built transport stream seeds of this folder: the stream
# forms that no Debian writer makes (AC-4 and DTS-HD descriptors, SCTE-35 cue
# data, AES3 audio, E-AC-3 mixing metadata, LATM configurations of both
# versions, HEVC parameter sets of several layouts, MPEG-4 Visual layers,
# DVB names in every character table, ARIB markers).  Each seed starts with
# the option byte of the fuzzing input (0).
#
#   python3 tests/fuzz/seeds/make_ts_seeds.py
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def crc32(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)
        return self

    def ue(self, v):
        v += 1
        n = v.bit_length()
        return self.put(0, n - 1).put(v, n)

    def se(self, v):
        return self.ue(2 * v - 1 if v > 0 else -2 * v)

    def bytes(self, at_least=0):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        out = bytes(int(''.join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))
        return out + bytes(max(0, at_least - len(out)))


def packet(pid, start, payload, adaptation=-1):
    head = bytes([0x47, (0x40 if start else 0) | (pid >> 8), pid & 0xFF, 0x30 if adaptation >= 0 else 0x10])
    if adaptation >= 0:
        head += bytes([adaptation]) + (b'\x00' + b'\xff' * (adaptation - 1) if adaptation > 0 else b'')
    p = head + payload[:188 - len(head)]
    return p + b'\xff' * (188 - len(p))


def section(table_id, extension, body, private=False):
    length = 5 + len(body) + 4
    s = bytes([table_id, (0xF0 if private else 0xB0) | (length >> 8), length & 0xFF])
    s += struct.pack('>H', extension) + b'\xc1\x00\x00' + body
    return s + struct.pack('>I', crc32(s))


def section_packets(pid, sec):
    rest = b'\x00' + sec
    return [packet(pid, i == 0, rest[i:]) for i in range(0, len(rest), 184)]


def descriptor(tag, body):
    return bytes([tag, len(body)]) + body


def pat(programs):
    return section(0, 1, b''.join(struct.pack('>HH', p, 0xE000 | pid) for p, pid in programs))


def pmt(program, pcr, streams, program_descriptors=b''):
    body = struct.pack('>HH', 0xE000 | pcr, 0xF000 | len(program_descriptors)) + program_descriptors
    for stream_type, pid, desc in streams:
        body += bytes([stream_type]) + struct.pack('>HH', 0xE000 | pid, 0xF000 | len(desc)) + desc
    return section(2, program, body)


def pes(stream_id, payload, pts=None):
    header = b''
    flags = 0
    if pts is not None:
        flags = 0x80
        header = bytes([0x21 | ((pts >> 29) & 0x0E), (pts >> 22) & 0xFF, 0x01 | ((pts >> 14) & 0xFE),
                        (pts >> 7) & 0xFF, 0x01 | ((pts << 1) & 0xFE)])
    body = bytes([0x80, flags, len(header)]) + header + payload
    return b'\x00\x00\x01' + bytes([stream_id]) + struct.pack('>H', min(len(body), 0xFFFF)) + body


def pes_packets(pid, data):
    out = []
    for i in range(0, len(data), 184):
        chunk = data[i:i + 184]
        if len(chunk) < 184:
            out.append(packet(pid, i == 0, chunk, 183 - len(chunk)))
        else:
            out.append(packet(pid, i == 0, chunk))
    return out


def ts_file(packets, packet_size=188):
    out = bytearray(b'\x00')  # the option byte
    clock = 0x1000
    for p in packets:
        if packet_size == 192:
            clock += 300
            out += struct.pack('>I', clock)
        out += p
    return bytes(out)


def escape(rbsp):
    out, zeros = bytearray(), 0
    for b in rbsp:
        if zeros >= 2 and b <= 3:
            out.append(3)
            zeros = 0
        out.append(b)
        zeros = zeros + 1 if b == 0 else 0
    return bytes(out)


def ptl(w, profile, constraints, level, sub_layers):
    w.put(0, 2).put(1, 1).put(profile, 5).put(0x80000000 >> profile, 32).put(0b0101, 4)
    w.put(constraints, 9).put(0, 35).put(level, 8)
    for _ in range(sub_layers):
        w.put(1, 1).put(1, 1)
    if sub_layers:
        w.put(0, 2 * (8 - sub_layers))
    for _ in range(sub_layers):
        w.put(0x123456, 24).put(0x654321, 24).put(0xABCDEF, 24).put(0x1234, 16).put(level, 8)


def hevc_sps_plain(profile, aspect_idc):
    """An SPS without timing: the VPS gives the frame rate."""
    w = Bits().put(0x4201, 16).put(0, 4).put(0, 3).put(1, 1)
    ptl(w, profile, 0, 120, 0)
    w.ue(0).ue(1).ue(1920).ue(1088).put(1, 1).ue(0).ue(0).ue(0).ue(4).ue(0).ue(0).ue(4).put(1, 1).ue(4).ue(2).ue(0)
    for v in (0, 3, 0, 3, 1, 1):
        w.ue(v)
    w.put(0, 1).put(1, 1).put(1, 1).put(0, 1).ue(0).put(0, 1).put(1, 1).put(1, 1).put(1, 1)
    w.put(1, 1).put(aspect_idc, 8).put(0, 6).put(0, 1).put(0, 1)
    return escape(w.bytes())


def hevc_vps(num_units, time_scale):
    w = Bits().put(0x4001, 16).put(0, 4).put(3, 2).put(0, 6).put(0, 3).put(1, 1).put(0xFFFF, 16)
    ptl(w, 2, 0, 120, 0)
    w.put(0, 1).ue(4).ue(2).ue(0).put(3, 6).ue(2).put(0x3F, 4).put(0x15, 4)
    w.put(1, 1).put(num_units, 32).put(time_scale, 32).put(0, 1).ue(0).put(0, 1).put(1, 1)
    return escape(w.bytes())


def hevc_sps(chroma, width, height, window, depth, sub_layers=1):
    w = Bits().put(0x4201, 16).put(0, 4).put(sub_layers, 3).put(1, 1)
    ptl(w, 4, 0x1A1, 93, sub_layers)
    w.ue(0).ue(chroma)
    if chroma == 3:
        w.put(0, 1)
    w.ue(width).ue(height).put(1, 1)
    for v in window:
        w.ue(v)
    w.ue(depth).ue(depth).ue(4).put(1, 1)
    for _ in range(sub_layers + 1):
        w.ue(4).ue(2).ue(0)
    for v in (0, 3, 0, 3, 1, 1):
        w.ue(v)
    w.put(1, 1).put(1, 1)  # scaling lists, in the set
    for size in range(4):
        for matrix in range(0, 6, 3 if size == 3 else 1):
            w.put(matrix == 0, 1)
            if matrix:
                w.ue(1)
                continue
            if size > 1:
                w.se(3)
            for i in range(min(64, 1 << (4 + 2 * size))):
                w.se(i % 3 - 1)
    w.put(1, 1).put(1, 1).put(1, 1).put(7, 4).put(7, 4).ue(0).ue(1).put(1, 1)  # amp, sao, pcm
    w.ue(2).ue(1).ue(1).ue(0).put(1, 1).ue(0).put(0, 1)  # two reference sets, the second predicted
    w.put(1, 1).put(0, 1).ue(0).put(1, 1).put(0, 1).put(1, 1).put(1, 1)
    w.put(1, 1).ue(1).put(0x12, 8).put(1, 1)  # one long-term picture
    w.put(1, 1).put(1, 1).put(1, 1)  # temporal MVP, strong intra, VUI
    w.put(1, 1).put(255, 8).put(64, 16).put(45, 16).put(0, 1).put(0, 1).put(0, 1).put(0, 1)
    w.put(1, 1).put(1, 1).put(0, 1)  # field pictures
    w.put(1, 1).put(1001, 32).put(60000, 32).put(0, 1).put(1, 1)  # timing, HRD
    w.put(1, 1).put(0, 1).put(1, 1).put(99, 8).put(5, 5).put(0, 1).put(5, 5)  # HRD with sub-picture fields
    w.put(3, 4).put(4, 4).put(6, 4).put(0x7FFF, 15)
    for i in range(sub_layers + 1):
        w.put(1, 1).ue(0).ue(0)
        w.ue(1999 + i).ue(99).ue(9).ue(9).put(1, 1)
    w.put(0, 1).put(0, 1).put(1, 1)
    return escape(w.bytes())


def mpeg4_vol(verid, sprite, fixed, shape=0):
    w = Bits().put(0x1B0, 32).put(0xF5, 8).put(0x1B5, 32).put(0x09, 8).put(0x100, 32)
    w.put(0x120, 32).put(0, 1).put(0x11, 8).put(1, 1).put(verid, 4).put(1, 3).put(15, 4).put(12, 8).put(11, 8)
    w.put(1, 1).put(1, 2).put(0, 1).put(1, 1).put(1000, 15).put(1, 1).put(0, 15).put(1, 1)
    w.put(0x100, 15).put(1, 1).put(0, 3).put(0, 11).put(1, 1).put(0, 15).put(1, 1)
    w.put(shape, 2)
    if shape == 3 and verid != 1:
        w.put(0, 4)
    w.put(1, 1).put(30000, 16).put(1, 1).put(1 if fixed else 0, 1)
    if fixed:
        w.put(1001, 15)
    if shape == 0:
        w.put(1, 1).put(720, 13).put(1, 1).put(576, 13).put(1, 1)
    w.put(1, 1).put(1, 1).put(sprite, 1 if verid == 1 else 2)
    if sprite in (1, 2):
        if sprite == 1:
            w.put(0xFFFFFFFFFFFFFF, 56)
        w.put(2, 6).put(1, 2).put(1, 1)
        if sprite == 1:
            w.put(0, 1)
    w.put(1, 1).put(4, 4).put(10, 4).put(0, 8)
    return w.bytes()


def loas(version, index, channels, sbr, ps, size, config=True):
    w = Bits().put(0x2B7, 11).put(size - 3, 13).put(0 if config else 1, 1)
    if config:
        w.put(version, 1)
        if version:
            w.put(0, 1).put(1, 2).put(0x1234, 16)
        w.put(1, 1).put(0, 6).put(0, 4).put(0, 3)
        asc = Bits().put(2, 5).put(index, 4).put(channels, 4).put(0, 3)
        if sbr is not None:
            asc.put(0x2B7, 11).put(5, 5).put(sbr, 1).put(index - 3, 4)
        if ps is not None:
            asc.put(0x548, 11).put(ps, 1)
        if version:
            w.put(0, 2).put(len(asc.bits) + 3, 8)
        w.bits += asc.bits
        if version:
            w.put(0, 3)
        w.put(0, 3).put(0xFF, 8).put(0, 2)
    return w.bytes(size)


def eac3(acmod, lfe, bsmod, blocks_code=3):
    w = Bits().put(0x0B77, 16).put(0, 2).put(0, 3).put(383, 11).put(0, 2).put(blocks_code, 2)
    w.put(acmod, 3).put(lfe, 1).put(16, 5)
    for _ in range(2 if acmod == 0 else 1):
        w.put(27, 5).put(1, 1).put(0x55, 8)
    w.put(1, 1)
    if acmod > 2:
        w.put(1, 2)
    if acmod & 1 and acmod > 2:
        w.put(0x3F, 6)
    if acmod & 4:
        w.put(0x3F, 6)
    if lfe:
        w.put(1, 1).put(10, 5)
    w.put(1, 1).put(33, 6)
    if acmod == 0:
        w.put(1, 1).put(33, 6)
    w.put(1, 1).put(20, 6).put(3, 2).put(2, 5).put(0xABCDEF12, 32)
    if acmod < 2:
        w.put(1, 1).put(0x3FFF, 14)
        if acmod == 0:
            w.put(1, 1).put(0x3FFF, 14)
    w.put(1, 1)
    for _ in range([1, 2, 3, 6][blocks_code]):
        w.put(1, 1).put(7, 5)
    w.put(1, 1).put(bsmod, 3)
    return w.bytes(64)


def service_descriptor(service_type, provider, name):
    return descriptor(0x48, bytes([service_type, len(provider)]) + provider + bytes([len(name)]) + name)


def sdt(onid, services):
    body = struct.pack('>HB', onid, 0xFF)
    for sid, desc in services:
        body += struct.pack('>HBH', sid, 0xFC, 0x8000 | len(desc)) + desc
    return section(0x42, 1, body, True)


def reg(fourcc):
    return descriptor(0x05, fourcc)


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def main():
    video = lambda pts: pes_packets(0x1011, pes(0xE0, b'\x11' * 300, pts))
    tables = lambda streams, program=b'': section_packets(0, pat([(1, 0x100)])) + \
        section_packets(0x100, pmt(1, 0x1011, streams, program))
    lang = descriptor(0x0A, b'fra\x00')

    # Audio of every descriptor form, one stream each.
    streams = [
        (0x06, 0x101, lang + reg(b'AC-3') + descriptor(0x6A, b'\xc0')),
        (0x06, 0x102, descriptor(0x7A, b'\x00') + lang),
        (0x87, 0x103, reg(b'EAC3')),
        (0x06, 0x104, descriptor(0x7F, b'\x15\x00\x01')),
        (0x06, 0x105, descriptor(0x7F, b'\x0e\x00')),
        (0x06, 0x106, reg(b'BSSD')),
        (0x06, 0x107, reg(b'Opus') + descriptor(0x7F, b'\x80\xff\x0c\x01')),
        (0x06, 0x108, reg(b'Opus') + descriptor(0x7F, b'\x80\x83')),
        (0x06, 0x109, descriptor(0x7C, b'\x58')),
        (0x11, 0x10A, descriptor(0x7C, b'\x58')),
        (0x06, 0x10B, reg(b'DTS2')),
        (0x1B, 0x1011, b''),
    ]
    packets = tables(streams)
    packets += pes_packets(0x101, pes(0xBD, b'\x0b\x77' + bytes(30)))
    packets += pes_packets(0x102, pes(0xBD, eac3(7, 1, 2)))
    packets += pes_packets(0x103, pes(0xBD, eac3(0, 0, 1, 0)))
    packets += pes_packets(0x104, pes(0xBD, b'\xac\x40' + bytes(40)))
    packets += pes_packets(0x105, pes(0xBD, bytes(40)))
    packets += pes_packets(0x106, pes(0xBD, b'\x05\xa0\x40\x10' + bytes(40)))
    packets += pes_packets(0x107, pes(0xBD, bytes(20)))
    packets += pes_packets(0x108, pes(0xBD, bytes(20)))
    packets += pes_packets(0x109, pes(0xBD, loas(0, 6, 2, 1, None, 120)))
    packets += pes_packets(0x10A, pes(0xC0, loas(0, 3, 2, None, None, 200, False) + loas(1, 6, 1, 1, 1, 150)))
    packets += pes_packets(0x10B, pes(0xBD, bytes(40)))
    packets += video(900000) + video(900000 + 3600 * 75)
    write('ts_audio_descriptors.bin', ts_file(packets))

    # Video read across packets: HEVC of 4:2:2 and 4:4:4 after a long SEI,
    # MPEG-4 Visual layers without a fixed rate, with sprites, of another shape.
    sei = b'\x00\x00\x01\x4e\x01\x05' + b'\x55' * 300 + b'\x80'
    vps = escape(Bits().put(0x4001, 16).put(0, 4).put(3, 2).put(0, 6).put(1, 3).put(1, 1).put(0xFFFF, 16).bytes())
    hevc = lambda sps: b'\x00\x00\x00\x01\x46\x01\x10' + sei + b'\x00\x00\x01' + vps + b'\x00\x00\x01' + sps
    packets = tables([(0x24, 0x1011, b''), (0x06, 0x1012, reg(b'HEVC')), (0x10, 0x1013, b''), (0x10, 0x1014, b''),
                      (0x10, 0x1015, b''), (0x24, 0x1016, b''), (0x24, 0x1017, b'')])
    packets += pes_packets(0x1011, pes(0xE0, hevc(hevc_sps(2, 184, 104, (0, 2, 0, 4), 2)), 0))
    packets += pes_packets(0x1012, pes(0xE1, hevc(hevc_sps(3, 64, 64, (1, 1, 1, 1), 4, 3)), 0))
    packets += pes_packets(0x1013, pes(0xE2, mpeg4_vol(2, 2, False), 0))
    packets += pes_packets(0x1014, pes(0xE3, mpeg4_vol(1, 1, True), 0))
    packets += pes_packets(0x1015, pes(0xE4, mpeg4_vol(2, 0, True, 3), 0))
    for pid, sps in ((0x1016, hevc_sps_plain(2, 14)), (0x1017, hevc_sps_plain(9, 16))):
        stream = b'\x00\x00\x01' + sps + b'\x00\x00\x01' + hevc_vps(1001, 30000) + b'\x00\x00\x01\x26\x01' + bytes(50)
        packets += pes_packets(pid, pes(0xE5, stream, 0))
    packets += pes_packets(0x1011, pes(0xE0, b'\x00' * 40, 3600))
    write('ts_video_across_packets.bin', ts_file(packets))

    # SCTE-35 cue data in 188- and 192-byte packets, Blu-ray types by registration.
    for size, name in ((188, 'ts_cue_data.bin'), (192, 'm2ts_cue_data.bin')):
        packets = tables([(0x86, 0x101, reg(b'CUEI')), (0x86, 0x102, b''), (0x85, 0x103, b''), (0x84, 0x104, b''),
                          (0x1B, 0x1011, b'')], reg(b'CUEI') if size == 188 else reg(b'HDMV'))
        for pid in (0x101, 0x102, 0x103, 0x104):
            packets += pes_packets(pid, pes(0xFC, b'\xfc\x30\x11' + bytes(20)))
        packets += video(0) + video(9000)
        write(name, ts_file(packets, size))

    # A radio service timed by its audio; DVB names in every table of the
    # selector, ARIB markers, a NIT with a private TS name.
    # Names of every table in networks that are not Japanese, then the same
    # bytes where a network id, an ARIB descriptor (claimed or not by a
    # private data specifier) or the program's first loop make it Japanese.
    names = [
        b'Radio T\xc2el\xc2e \x86On\x87\x8aAir',
        b'\x01\xba\xd0\xdd\xd0\xdb',
        b'\x10\x00\x02Krak\xf3w',
        b'\x10\x00\x0cX',
        b'\x11\x04\x20\xd8\x00\x00\x41\xe0\x8a\x00\x42',
        b'\x14\x65\xe5\x67\x2c',
        b'\x12\xec\xed\xdc\xe2',
        b'\x13\xc8\xd5\xb1\xbe',
        b'\x15\xd0\xa0\xd0\xb0\xd0\xb4\xd0\xb8\xd0\xbe \xee\x82\x8a1',
        b'\x1f\x01\x02abc',
        b'\x0c\x41',
        b'\x15',
    ]
    copy_control = descriptor(0xC1, b'\x60\x00')
    private_data = descriptor(0x5F, b'\x00\x00\x00\x28')
    variants = [(0xFF01, b'', b'')] * len(names) + [
        (0x7FE0, b'', b''), (0x2114, copy_control, b''), (0x2114, private_data + copy_control, b''),
        (0x2114, b'', descriptor(0xDE, b'\x01'))]
    names += [b'\x0e\x42\x53' + b'\x1b\x7c\xc6\xec\xd3'] * 4
    mp2 = bytes([0xFF, 0xFD, 0x94, 0x04]) + bytes(400)
    for i, (name, (onid, extra, program)) in enumerate(zip(names, variants)):
        packets = section_packets(0, pat([(0, 0x10), (1, 0x100)]))
        packets += section_packets(0x100, pmt(1, 0x101, [(0x04, 0x101, b''), (0x03, 0x102, b'')], program))
        packets += section_packets(0x11, sdt(onid, [(2, extra), (1, extra + service_descriptor(2, b'\x15KVX', name))]))
        nit_loop = descriptor(0x5F, b'\x00\x00\x00\x28') + descriptor(0xCD, bytes([1, 3 << 2 | 1]) + b'ABC\x0f\x00')
        nit_body = struct.pack('>H', 0xF000) + struct.pack('>H', 0xF000 | (6 + len(nit_loop)))
        nit_body += struct.pack('>HHH', 1, onid, 0xF000 | len(nit_loop)) + nit_loop
        packets += section_packets(0x10, section(0x40, 0x3001, nit_body, True))
        for k in range(4):
            packets += pes_packets(0x101, pes(0xC0, mp2, 90000 * (1 + k)))
            packets += pes_packets(0x102, pes(0xC1, mp2, 90000 * (2 + k)))
        write('ts_dvb_names_%d.bin' % i, ts_file(packets))


if __name__ == '__main__':
    main()
