"""A plain TCP forwarder on a loopback port in front of a web server, that
plays a dropped line: it cuts the answer to a chosen request after a given
number of body bytes, closing both sides, and forwards everything else
whole. It writes down the head of every request as the client really sent
it. Loopback only; it stops with stop(), and an idle connection ends by
itself."""
import socket
import threading
from dataclasses import dataclass

_IDLE_SECONDS = 120
_CHUNK = 65536


@dataclass
class RequestHead:
    method: str
    target: str
    headers: dict  # lower-case names

    def header(self, name: str):
        return self.headers.get(name.lower())


@dataclass
class _Cut:
    path_prefix: str
    body_bytes: int
    before_close: object  # callable or None


def _parse_head(raw: bytes) -> RequestHead:
    lines = raw.decode("latin-1").split("\r\n")
    method, target, _ = (lines[0].split(" ") + ["", ""])[:3]
    headers = {}
    for line in lines[1:]:
        name, colon, value = line.partition(":")
        if colon:
            headers[name.strip().lower()] = value.strip()
    return RequestHead(method, target, headers)


class CuttingProxy:
    def __init__(self, upstream_port: int):
        self.upstream_port = upstream_port
        self._listener = socket.create_server(("127.0.0.1", 0))
        self._listener.settimeout(0.5)
        self.port = self._listener.getsockname()[1]
        self.base_url = f"http://127.0.0.1:{self.port}"
        self._lock = threading.Lock()
        self._requests = []
        self._cut = None
        self._stopping = threading.Event()
        self._threads = []
        self._sockets = set()
        self._accepting = threading.Thread(target=self._accept_loop, daemon=True)
        self._accepting.start()

    def cut_next_answer(self, path_prefix: str, body_bytes: int, before_close=None):
        """The answer to the next request under path_prefix ends after
        body_bytes of its body; before_close runs just before the line
        drops."""
        with self._lock:
            self._cut = _Cut(path_prefix, body_bytes, before_close)

    def requests(self, path_prefix: str = "/") -> list:
        with self._lock:
            return [head for head in self._requests if head.target.startswith(path_prefix)]

    def stop(self):
        self._stopping.set()
        self._accepting.join(timeout=5)
        with self._lock:
            for sock in self._sockets:
                _close(sock)
        for thread in self._threads:
            thread.join(timeout=5)
        self._listener.close()

    # --- forwarding ------------------------------------------------------
    def _accept_loop(self):
        while not self._stopping.is_set():
            try:
                client, _ = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            thread = threading.Thread(target=self._serve, args=(client,), daemon=True)
            self._threads.append(thread)
            thread.start()

    def _serve(self, client):
        try:
            upstream = socket.create_connection(("127.0.0.1", self.upstream_port), timeout=10)
        except OSError:
            _close(client)
            return
        for sock in (client, upstream):
            sock.settimeout(_IDLE_SECONDS)
        with self._lock:
            self._sockets.update((client, upstream))
        # The cut that the request now being answered on this line armed.
        armed = []
        answering = threading.Thread(target=self._answers, args=(upstream, client, armed),
                                     daemon=True)
        answering.start()
        self._requests_from(client, upstream, armed)
        answering.join()
        with self._lock:
            self._sockets.difference_update((client, upstream))

    def _requests_from(self, client, upstream, armed):
        pending = b""
        try:
            while True:
                data = client.recv(_CHUNK)
                if not data:
                    break
                pending += data
                # The program sends GETs only: a request is its head.
                while b"\r\n\r\n" in pending:
                    raw, pending = pending.split(b"\r\n\r\n", 1)
                    self._note(_parse_head(raw), armed)
                upstream.sendall(data)
        except OSError:
            pass
        _close(client)
        _close(upstream)

    def _note(self, head: RequestHead, armed):
        with self._lock:
            self._requests.append(head)
            if self._cut and head.target.startswith(self._cut.path_prefix):
                armed.append(self._cut)
                self._cut = None

    def _answers(self, upstream, client, armed):
        head = b""
        forwarded = 0
        try:
            while True:
                data = upstream.recv(_CHUNK)
                if not data:
                    break
                if armed:
                    cut = armed[0]
                    if b"\r\n\r\n" not in head:
                        head += data
                    if b"\r\n\r\n" in head:
                        limit = head.index(b"\r\n\r\n") + 4 + cut.body_bytes
                        data = data[:max(limit - forwarded, 0)]
                        client.sendall(data)
                        forwarded += len(data)
                        if forwarded >= limit:
                            if cut.before_close:
                                cut.before_close()
                            break
                        continue
                    forwarded += len(data)
                client.sendall(data)
        except OSError:
            pass
        _close(client)
        _close(upstream)


def _close(sock):
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    sock.close()
