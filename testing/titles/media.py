"""Small media for generated titles: tones, speech when espeak-ng is there,
and cover images (PNG and BMP) drawn without any imaging library."""

import math
import os
import shutil
import struct
import subprocess
import tempfile
import wave
import zlib
from typing import List, Optional, Tuple


def tone(seconds: float, sample_rate: int, channels: int = 1, frequency: float = 440.0,
         amplitude: int = 8000) -> List[int]:
    """Interleaved 16-bit samples of a tone with a softer octave above it;
    the second channel, if any, is a fifth higher so the channels differ."""
    total = int(seconds * sample_rate)
    out = []
    for i in range(total):
        t = i / sample_rate
        for c in range(channels):
            f = frequency * (1.5 if c else 1.0)
            value = amplitude * (0.8 * math.sin(2 * math.pi * f * t) +
                                 0.2 * math.sin(4 * math.pi * f * t))
            out.append(int(round(value)))
    return out


def speech(text: str) -> Optional[Tuple[int, List[int]]]:
    """(sample rate, mono samples) spoken by espeak-ng, or None without it."""
    program = shutil.which("espeak-ng")
    if program is None:
        return None
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "speech.wav")
        subprocess.run([program, "-w", path, text], check=True, capture_output=True)
        with wave.open(path, "rb") as source:
            if source.getsampwidth() != 2 or source.getnchannels() != 1:
                return None
            raw = source.readframes(source.getnframes())
            return source.getframerate(), list(struct.unpack("<%dh" % (len(raw) // 2), raw))


def _pixels(width: int, height: int):
    """A diagonal gradient with a square in the middle: easy to recognise."""
    for y in range(height):
        row = []
        for x in range(width):
            inside = width // 4 <= x < 3 * width // 4 and height // 4 <= y < 3 * height // 4
            row.append((200, 30, 30) if inside else (x * 255 // max(1, width - 1),
                                                     y * 255 // max(1, height - 1), 128))
        yield row


def png(width: int, height: int) -> bytes:
    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in _pixels(width, height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + \
        chunk(b"IEND", b"")


def bmp(width: int, height: int) -> bytes:
    stride = (width * 3 + 3) & ~3
    rows = list(_pixels(width, height))
    body = b"".join(
        bytes(v for (r, g, b) in rows[y] for v in (b, g, r)).ljust(stride, b"\0")
        for y in reversed(range(height)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    return header + info + body
