"""Writes a long title for the decoding benchmark: a stretch of tone encoded
once and its frames repeated, so that an hour of audio takes a second to make.

Usage: make_bench_title.py <path> [seconds]   (default 3600)
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import media  # noqa: E402
from qa_title import Title, encode_frames, max_samples_per_frame, write_title  # noqa: E402

RATE = 22050


def main(path: str, seconds: int) -> None:
    per_frame = max_samples_per_frame(1)
    # Whole frames only, so that every repeated frame but the last is full.
    stretch = media.tone(10, RATE)[:per_frame * (10 * RATE // per_frame)]
    frames = encode_frames(Title(sample_rate=RATE, pcm=stretch))
    repeats = math.ceil(seconds * RATE / len(stretch))
    title = Title(sample_rate=RATE, format_code=3, metadata={"@tit": "Benchmark hour"})
    write_title(path, title, frames * repeats)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 3600)
