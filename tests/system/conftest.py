import sys
from pathlib import Path

import pytest

from qdm_wine import WinePrefix
from real_server import NginxServer

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "testing"))
from store_sim import StoreSimulator  # noqa: E402


@pytest.fixture
def prefix(tmp_path):
    """A fresh Wine prefix copied from the build's booted template."""
    wine = WinePrefix(tmp_path / "prefix")
    yield wine
    wine.shutdown()


@pytest.fixture
def store():
    """The store simulator, for this test alone."""
    with StoreSimulator() as simulator:
        yield simulator


@pytest.fixture
def web_server(tmp_path):
    """nginx from Debian on a loopback port of its own, for this test alone;
    the test says what it serves (NginxServer.serve)."""
    server = NginxServer(tmp_path / "nginx")
    yield server
    server.stop()
