#!/usr/bin/env python3
"""Writes the generated part of the fuzz targets' seed corpus.

    make_seeds.py OUT_DIR

Makes OUT_DIR/document, OUT_DIR/bitmap and OUT_DIR/resource. The hand-written
seeds are files in tests/fuzz/corpus/; these are made by this script because
they are binary (pictures) or large (deep nesting). The same script always
writes the same bytes. Python 3, standard library only.
"""

import os
import struct
import sys


def write(path, data):
    if isinstance(data, str):
        data = data.encode()
    with open(path, "wb") as f:
        f.write(data)


# ---- documents -----------------------------------------------------------------

def nested_groups(depth):
    """A document whose art is `depth` groups one inside the other, a path at the bottom."""
    inner = '{"type": "path", "segments": [{"p": [0, 0]}, {"p": [1, 1]}]}'
    return ('{"layers": [{"name": "Deep", "children": ['
            + '{"type": "group", "children": [' * depth + inner + ']}' * depth
            + ']}]}')


def documents(out):
    # Around the reader's nesting limit, far past it, and past what the stack
    # holds for a reader that recurses.
    for depth in (255, 256, 257, 1000, 10000):
        write(os.path.join(out, "nested-groups-%d.json" % depth), nested_groups(depth))
    # Deep JSON that is no document: the parser meets it before the reader.
    write(os.path.join(out, "nested-arrays-20000.json"), "[" * 20000 + "]" * 20000)
    write(os.path.join(out, "nested-objects-5000.json"), '{"a":' * 5000 + "1" + "}" * 5000)
    # Many cells and many knots in a few bytes.
    write(os.path.join(out, "large-grid.json"),
          '{"layers": [{"name": "L", "children": [{"type": "mesh", "grid": '
          '{"I": 64, "J": 64, "origin": [0, 0], "cell": [1, 1]}}]}]}')
    write(os.path.join(out, "many-knots.json"),
          '{"layers": [{"name": "L", "children": [{"type": "mesh", "grid": '
          '{"I": 1, "J": 1, "origin": [0, 0], "cell": [10, 10], '
          '"chains": [{"from": [0, 0], "to": [1, 0], "knots": [1000]}]}}]}]}')


# ---- pictures --------------------------------------------------------------------

def bmp(width, height, bits=32, pixels=None, *, planes=1, compression=0, offset=54,
        info_size=40, file_size=None):
    """A BMP file image; the header fields may lie about the pixels that follow."""
    if pixels is None:
        w, h = max(width, 0), abs(height)
        row = (w * bits // 8 + 3) // 4 * 4 if bits in (24, 32) else 0
        pixels = bytes((x * 37 + y * 11) & 0xFF for y in range(h) for x in range(row))
    header = struct.pack("<2sIHHI", b"BM", file_size if file_size is not None else 54 + len(pixels),
                         0, 0, offset & 0xFFFFFFFF)
    info = struct.pack("<IiiHHIIiiII", info_size & 0xFFFFFFFF, width, height, planes, bits,
                       compression, 0, 2835, 2835, 0, 0)
    return header + info + pixels


def pictures():
    """Named pictures: well-formed, truncated and hostile."""
    good32 = bmp(32, 32)
    good24 = bmp(5, 3, 24)  # rows padded from 15 to 16 bytes
    seeds = {
        "button-32x32-32bit.bmp": good32,
        "checkbox-16x16-32bit.bmp": bmp(16, 16),
        "odd-5x3-24bit.bmp": good24,
        "one-pixel-24bit.bmp": bmp(1, 1, 24),
        "wide-40x1-32bit.bmp": bmp(40, 1),
        "tall-1x40-32bit.bmp": bmp(1, 40),
        "truncated-headers.bmp": good32[:54],
        "truncated-half.bmp": good32[:54 + 2048],
        "truncated-one-byte.bmp": good32[:-1],
        "truncated-24bit-padding.bmp": good24[:-1],
        "header-only-file.bmp": good32[:14],
        "offset-past-end.bmp": bmp(2, 2, offset=4096),
        "offset-negative.bmp": bmp(2, 2, offset=0x80000000),
        "offset-inside-header.bmp": bmp(2, 2, offset=20),
        "info-size-huge.bmp": bmp(2, 2, info_size=0xFFFFFFFF),
        "info-size-124.bmp": bmp(2, 2, info_size=124, offset=14 + 124) + bytes(84),
        "top-down.bmp": bmp(4, -4),
        "zero-width.bmp": bmp(0, 4),
        "eight-bit.bmp": bmp(4, 4, 8, bytes(1024 + 16)),
        "bitfields.bmp": bmp(4, 4, 32, compression=3),
        "two-planes.bmp": bmp(4, 4, planes=2),
        # Sizes whose products overflow 32 bits (and, for the largest 24-bit
        # rows, 64), with a few bytes of pixels only.
        "huge-2p30-square.bmp": bmp(1 << 30, 1 << 30, 32, bytes(16)),
        "huge-2p30-24bit.bmp": bmp(1 << 30, 1 << 30, 24, bytes(16)),
        "huge-max-24bit.bmp": bmp(0x7FFFFFFF, 0x7FFFFFFF, 24, bytes(16)),
        "huge-width-one-row.bmp": bmp(1 << 30, 1, 32, bytes(16)),
        "huge-height-one-column.bmp": bmp(1, 1 << 30, 32, bytes(16)),
        "stride-overflow.bmp": bmp(0x20000000, 2, 32, bytes(16)),
        "png-signature.png": b"\x89PNG\r\n\x1a\n" + bytes(40),
        "empty.bin": b"",
    }
    return seeds


def bitmaps(out):
    for name, data in pictures().items():
        write(os.path.join(out, name), data)


def resources(out):
    # A resource seed: which of the plug-in's pictures it replaces (the first
    # byte, taken modulo their number), which resource call fails (the
    # second, 0 for none), then the resource's bytes.
    pics = pictures()
    choices = [
        (0, 0, "button-32x32-32bit.bmp"),
        (1, 0, "odd-5x3-24bit.bmp"),
        (2, 0, "truncated-half.bmp"),
        (3, 0, "huge-2p30-square.bmp"),
        (4, 0, "huge-max-24bit.bmp"),
        (5, 0, "offset-negative.bmp"),
        (38, 0, "checkbox-16x16-32bit.bmp"),
        (39, 0, "wide-40x1-32bit.bmp"),
        (40, 0, "png-signature.png"),
        (44, 0, "truncated-one-byte.bmp"),
        (6, 0, "empty.bin"),
        (0, 0x0A, "button-32x32-32bit.bmp"),
        (0, 0x11, "button-32x32-32bit.bmp"),
        (7, 0x1B, "top-down.bmp"),
    ]
    for k, (which, fault, name) in enumerate(choices):
        write(os.path.join(out, "%02d-%s" % (k, name)), bytes([which, fault]) + pics[name])
    # Lengths at the reader's block size of 1024 bytes and around it.
    for length in (1023, 1024, 1025, 2048, 3000):
        write(os.path.join(out, "blocks-%d.bin" % length),
              bytes([8, 0]) + bmp(16, 16)[:54] + bytes(i & 0xFF for i in range(length - 54)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    for sub, make in (("document", documents), ("bitmap", bitmaps), ("resource", resources)):
        d = os.path.join(root, sub)
        os.makedirs(d, exist_ok=True)
        make(d)


if __name__ == "__main__":
    main()
