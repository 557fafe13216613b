"""Writer and reader of Quorva title files (.qa, .qax), as qaxsdk/FORMAT.md
describes them: the store simulator serves titles made here, and the tests
check that the library reads back exactly what was written.

Standard library only.
"""

import struct
import zlib
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Sequence

MAGIC = b"QRVA" + bytes([0x57, 0x90, 0x75, 0x36])
VERSION = 1
HEADER_BYTES = 96
MAX_FRAME_BYTES = 1024
BINARY_KEYS = ("@car", "@tnu")

STEP_TABLE = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
    73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
    449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
    2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767,
]
INDEX_ADJUST = [-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8]

# Format codes: 3 is the enhanced format (.qax); 4 to 7 are formats 4 to 1 (.qa).
FORMAT_ENHANCED = 3
FORMAT_1 = 7


def key_code(key: str) -> int:
    """A four-character key packed into 32 bits, the first character on top."""
    raw = key.encode("ascii")
    if len(raw) != 4:
        raise ValueError("metadata keys have four characters: %r" % key)
    return struct.unpack(">I", raw)[0]


def frame_bytes(channels: int, samples: int) -> int:
    return 2 + channels * (4 + samples // 2)


def max_samples_per_frame(channels: int) -> int:
    per_channel = (MAX_FRAME_BYTES - 2) // channels - 4
    return per_channel * 2 + 1


@dataclass
class Title:
    """Everything a title file holds. Text metadata is str (stored as UTF-8);
    @car and @tnu are bytes (use track_value for @tnu)."""

    sample_rate: int = 11025
    channels: int = 1
    pcm: Sequence[int] = ()  # interleaved 16-bit samples
    format_code: int = FORMAT_ENHANCED
    metadata: Dict[str, object] = field(default_factory=dict)
    user_alias: str = ""
    chapters_ms: List[int] = field(default_factory=list)
    original_title: Sequence[int] = (0, 0, 0, 0, 0, 0, 0)
    samples_per_frame: Optional[int] = None

    @property
    def total_samples(self) -> int:
        return len(self.pcm) // self.channels

    @property
    def duration_ms(self) -> int:
        return self.total_samples * 1000 // self.sample_rate


def track_value(number: int, count: int) -> bytes:
    return struct.pack("<I", (count << 16) | number)


def _clamp(value, low, high):
    return low if value < low else high if value > high else value


def _encode_channel(samples, index):
    """IMA ADPCM of one channel of one frame: the first sample goes into the
    header, each further one into a nibble. Returns header, nibble bytes and
    the step index to carry into the next frame."""
    predictor = samples[0]
    header = struct.pack("<hBB", predictor, index, 0)
    nibbles = []
    for sample in samples[1:]:
        step = STEP_TABLE[index]
        diff = sample - predictor
        nibble = 0
        if diff < 0:
            nibble = 8
            diff = -diff
        delta = step >> 3
        if diff >= step:
            nibble |= 4
            diff -= step
            delta += step
        if diff >= step >> 1:
            nibble |= 2
            diff -= step >> 1
            delta += step >> 1
        if diff >= step >> 2:
            nibble |= 1
            delta += step >> 2
        predictor = _clamp(predictor - delta if nibble & 8 else predictor + delta, -32768, 32767)
        index = _clamp(index + INDEX_ADJUST[nibble], 0, 88)
        nibbles.append(nibble)
    if len(nibbles) % 2:
        nibbles.append(0)
    packed = bytes(nibbles[i] | (nibbles[i + 1] << 4) for i in range(0, len(nibbles), 2))
    return header, packed, index


def encode_frames(title: Title) -> List[bytes]:
    channels = title.channels
    per_frame = title.samples_per_frame or max_samples_per_frame(channels)
    if frame_bytes(channels, per_frame) > MAX_FRAME_BYTES:
        raise ValueError("a frame of %d samples exceeds %d bytes" % (per_frame, MAX_FRAME_BYTES))
    indexes = [0] * channels
    frames = []
    total = title.total_samples
    for start in range(0, total, per_frame):
        count = min(per_frame, total - start)
        headers, datas = [], []
        for c in range(channels):
            samples = title.pcm[start * channels + c:(start + count) * channels:channels]
            header, data, indexes[c] = _encode_channel(samples, indexes[c])
            headers.append(header)
            datas.append(data)
        frames.append(struct.pack("<H", count) + b"".join(headers) + b"".join(datas))
    return frames


def _value_bytes(key: str, value) -> bytes:
    if key in BINARY_KEYS:
        return bytes(value)
    return str(value).encode("utf-8")


def title_bytes(title: Title, frames: Optional[List[bytes]] = None) -> bytes:
    """The whole file. frames: already encoded frames (to repeat a short
    stretch of audio into a long title cheaply); by default the PCM's."""
    if frames is None:
        frames = encode_frames(title)
    per_frame = title.samples_per_frame or max_samples_per_frame(title.channels)
    total = sum(struct.unpack_from("<H", f)[0] for f in frames)

    alias = title.user_alias.encode("utf-8")
    entries = [(key_code(k), _value_bytes(k, v)) for k, v in title.metadata.items()]
    offset = HEADER_BYTES
    alias_offset = offset
    offset += len(alias)
    table_offset = offset
    offset += 12 * len(entries)
    values = b""
    table = b""
    for code, value in entries:
        table += struct.pack("<III", code, offset + len(values), len(value))
        values += value
    offset += len(values)
    chapters_offset = offset
    chapters = b"".join(struct.pack("<I", ms) for ms in title.chapters_ms)
    offset += len(chapters)
    index_offset = offset
    offset += 12 * len(frames)
    index = b""
    for frame in frames:
        samples = struct.unpack_from("<H", frame)[0]
        index += struct.pack("<IHHI", offset, len(frame), samples, zlib.crc32(frame))
        offset += len(frame)

    header = MAGIC + struct.pack(
        "<HHIIHHIIIIIIIII7I", VERSION, HEADER_BYTES, title.format_code, title.sample_rate,
        title.channels, per_frame, total, len(entries), table_offset, len(title.chapters_ms),
        chapters_offset, len(frames), index_offset, alias_offset, len(alias),
        *title.original_title)
    header += struct.pack("<II", zlib.crc32(header), 0)
    assert len(header) == HEADER_BYTES
    return header + alias + table + values + chapters + index + b"".join(frames)


def write_title(path: str, title: Title, frames: Optional[List[bytes]] = None) -> None:
    with open(path, "wb") as out:
        out.write(title_bytes(title, frames))


# Reading, for the writer's own checks and for tests that look inside a file.

def decode_frame(frame: bytes, channels: int) -> List[int]:
    count = struct.unpack_from("<H", frame)[0]
    out = [0] * (count * channels)
    data_start = 2 + 4 * channels
    channel_bytes = count // 2
    for c in range(channels):
        predictor, index, _ = struct.unpack_from("<hBB", frame, 2 + 4 * c)
        out[c] = predictor
        data = frame[data_start + c * channel_bytes:data_start + (c + 1) * channel_bytes]
        for i in range(1, count):
            byte = data[(i - 1) >> 1]
            nibble = byte >> 4 if (i - 1) & 1 else byte & 0x0F
            step = STEP_TABLE[index]
            diff = step >> 3
            if nibble & 1:
                diff += step >> 2
            if nibble & 2:
                diff += step >> 1
            if nibble & 4:
                diff += step
            predictor = _clamp(predictor - diff if nibble & 8 else predictor + diff, -32768, 32767)
            index = _clamp(index + INDEX_ADJUST[nibble], 0, 88)
            out[i * channels + c] = predictor
    return out


def read_title(data: bytes) -> Title:
    """Parses a whole file; raises ValueError for anything malformed."""
    if len(data) < HEADER_BYTES or data[:8] != MAGIC:
        raise ValueError("not a title")
    fields = struct.unpack_from("<HHIIHHIIIIIIIII7III", data, 8)
    (version, header_bytes, format_code, rate, channels, per_frame, total, meta_count,
     meta_offset, chapter_count, chapter_offset, frame_count, index_offset, alias_offset,
     alias_bytes) = fields[:15]
    original = fields[15:22]
    if version != VERSION or header_bytes != HEADER_BYTES or fields[22] != zlib.crc32(data[:88]):
        raise ValueError("damaged header")
    title = Title(sample_rate=rate, channels=channels, format_code=format_code,
                  original_title=tuple(original), samples_per_frame=per_frame)
    title.user_alias = data[alias_offset:alias_offset + alias_bytes].decode("utf-8")
    for i in range(meta_count):
        code, offset, length = struct.unpack_from("<III", data, meta_offset + 12 * i)
        key = struct.pack(">I", code).decode("ascii")
        raw = data[offset:offset + length]
        title.metadata[key] = raw if key in BINARY_KEYS else raw.decode("utf-8")
    title.chapters_ms = list(struct.unpack_from("<%dI" % chapter_count, data, chapter_offset))
    pcm = []
    for i in range(frame_count):
        offset, size, samples, crc = struct.unpack_from("<IHHI", data, index_offset + 12 * i)
        frame = data[offset:offset + size]
        if len(frame) != size or zlib.crc32(frame) != crc:
            raise ValueError("damaged frame %d" % i)
        pcm.extend(decode_frame(frame, channels))
    if len(pcm) != total * channels:
        raise ValueError("frame index disagrees with the sample count")
    title.pcm = pcm
    return title
