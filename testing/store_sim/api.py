"""The simulator for Python tests: started in a child process that ends
with the test (or with the test process, through the end of its stdin)."""
import json
import selectors
import subprocess
import sys
import tempfile
from pathlib import Path
from urllib.parse import urlencode
from urllib.request import urlopen

from .bodies import body_bytes, body_from_description, file_matches_body

PACKAGE_DIR = Path(__file__).resolve().parent
START_TIMEOUT = 15.0


def server_command(*options):
    return [sys.executable, str(PACKAGE_DIR), *map(str, options)]


def read_port_line(stream, timeout=START_TIMEOUT) -> int:
    """Waits for the server's first line "PORT <n>" and returns n."""
    with selectors.DefaultSelector() as selector:
        selector.register(stream, selectors.EVENT_READ)
        if not selector.select(timeout):
            raise RuntimeError("the store simulator did not report its port in time")
    line = stream.readline().decode().strip()
    if not line.startswith("PORT "):
        raise RuntimeError(f"the store simulator did not start: {line!r}")
    return int(line.split()[1])


class StoreSimulator:
    """with StoreSimulator(catalog=..., proxy=("user", "password")) as store:
           urlopen(store.url("/cgi-bin/qw_assemble_title_dynamic.qa", product_id=...))"""

    def __init__(self, catalog=None, titles_dir=None, proxy=None, journal_path=None, cache_dir=None):
        self._catalog = catalog
        self._titles_dir = titles_dir
        self._cache_dir = cache_dir
        self._proxy = proxy
        self._journal_path = journal_path
        self._process = None
        self._scratch = None
        self.port = None

    # --- life ------------------------------------------------------------
    def start(self):
        if self._journal_path is None:
            self._scratch = tempfile.TemporaryDirectory(prefix="store_sim_")
            self._journal_path = Path(self._scratch.name) / "journal.jsonl"
        options = ["--stop-on-eof", "--journal", self._journal_path]
        if self._catalog:
            options += ["--catalog", self._catalog]
        if self._titles_dir:
            options += ["--titles-dir", self._titles_dir]
        if self._cache_dir:
            options += ["--cache-dir", self._cache_dir]
        if self._proxy:
            options += ["--proxy-user", self._proxy[0], "--proxy-password", self._proxy[1]]
        self._process = subprocess.Popen(server_command(*options), stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE)
        try:
            self.port = read_port_line(self._process.stdout)
        except Exception:
            self.stop()
            raise
        return self

    def stop(self):
        if self._process is not None:
            self._process.stdin.close()  # the server stops at the end of its input
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
            self._process.stdout.close()
            self._process = None
        if self._scratch is not None:
            self._scratch.cleanup()
            self._scratch = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # --- addresses -------------------------------------------------------
    @property
    def base_url(self) -> str:
        return f"http://127.0.0.1:{self.port}"

    @property
    def journal_path(self) -> Path:
        return Path(self._journal_path)

    def url(self, path, **query) -> str:
        """An address on the store; query values are inserted raw, as the
        program does."""
        text = "&".join(f"{key}={value}" for key, value in query.items())
        return f"{self.base_url}{path}" + (f"?{text}" if text else "")

    # --- control ---------------------------------------------------------
    def control(self, action, **query):
        address = f"{self.base_url}/_sim/{action}"
        if query:
            address += "?" + urlencode({k: v for k, v in query.items() if v is not None})
        with urlopen(address, timeout=30) as answer:
            return answer.read()

    def journal(self) -> list:
        return [json.loads(line) for line in self.control("journal").decode().splitlines()]

    def set_fault(self, product_id, append=False, **fault):
        """Replaces (or with append, queues after) the product's fault rules;
        fault names as in faults.FaultRule, e.g. drop_after=1000, times=1."""
        values = {k: int(v) if isinstance(v, bool) else v for k, v in fault.items()}
        return json.loads(self.control("fault", product_id=product_id,
                                       append=1 if append else None, **values))

    def clear_faults(self, product_id=None):
        self.control("clear", product_id=product_id)

    def set_proxy(self, user=None, password=""):
        if user is None:
            self.control("proxy", off=1)
        else:
            self.control("proxy", user=user, password=password)

    def reset(self):
        self.control("reset")

    def add_product(self, product_id, codec, size=None, seed=None, file=None, raw=False):
        """A generated body begins with a short real title of the product;
        raw=True leaves it bytes that are no title."""
        return json.loads(self.control("product", product_id=product_id, codec=codec,
                                       size=size, seed=seed, file=file, raw=1 if raw else None))

    def set_cover(self, product_id, kind):
        """What the product's cover images answer: "jpeg", "text" or "none"."""
        return json.loads(self.control("cover", product_id=product_id, kind=kind))

    def catalog(self) -> dict:
        return json.loads(self.control("catalog"))

    # --- expected contents ----------------------------------------------
    def body(self, product_id, codec):
        for product in self.catalog()["products"]:
            if product["id"] == product_id and codec in product["codecs"]:
                return body_from_description(product["codecs"][codec])
        raise KeyError(f"no product {product_id} with codec {codec}")

    def expected_body(self, product_id, codec, start=0, end=None) -> bytes:
        """The bytes the store serves for the title (or a part of it)."""
        return body_bytes(self.body(product_id, codec), start, end)

    def file_matches(self, product_id, codec, path) -> bool:
        """Whether a downloaded file is exactly the title, without holding
        either in memory."""
        return file_matches_body(self.body(product_id, codec), path)
