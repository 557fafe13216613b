"""Writes the titles the library's and the title record's tests read, each
with the source PCM (<name>.pcm, raw 16-bit) and the expected fields
(<name>.expect: one "name<TAB>value" a line, text and bytes as hex).

Usage: make_test_titles.py <output-folder>
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import media  # noqa: E402
import qa_title  # noqa: E402
from qa_title import Title, track_value  # noqa: E402


def full_title() -> Title:
    """Every field filled; one minute of mono audio with three chapters."""
    return Title(
        sample_rate=11025, channels=1, pcm=media.tone(60, 11025), format_code=3,
        metadata={
            "@tit": "The Quiet Harbour: A Novel",
            "@sti": "Quiet Harbour",
            "@aut": "Margarethe Olsen",
            "@nar": "Jules Péron",
            "@pro": "Quorva Audio",
            "@cop": "(c) 2006 Quorva Audio",
            "@pda": "12-MAR-2006",
            "@lde": "<b>Winner</b> of the\r\nHarbour Prize. Don#8217;t miss it.",
            "@sde": "A harbour town keeps its secrets.",
            "@cat": "Fiction",
            "@pid": "BK_QUOR_000123",
            "@pti": "Harbour Trilogy",
            "@car": media.bmp(48, 32),
            "@tnu": track_value(3, 12),
        },
        user_alias="reader@example.com",
        chapters_ms=[0, 20000, 41500],
        original_title=(1, 2, 3, 4, 5, 6, 0xFFFFFFFF),
    )


def stereo_title() -> Title:
    """Format 2, stereo, a PNG cover, no short title and frames that are not full."""
    return Title(
        sample_rate=8000, channels=2, pcm=media.tone(5.3, 8000, channels=2), format_code=6,
        metadata={"@tit": "Morning Edition", "@car": media.png(20, 30)},
        samples_per_frame=777,
    )


def bare_title() -> Title:
    """No metadata, no chapters, less than a second of audio."""
    return Title(sample_rate=22050, channels=1, pcm=media.tone(0.5, 22050, frequency=300),
                 format_code=9)


def write_expectations(path: str, title: Title) -> None:
    lines = [
        ("sample_rate", str(title.sample_rate)),
        ("channels", str(title.channels)),
        ("format", str(title.format_code)),
        ("total_samples", str(title.total_samples)),
        ("duration_ms", str(title.duration_ms)),
        ("alias", title.user_alias.encode("utf-8").hex()),
        ("chapters", ",".join(str(ms) for ms in title.chapters_ms)),
        ("original", ",".join(str(v) for v in title.original_title)),
    ]
    for key, value in title.metadata.items():
        raw = value if key in qa_title.BINARY_KEYS else value.encode("utf-8")
        lines.append((key, raw.hex()))
    with open(path, "w", encoding="ascii") as out:
        out.writelines("%s\t%s\n" % line for line in lines)


def write_all(folder: str) -> None:
    os.makedirs(folder, exist_ok=True)
    titles = {"full.qax": full_title(), "stereo.qa": stereo_title(), "bare.qa": bare_title()}
    spoken = media.speech("Chapter one. The harbour was quiet that morning.")
    if spoken is not None:
        rate, pcm = spoken
        titles["speech.qa"] = Title(sample_rate=rate, pcm=pcm, format_code=4,
                                    metadata={"@tit": "Spoken sample"})
    for name, title in titles.items():
        base = os.path.join(folder, name)
        qa_title.write_title(base, title)
        with open(base + ".pcm", "wb") as out:
            out.write(struct.pack("<%dh" % len(title.pcm), *title.pcm))
        write_expectations(base + ".expect", title)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_all(sys.argv[1])
