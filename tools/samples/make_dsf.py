#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a DSF file (one-bit audio) for the samples: a 1 kHz tone through a
first-order delta-sigma modulator, stereo, DSD64, and an ID3v2 tag at the end
that the header's metadata pointer names.

    make_dsf.py OUT.dsf [SECONDS]
"""
import math
import struct
import sys

RATE = 2822400
CHANNELS = 2
BLOCK = 4096  # bytes per channel and block


def channel_bits(samples, frequency, amplitude):
    """The tone as bytes of one-bit samples, least significant bit first."""
    out = bytearray((samples + 7) // 8)
    integrator = 0.0
    step = 2 * math.pi * frequency / RATE
    for n in range(samples):
        x = amplitude * math.sin(step * n)
        bit = 1 if integrator >= 0 else 0
        integrator += x - (1.0 if bit else -1.0)
        if bit:
            out[n >> 3] |= 1 << (n & 7)
    return out


def id3v2_tag(title):
    frame_body = b"\x03" + title.encode()
    frame = b"TIT2" + struct.pack(">I", len(frame_body)) + b"\x00\x00" + frame_body
    size = len(frame)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x04\x00\x00" + syncsafe + frame


def main():
    out = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 0.5
    samples = int(RATE * seconds)
    channels = [channel_bits(samples, 1000 * (c + 1), 0.5) for c in range(CHANNELS)]
    # Each channel is padded to whole blocks; blocks alternate by channel.
    blocks = (len(channels[0]) + BLOCK - 1) // BLOCK
    data = bytearray()
    for b in range(blocks):
        for ch in channels:
            piece = ch[b * BLOCK:(b + 1) * BLOCK]
            data += piece + bytes(BLOCK - len(piece))  # the last block is padded with zeros
    tag = id3v2_tag("kelvara sample")
    fmt = b"fmt " + struct.pack("<QIIIIIIQII", 52, 1, 0, 2, CHANNELS, RATE, 1, samples, BLOCK, 0)
    data_chunk = b"data" + struct.pack("<Q", 12 + len(data)) + data
    total = 28 + len(fmt) + len(data_chunk) + len(tag)
    metadata = 28 + len(fmt) + len(data_chunk)
    head = b"DSD " + struct.pack("<QQQ", 28, total, metadata)
    with open(out, "wb") as f:
        f.write(head + fmt + data_chunk + tag)


if __name__ == "__main__":
    main()
