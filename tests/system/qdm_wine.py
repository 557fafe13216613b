"""A Wine prefix of its own for one system test, and ways to run the
program in it and look at what it left behind (files, registry, log)."""
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

BUILD_DIR = Path(os.environ.get("QDM_BUILD_DIR", Path(__file__).resolve().parents[2] / "build"))
BIN_DIR = BUILD_DIR / "bin"
TEMPLATE = BUILD_DIR / "wine" / "template"
PROGRAM = BIN_DIR / "QuorvaDownloadManager.exe"


def _display():
    if os.environ.get("DISPLAY"):
        return os.environ["DISPLAY"]
    marker = BUILD_DIR / "wine" / "display"
    return marker.read_text().strip() if marker.exists() else ""


class WinePrefix:
    def __init__(self, path: Path):
        self.path = Path(path)
        if self.path.exists():
            shutil.rmtree(self.path)
        subprocess.run(["cp", "-a", str(TEMPLATE), str(self.path)], check=True)
        self.home = self.path / "home"
        self.home.mkdir(exist_ok=True)
        self.env = {k: v for k, v in os.environ.items()
                    if k.lower() not in ("http_proxy", "https_proxy", "no_proxy")}
        self.env.update({
            "WINEPREFIX": str(self.path),
            "WINEARCH": "win32",
            "WINEDEBUG": "-all",
            "HOME": str(self.home),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d;winegstreamer=",
            "DISPLAY": _display(),
        })

    # --- running ---------------------------------------------------------
    def run(self, *command, timeout=60, check=False):
        # Wine's helper processes outlive the command: they get files, not
        # pipes that would keep the run waiting for them.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(["wine", *map(str, command)], env=self.env, timeout=timeout,
                                    stdout=out, stderr=err, check=False)
            out.seek(0)
            err.seek(0)
            result.stdout = out.read().decode(errors="replace")
            result.stderr = err.read().decode(errors="replace")
        if check and result.returncode != 0:
            raise subprocess.CalledProcessError(result.returncode, result.args, result.stdout,
                                                result.stderr)
        return result

    def start(self, *command):
        return subprocess.Popen(["wine", *map(str, command)], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run_program(self, *arguments, timeout=60):
        return self.run(PROGRAM, *arguments, timeout=timeout)

    def shutdown(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True)

    # --- files -----------------------------------------------------------
    def user_folder(self):
        users = self.path / "drive_c" / "users"
        return next(p for p in users.iterdir() if p.name not in ("Public", "Default"))

    def documents(self) -> Path:
        return self.user_folder() / "Documents"

    def log_file(self) -> Path:
        return self.documents() / "Quorva" / "Logs" / "QDMDebug.log"

    def log_text(self) -> str:
        return self.log_file().read_bytes()[2:].decode("utf-16-le")

    # --- registry --------------------------------------------------------
    def reg_export(self, key: str) -> dict:
        """Values of one key as {name: text}; None when the key is missing."""
        for path, values in self.reg_export_tree(key).items():
            if path.lower() == key.replace("HKCU", "HKEY_CURRENT_USER").replace(
                    "HKLM", "HKEY_LOCAL_MACHINE").lower():
                return values
        return None

    def reg_export_tree(self, key: str) -> dict:
        """Every key below key (itself included) as {key path: {name: text}}."""
        out = self.path / "export.reg"
        result = self.run("reg", "export", key, "Z:" + str(out).replace("/", "\\"), "/y")
        if result.returncode != 0 or not out.exists():
            return {}
        text = out.read_bytes().decode("utf-16")
        out.unlink()
        keys, current = {}, None
        for line in text.splitlines():
            if line.startswith("["):
                current = line.strip("[]")
                keys[current] = {}
            elif current and "=" in line:
                name, _, value = line.partition("=")
                keys[current][name.strip('"') if name != "@" else ""] = value
        return keys

    def reg_add(self, key, name, value, kind="REG_SZ"):
        self.run("reg", "add", key, "/v", name, "/t", kind, "/d", str(value), "/f", check=True)
