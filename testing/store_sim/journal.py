"""The request journal: one JSON object per request, kept in memory for the
control path and appended to a file as a line of its own when asked."""
import json
import threading


class Journal:
    def __init__(self, path=None):
        self._path = path
        self._lock = threading.Lock()
        self._entries = []
        if path:
            open(path, "w").close()

    def add(self, entry: dict):
        line = json.dumps(entry, separators=(",", ":"))
        with self._lock:
            self._entries.append(entry)
            if self._path:
                with open(self._path, "a", encoding="utf-8") as stream:
                    stream.write(line + "\n")

    def lines(self) -> str:
        with self._lock:
            return "".join(json.dumps(entry, separators=(",", ":")) + "\n"
                           for entry in self._entries)

    def clear(self):
        with self._lock:
            self._entries.clear()
            if self._path:
                open(self._path, "w").close()
