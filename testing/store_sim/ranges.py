"""The Range request header as a real server answers it (RFC 9110 §14):
"bytes=N-", "bytes=N-M" and "bytes=-N". A header in another unit is
ignored; a "bytes" header that is not a valid range set ("bytes=N" without
the hyphen, "bytes=9-3") is refused with 416, as nginx does."""
import re

_SPEC = re.compile(r"^\s*(\d*)\s*-\s*(\d*)\s*$")
_UNIT = re.compile(r"^\s*bytes\s*=(.*)$", re.IGNORECASE | re.DOTALL)


class UnsatisfiableRange(Exception):
    pass


def _one_range(spec, size):
    match = _SPEC.match(spec)
    if not match or not (match.group(1) or match.group(2)):
        raise UnsatisfiableRange()
    first, last = match.group(1), match.group(2)
    if not first:  # a suffix: the last N bytes
        count = int(last)
        if count == 0 or size == 0:
            raise UnsatisfiableRange()
        return max(size - count, 0), size
    start = int(first)
    if last and int(last) < start:
        raise UnsatisfiableRange()
    if start >= size:
        raise UnsatisfiableRange()
    return start, size if not last else min(int(last) + 1, size)


def parse_range(header, size):
    """(start, end) with end exclusive, or None when the header is absent,
    in another unit, or asks for several ranges (then the whole body is
    served, which a server may always do). Raises UnsatisfiableRange for an
    invalid byte range or one that starts at or past the end."""
    if header is None:
        return None
    unit = _UNIT.match(header)
    if not unit:
        return None
    specs = unit.group(1).split(",")
    ranges = [_one_range(spec, size) for spec in specs]
    return ranges[0] if len(ranges) == 1 else None


def if_range_holds(header, validator):
    """An If-Range naming another version of the title than the one served
    turns the range request into a request for the whole title."""
    return header is None or header.strip() == validator
