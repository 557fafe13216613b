"""Writes small titles as seeds for the title-file fuzz target.
Usage: make_title_file_seeds.py <folder>"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                "testing", "titles"))

import media  # noqa: E402
from qa_title import Title, track_value, write_title  # noqa: E402

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
write_title(os.path.join(folder, "mono.qax"), Title(
    sample_rate=8000, pcm=media.tone(0.6, 8000), samples_per_frame=401,
    metadata={"@tit": "Seed", "@sti": "S", "@tnu": track_value(1, 2), "@car": media.bmp(4, 4)},
    user_alias="seed", chapters_ms=[0, 300]))
write_title(os.path.join(folder, "stereo.qa"), Title(
    sample_rate=11025, channels=2, pcm=media.tone(0.3, 11025, channels=2), format_code=5,
    samples_per_frame=333))
write_title(os.path.join(folder, "silent.qa"), Title(sample_rate=8000, pcm=[], format_code=7))
