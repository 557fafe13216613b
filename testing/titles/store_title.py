"""Titles as the store sells them: metadata, a cover and audio of a given
length, written once and cached by what they are made of.

make_store_title(folder, product_id, codec, spec) -> path of the title file
spec: {"title", "author", "narrator", "provider", "seconds" (default 60),
       "format" ("qa" or "qax", default "qa"), "user_alias", "chapters"}
"""
import hashlib
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import media  # noqa: E402
from qa_title import Title, encode_frames, max_samples_per_frame, track_value, write_title  # noqa: E402

RATE = 22050
_KEYS = {"title": "@tit", "author": "@aut", "narrator": "@nar", "provider": "@pro"}


def _title(product_id: str, spec: dict) -> Title:
    metadata = {key: str(spec[name]) for name, key in _KEYS.items() if name in spec}
    metadata.setdefault("@tit", product_id)
    metadata["@pid"] = product_id
    metadata["@tnu"] = track_value(1, 1)
    metadata["@car"] = media.png(64, 64)
    seconds = int(spec.get("seconds", 60))
    chapters = int(spec.get("chapters", max(1, seconds // 300)))
    return Title(sample_rate=RATE, format_code=3 if spec.get("format") == "qax" else 7,
                 metadata=metadata, user_alias=str(spec.get("user_alias", "listener")),
                 chapters_ms=[index * seconds * 1000 // chapters for index in range(chapters)])


def make_store_title(folder: str, product_id: str, codec: str, spec: dict) -> str:
    digest = hashlib.sha256(json.dumps([product_id, codec, spec], sort_keys=True).encode()).hexdigest()
    extension = ".qax" if spec.get("format") == "qax" else ".qa"
    path = os.path.join(folder, f"{product_id}_{codec}_{digest[:12]}{extension}")
    if os.path.exists(path):
        return path
    os.makedirs(folder, exist_ok=True)
    title = _title(product_id, spec)
    # Ten seconds of tone encoded once and repeated: long titles cost nothing.
    per_frame = max_samples_per_frame(1)
    stretch = media.tone(10, RATE)[:per_frame * (10 * RATE // per_frame)]
    frames = encode_frames(Title(sample_rate=RATE, pcm=stretch))
    repeats = math.ceil(int(spec.get("seconds", 60)) * RATE / len(stretch))
    partial = path + ".tmp"
    write_title(partial, title, frames * repeats)
    os.replace(partial, path)
    return path
