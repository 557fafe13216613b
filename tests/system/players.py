"""The player stand-ins (QuorvaManager, iTunes, Windows Media Player) in a
test prefix, each with its journal."""
import importlib.util
from pathlib import Path

from qdm_wine import BUILD_DIR

FAKES = Path(__file__).resolve().parents[2] / "testing" / "fakes"


def _installer(name):
    spec = importlib.util.spec_from_file_location(f"fake_{name}_install", FAKES / name / "install.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class Players:
    def __init__(self, prefix, folder: Path, quorva_manager_version="5.1.0.3", **quorva_manager_options):
        self.wmp_journal = folder / "wmp.txt"
        self.quorva_manager = _installer("quorva_manager").install(
            prefix, BUILD_DIR, folder / "quorva-manager.jsonl", version=quorva_manager_version,
            **quorva_manager_options)
        self.itunes = _installer("itunes").install(prefix, BUILD_DIR, folder / "itunes.txt")
        _installer("wmp").install(prefix.env, BUILD_DIR, self.wmp_journal)

    def wmp_calls(self, call):
        if not self.wmp_journal.exists():
            return []
        return [line.split("\t") for line in self.wmp_journal.read_text(encoding="utf-8").splitlines()
                if line.split("\t")[0] == call]
