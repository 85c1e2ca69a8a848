#!/usr/bin/env python3
"""Writes the local backend's sample avatar: a 20x20 RGB PNG (a round face on a blue ground), printed as
Base64. Run once; the output is kept as a constant in services/bridge/Other.cpp."""
import base64
import struct
import zlib

SIZE = 20


def pixel(x, y):
    cx, cy = x - 9.5, y - 9.5
    r2 = cx * cx + cy * cy
    if r2 > 8.5 * 8.5:
        return (40, 70, 160)  # ground
    if (abs(cx + 3) < 1.2 and abs(cy + 2.5) < 1.2) or (abs(cx - 3) < 1.2 and abs(cy + 2.5) < 1.2):
        return (20, 20, 20)  # eyes
    if 2.0 < cy < 4.5 and abs(cx) < 4.5 and r2 > 3.0 * 3.0:
        return (150, 30, 30)  # mouth
    return (250, 200, 60)  # face


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\x00" + bytes(c for x in range(SIZE) for c in pixel(x, y)) for y in range(SIZE))
png = (b"\x89PNG\r\n\x1a\n"
       + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9))
       + chunk(b"IEND", b""))
print(base64.b64encode(png).decode("ascii"))
