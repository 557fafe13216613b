"""Installs the iTunes stand-in into a Wine prefix for a test.

The stand-in is copied as iTunes.exe into "C:\\Program Files\\iTunes" of the
prefix and registers itself there: iTunes' application class with iTunes.exe
as its local server, a type library for the interfaces that cross processes,
and the paths of its journal and script under
HKLM\\Software\\Quorva Test Fakes\\iTunes. It reads the script when it starts
(by COM, by the program, or by hand); every call it gets is a journal line.

    itunes = install(prefix, build_dir, tmp_path / "itunes.txt",
                     script="fail Track.AddArtworkFromFile 2\\n")
    ... run the program ...
    itunes.calls("LibraryPlaylist.AddFile")   # ["C:\\\\...\\\\BK_....qa"]
    itunes.journal()                          # [JournalLine(tick, member, arguments, result), ...]

Script lines (one behaviour each):
    fail <Object.Member> <times|always> [hresult]   the first calls fail
    in-progress <polls>                              status objects report running that long
    no-status                                        adds answer no status object
    source <name>                                    one more source besides "Library"
    playlist <source number> <name>                  a user playlist that is already there
    media-folder <folder>                            added files are kept in that folder
"""
import sys
import shutil
from collections import namedtuple
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from fake_prefix import prefix_path_and_env, windows_path, wine  # noqa: E402

PROGRAM_FOLDER = ("Program Files", "iTunes")
JournalLine = namedtuple("JournalLine", "tick member arguments result")


class InstalledITunes:
    def __init__(self, env, exe, journal_path, script_path):
        self.env = env
        self.exe = exe                      # Linux path of iTunes.exe in the prefix
        self.journal_path = Path(journal_path)
        self.script_path = Path(script_path)

    def set_script(self, script: str):
        """The behaviours of the stand-in's next start."""
        self.script_path.write_text(script, encoding="utf-8")

    def journal(self):
        if not self.journal_path.exists():
            return []
        lines = []
        for row in self.journal_path.read_text(encoding="utf-8").splitlines():
            fields = row.split("\t")
            if len(fields) >= 4:
                lines.append(JournalLine(int(fields[0]), fields[1], fields[2], fields[3]))
        return lines

    def calls(self, member):
        """The arguments of every call of "Object.Member", in order."""
        return [line.arguments for line in self.journal() if line.member == member]

    def uninstall(self):
        wine(self.env, self.exe, "/unregserver")


def install(prefix, build_dir, journal_path, script="", **options):
    """Copies and registers the stand-in; returns an InstalledITunes.

    prefix: a WinePrefix (tests/system/qdm_wine.py) or a prefix folder.
    options: none yet; unknown ones are refused so that a typo shows.
    """
    if options:
        raise TypeError("unknown options: %s" % ", ".join(sorted(options)))
    prefix_path, env = prefix_path_and_env(prefix)
    source = Path(build_dir) / "bin" / "fakes" / "itunes" / "iTunes.exe"
    folder = prefix_path.joinpath("drive_c", *PROGRAM_FOLDER)
    folder.mkdir(parents=True, exist_ok=True)
    exe = folder / "iTunes.exe"
    shutil.copy2(source, exe)

    journal_path = Path(journal_path)
    journal_path.parent.mkdir(parents=True, exist_ok=True)
    script_path = journal_path.with_name(journal_path.stem + "-script.txt")
    installed = InstalledITunes(env, exe, journal_path, script_path)
    installed.set_script(script)
    windows_exe = "C:\\" + "\\".join(PROGRAM_FOLDER) + "\\iTunes.exe"
    result = wine(env, windows_exe, "/regserver", windows_path(journal_path), windows_path(script_path))
    if result.returncode != 0:
        raise RuntimeError("the iTunes stand-in could not be registered: %s" % result.stdout)
    return installed
