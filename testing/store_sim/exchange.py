"""One request and its answer, as the route handlers see them: the parsed
target, the query (raw and decoded), and ways to answer that keep count of
what was sent for the journal."""
import time
from urllib.parse import parse_qsl, urlsplit

_PACE_SLICES_PER_SECOND = 20


def raw_query(query: str) -> dict:
    """Keys and values exactly as they stand in the query string: the
    program inserts values without encoding, so decoding would change them.
    The first occurrence of a key wins."""
    values = {}
    for piece in query.split("&"):
        if piece:
            key, _, value = piece.partition("=")
            values.setdefault(key, value)
    return values


class PeerGone(Exception):
    """The client closed its end while we were writing."""


class Exchange:
    def __init__(self, handler, target: str, state):
        self.handler = handler
        self.state = state
        parts = urlsplit(target)
        self.path = parts.path or "/"
        self.query_text = parts.query
        self.raw = raw_query(parts.query)
        self.query = dict(parse_qsl(parts.query, keep_blank_values=True))
        self.headers = handler.headers
        self.status = None
        self.bytes_sent = 0
        self.faults = None  # names of the fault fields applied, for the journal
        self.journaled = True

    # --- answers ---------------------------------------------------------
    def start(self, status: int, headers: dict, length=None):
        """Sends the status line and headers; length None means no
        Content-Length, so the connection closes after the body."""
        handler = self.handler
        self.status = status
        handler.send_response(status)
        for name, value in headers.items():
            handler.send_header(name, value)
        if length is None:
            handler.send_header("Connection", "close")
            handler.close_connection = True
        else:
            handler.send_header("Content-Length", str(length))
        try:
            handler.end_headers()
        except OSError as error:
            raise PeerGone() from error

    def write(self, data):
        try:
            self.handler.wfile.write(data)
        except OSError as error:
            raise PeerGone() from error
        self.bytes_sent += len(data)

    def answer(self, status: int, body, content_type="text/html", headers=None):
        """A complete answer with a length, on a connection that stays open."""
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.start(status, {"Content-Type": content_type, **(headers or {})}, len(body))
        self.write(body)

    def answer_page(self, status: int, title: str, text: str = ""):
        self.answer(status, f"<html><head><title>{title}</title></head>"
                            f"<body><h1>{title}</h1><p>{text}</p></body></html>\n")

    def stream(self, slices, rate: int = 0, limit=None):
        """Writes the memoryview slices in order; with a rate, paced to that
        many bytes per second; with a limit, stops after that many bytes."""
        began = time.monotonic()
        sent = 0
        piece_size = max(1, rate // _PACE_SLICES_PER_SECOND) if rate else None
        for piece in slices:
            if limit is not None and sent + len(piece) > limit:
                piece = piece[:limit - sent]
            while len(piece):
                part = piece[:piece_size] if piece_size else piece
                if rate:
                    wait = began + sent / rate - time.monotonic()
                    if wait > 0:
                        time.sleep(wait)
                self.write(part)
                sent += len(part)
                piece = piece[len(part):]
            if limit is not None and sent >= limit:
                return

    def hang_up(self):
        """Closes the connection the way a peer that went away does: a
        clean end of stream after whatever was sent, no reset."""
        self.handler.close_connection = True
