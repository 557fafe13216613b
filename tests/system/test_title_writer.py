"""The Python title writer: what it writes reads back the same, its frames
keep to the format's limits, and damage is caught by the reader. The library
side of the round trip runs under Wine (tests/qaxsdk)."""

import math
import os
import struct
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "testing", "titles"))

import media  # noqa: E402
import qa_title  # noqa: E402
from qa_title import Title, track_value  # noqa: E402


def snr_db(source, decoded):
    signal = sum(s * s for s in source)
    noise = sum((s - d) ** 2 for s, d in zip(source, decoded))
    return math.inf if noise == 0 else 10 * math.log10(signal / noise)


@pytest.mark.parametrize("channels,rate,per_frame", [(1, 11025, None), (2, 8000, None),
                                                     (2, 22050, 501), (1, 8000, 1)])
def test_written_titles_read_back_with_every_field(channels, rate, per_frame):
    title = Title(sample_rate=rate, channels=channels, pcm=media.tone(1.3, rate, channels),
                  format_code=5, samples_per_frame=per_frame,
                  metadata={"@tit": "Caf\u00e9 Stories", "@nar": "\u00c9lodie", "@tnu": track_value(2, 9),
                            "@car": media.png(3, 2)},
                  user_alias="listener", chapters_ms=[0, 650], original_title=(7, 6, 5, 4, 3, 2, 1))
    back = qa_title.read_title(qa_title.title_bytes(title))
    assert back.metadata == title.metadata
    assert (back.sample_rate, back.channels, back.format_code) == (rate, channels, 5)
    assert back.user_alias == "listener"
    assert back.chapters_ms == [0, 650]
    assert back.original_title == (7, 6, 5, 4, 3, 2, 1)
    assert len(back.pcm) == len(title.pcm)
    assert snr_db(title.pcm, back.pcm) > 20


def test_frames_keep_to_1024_bytes_and_begin_with_their_sample_count():
    for channels in (1, 2):
        largest = qa_title.max_samples_per_frame(channels)
        assert qa_title.frame_bytes(channels, largest) <= qa_title.MAX_FRAME_BYTES
        assert qa_title.frame_bytes(channels, largest + 2) > qa_title.MAX_FRAME_BYTES
        frames = qa_title.encode_frames(Title(channels=channels, pcm=media.tone(0.5, 11025, channels)))
        assert all(len(f) <= qa_title.MAX_FRAME_BYTES for f in frames)
        counts = [struct.unpack_from("<H", f)[0] for f in frames]
        assert all(c == largest for c in counts[:-1])
        assert sum(counts) == 5512
    with pytest.raises(ValueError):
        qa_title.encode_frames(Title(channels=2, pcm=[0] * 4000, samples_per_frame=1016))


def test_keys_pack_the_first_character_on_top():
    assert qa_title.key_code("@tit") == 0x40746974
    with pytest.raises(ValueError):
        qa_title.key_code("@ti")


def test_check_bytes_sit_at_offset_4():
    data = qa_title.title_bytes(Title(pcm=[0] * 10))
    assert data[4:8] == bytes([0x57, 0x90, 0x75, 0x36])


@pytest.mark.parametrize("damage", ["header", "frame", "cut"])
def test_the_reader_catches_damage(damage):
    data = bytearray(qa_title.title_bytes(Title(pcm=media.tone(0.5, 11025))))
    if damage == "header":
        data[16] ^= 1
    elif damage == "frame":
        data[-10] ^= 0x40
    else:
        data = data[:len(data) // 2]
    with pytest.raises((ValueError, struct.error)):
        qa_title.read_title(bytes(data))


def test_test_titles_are_written_with_their_expectations(tmp_path):
    import make_test_titles
    make_test_titles.write_all(str(tmp_path))
    for name in ("full.qax", "stereo.qa", "bare.qa"):
        title = qa_title.read_title((tmp_path / name).read_bytes())
        expect = dict(line.split("\t") for line in (tmp_path / (name + ".expect")).read_text().splitlines())
        assert int(expect["total_samples"]) * title.channels == len(title.pcm)
        stored = {key: value if key in qa_title.BINARY_KEYS else value.encode("utf-8")
                  for key, value in title.metadata.items()}
        assert {key: bytes.fromhex(value) for key, value in expect.items() if key[0] == "@"} == stored
        pcm = (tmp_path / (name + ".pcm")).read_bytes()
        assert len(pcm) == 2 * len(title.pcm)
