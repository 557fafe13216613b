import sys
from pathlib import Path

import pytest

from qdm_wine import WinePrefix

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
