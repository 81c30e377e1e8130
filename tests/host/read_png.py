#!/usr/bin/env python3
"""An independent PNG reader for the recorder's tests: prints the header, the pixel aspect,
the palette and the pixel indices of an 8-bit indexed PNG, one line each, in hexadecimal."""
import struct
import sys
import zlib


def unfilter(raw, width, height):
    rows, prior, at = [], bytearray(width), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + width])
        at += 1 + width
        for i in range(width):
            left = line[i - 1] if i else 0
            up, corner = prior[i], prior[i - 1] if i else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prior = line
    return b"".join(rows)


def main(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, chunks, idat = 8, {}, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    print("IHDR", width, height, depth, colour, interlace)
    x, y, unit = struct.unpack(">IIB", chunks[b"pHYs"])
    print("pHYs", x, y, unit)
    print("PLTE", chunks[b"PLTE"].hex())
    print("PIXELS", unfilter(zlib.decompress(idat), width, height).hex())


main(sys.argv[1])
