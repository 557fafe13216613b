import pytest

from qdm_wine import WinePrefix


@pytest.fixture
def prefix(tmp_path):
    """A fresh Wine prefix copied from the build's booted template."""
    wine = WinePrefix(tmp_path / "prefix")
    yield wine
    wine.shutdown()
