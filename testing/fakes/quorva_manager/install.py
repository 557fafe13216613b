"""Installs the QuorvaManager stand-in into a Wine prefix for a test.

The stand-in is copied as Manager.exe into "Bin" of the installation folder
(the machine value "QuorvaAppDir", set when missing), its content file is
made and named in QuorvaManager's settings, and its options and journal are
written under HKCU\\Software\\QDMTestFakes\\QuorvaManager, where the stand-in
reads them however it is started (by the program, or by start() here).

    qm = install(prefix, build_dir, tmp_path / "qm.jsonl", version="5.1.0.2")
    ... run the program ...
    qm.journal()   # [{"event": "copydata", "kind": 2, "text": ..., ...}, ...]
    qm.content()   # [{"path": "Library Inbox/BK_...", "type": "storage", ...}, ...]
"""
import sys
import json
import shutil
import subprocess
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from fake_prefix import prefix_path_and_env, windows_path, wine  # noqa: E402

VERSIONS = ("5.0.0.4", "5.1.0.2", "5.1.0.3")
OPTIONS_KEY = r"HKEY_CURRENT_USER\Software\QDMTestFakes\QuorvaManager"
SETTINGS_KEY = r"HKEY_CURRENT_USER\Software\Quorva\Manager\Settings"
MACHINE_KEY = r"HKEY_LOCAL_MACHINE\SOFTWARE\Quorva"
DEFAULT_APP_DIR = "C:\\Program Files\\Quorva\\"


class InstalledQuorvaManager:
    def __init__(self, prefix_path, env, exe, app_dir, content_file, journal_path):
        self.prefix_path = prefix_path
        self.env = env
        self.exe = exe                      # Linux path of Manager.exe in the prefix
        self.app_dir = app_dir              # "QuorvaAppDir" as Windows text
        self.content_file = content_file    # Windows path, or None
        self.journal_path = Path(journal_path)

    def linux_path(self, windows: str) -> Path:
        drive, _, rest = windows.partition(":")
        parts = [p for p in rest.split("\\") if p]
        if drive.upper() == "Z":
            return Path("/", *parts)
        return self.prefix_path / f"drive_{drive.lower()}" / Path(*parts)

    def journal(self):
        """The stand-in's events so far, one dict each."""
        if not self.journal_path.exists():
            return []
        return [json.loads(line) for line in self.journal_path.read_text(encoding="utf-8").splitlines()
                if line.strip()]

    def content(self):
        """The content file's elements, depth first; streams carry "hex" and "text"."""
        with tempfile.TemporaryDirectory() as folder:
            out = Path(folder) / "content.jsonl"
            result = wine(self.env, self.exe, "/DumpContentFile", self.content_file, windows_path(out))
            if result.returncode != 0:
                raise RuntimeError(f"cannot read the content file {self.content_file}: {result.stdout}")
            return [json.loads(line) for line in out.read_text(encoding="utf-8").splitlines() if line]

    def start(self):
        """Runs the stand-in as a running QuorvaManager; stop it with the program's
        own means or by ending the returned process."""
        return subprocess.Popen(["wine", str(self.exe)], env=self.env, cwd=str(self.exe.parent),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _reg_file_text(values):
    lines = ["REGEDIT4", ""]
    for key, entries in values.items():
        lines.append(f"[{key}]")
        for name, value in entries.items():
            if isinstance(value, int):
                lines.append(f'"{name}"=dword:{value:08x}')
            else:
                escaped = value.replace("\\", "\\\\").replace('"', '\\"')
                lines.append(f'"{name}"="{escaped}"')
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def _read_app_dir(env):
    result = wine(env, "reg", "query", MACHINE_KEY, "/v", "QuorvaAppDir")
    for line in result.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0] == "QuorvaAppDir":
            return parts[2]
    return None


def install(prefix, build_dir, journal_path, version="5.1.0.3", content_file=True, inbox=True,
            refuse_kinds=None, import_in_subfolder=None, hold_content=False, hidden=False):
    """Installs the stand-in of the given version into prefix (a WinePrefix or
    a prefix folder) and returns an InstalledQuorvaManager.

    content_file: make a content file and name it in QuorvaManager's settings;
    inbox: give that file an inbox storage; refuse_kinds: WM_COPYDATA kinds
    answered with 0 (e.g. "2"); import_in_subfolder: the "Import In Subfolder"
    value (None leaves it unset); hold_content: the running stand-in keeps the
    content file open exclusively; hidden: the running stand-in has no window
    of QuorvaManager's class (as while it is still starting)."""
    if version not in VERSIONS:
        raise ValueError(f"no stand-in of version {version}; there are {VERSIONS}")
    prefix_path, env = prefix_path_and_env(prefix)
    source = Path(build_dir) / "bin" / "fakes" / "quorva_manager" / version / "Manager.exe"

    app_dir = _read_app_dir(env)
    values = {}
    if not app_dir:
        app_dir = DEFAULT_APP_DIR
        values[MACHINE_KEY] = {"QuorvaAppDir": app_dir}
    installed = InstalledQuorvaManager(prefix_path, env, None, app_dir, None, journal_path)
    bin_dir = installed.linux_path(app_dir.rstrip("\\") + "\\Bin")
    bin_dir.mkdir(parents=True, exist_ok=True)
    installed.exe = bin_dir / "Manager.exe"
    shutil.copyfile(source, installed.exe)

    options = {"Journal": windows_path(journal_path)}
    if refuse_kinds:
        options["RefuseKinds"] = str(refuse_kinds)
    if hidden:
        options["Hidden"] = "1"
    settings = {}
    if content_file:
        installed.content_file = "C:\\users\\Public\\Documents\\QuorvaManager\\Library.qrv"
        installed.linux_path(installed.content_file).parent.mkdir(parents=True, exist_ok=True)
        arguments = ["/MakeContentFile", installed.content_file] + ([] if inbox else ["/NoInbox"])
        result = wine(env, installed.exe, *arguments)
        if result.returncode != 0:
            raise RuntimeError(f"the stand-in could not make its content file: {result.stdout}")
        settings["File"] = installed.content_file
        if hold_content:
            options["HoldContentFile"] = installed.content_file
    if import_in_subfolder is not None:
        settings["Import In Subfolder"] = int(import_in_subfolder)
    values[OPTIONS_KEY] = options
    if settings:
        values[SETTINGS_KEY] = settings

    with tempfile.TemporaryDirectory() as folder:
        reg_file = Path(folder) / "quorva_manager.reg"
        reg_file.write_text(_reg_file_text(values), encoding="ascii")
        result = wine(env, "regedit", "/S", windows_path(reg_file))
        if result.returncode != 0:
            raise RuntimeError(f"regedit failed: {result.stdout}")
    return installed
