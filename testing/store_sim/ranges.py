"""The Range request header as the store answers it: "bytes=N" (what the
program sends, with no hyphen), "bytes=N-" and "bytes=N-M"."""
import re

_RANGE = re.compile(r"^\s*bytes\s*=\s*(\d+)\s*(?:-\s*(\d*)\s*)?$", re.IGNORECASE)


class UnsatisfiableRange(Exception):
    pass


def parse_range(header, size):
    """(start, end) with end exclusive, or None when the header is absent or
    not a single byte range we understand (then the whole body is served,
    as a server does with a range it cannot parse). Raises
    UnsatisfiableRange for a start at or past the end."""
    if header is None:
        return None
    match = _RANGE.match(header)
    if not match:
        return None
    start = int(match.group(1))
    last = match.group(2)
    if start >= size:
        raise UnsatisfiableRange()
    end = size if not last else min(int(last) + 1, size)
    if end <= start:
        return None  # "bytes=9-3" is syntactically invalid: ignore it
    return start, end
