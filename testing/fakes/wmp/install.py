"""Installs the Windows Media Player stand-in into a Wine prefix, and takes
it out again leaving the prefix as it was.

The control's DLL goes into "C:\\Program Files\\Quorva Test Fakes\\WMP" with
its settings file fake_wmp.ini, is registered under the player control's
class (machine-wide: Wine ignores a per-user override of that class) and is
copied over the system folder's wmp.dll, whose version resource the import
reads. "Player.Path" names the stand-in's full player. Every call the stand-in
receives becomes a tab-separated line of the journal (UTF-8).

From Python:  install(prefix.env or a prefix path, build_dir, journal_path,
                      read_only=("WM/Provider",), has_current_media=False)
              uninstall(prefix.env or a prefix path)
From a shell: install.py install PREFIX BUILD_DIR JOURNAL | install.py uninstall PREFIX
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path, PureWindowsPath

CLASS_KEY = r"HKEY_LOCAL_MACHINE\Software\Classes\CLSID\{6BF52A52-394A-11D3-B153-00C04F79FAA6}\InprocServer32"
PLAYER_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Multimedia\WMPlayer"
FAKE_FOLDER = PureWindowsPath(r"C:\Program Files\Quorva Test Fakes\WMP")
# Expanded by the product, as the player's own registration is.
PLAYER_PATH = r"%ProgramFiles%\Quorva Test Fakes\WMP\qdm_fake_wmplayer.exe"


def _environment(prefix_env_or_path):
    if isinstance(prefix_env_or_path, dict):
        return dict(prefix_env_or_path)
    env = dict(os.environ)
    env.update({"WINEPREFIX": str(Path(prefix_env_or_path).resolve()), "WINEARCH": "win32",
                "WINEDEBUG": "-all"})
    return env


def _host_path(env, windows_path):
    """The Linux path of a path on drive C: of the prefix."""
    relative = PureWindowsPath(windows_path).relative_to("C:\\")
    return Path(env["WINEPREFIX"], "drive_c", *relative.parts)


def windows_path(host_path):
    """How a Linux path looks to a program in the prefix (drive Z:)."""
    return "Z:" + str(Path(host_path).resolve()).replace("/", "\\")


def config_path(prefix_env_or_path):
    return _host_path(_environment(prefix_env_or_path), FAKE_FOLDER / "fake_wmp.ini")


def write_config(prefix_env_or_path, journal_path, read_only=(), has_current_media=False,
                 library_path=None):
    """(Re)writes the stand-in's settings: tests may change them between calls."""
    library_path = library_path or str(journal_path) + ".library"
    lines = [f"Journal={windows_path(journal_path)}",
             f"Library={windows_path(library_path)}",
             f"ReadOnly={';'.join(read_only)}",
             f"HasCurrentMedia={1 if has_current_media else 0}"]
    config_path(prefix_env_or_path).write_text("\r\n".join(lines) + "\r\n", encoding="utf-8")


def _wine(env, *command):
    with tempfile.TemporaryFile() as out:
        return subprocess.run(["wine", *command], env=env, stdout=out, stderr=out, timeout=120).returncode


def _query_default(env, key):
    """The key's default value as reg.exe prints it, or None when absent."""
    with tempfile.TemporaryFile() as out:
        subprocess.run(["wine", "reg", "query", key, "/ve"], env=env, stdout=out,
                       stderr=subprocess.DEVNULL, timeout=120)
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
    for line in text.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            return parts[2].strip()
    return None


def _query_value(env, key, name):
    with tempfile.TemporaryFile() as out:
        subprocess.run(["wine", "reg", "query", key, "/v", name], env=env, stdout=out,
                       stderr=subprocess.DEVNULL, timeout=120)
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
    for line in text.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0] == name and parts[1].startswith("REG_"):
            return parts[1], parts[2].strip()
    return None


def _reg_text(value):
    return value.replace("\\", "\\\\").replace('"', '\\"')


def _import_reg(env, lines):
    with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False, encoding="utf-16") as reg:
        reg.write("Windows Registry Editor Version 5.00\r\n\r\n" + "\r\n".join(lines) + "\r\n")
    try:
        if _wine(env, "regedit", "/S", windows_path(reg.name)) != 0:
            raise RuntimeError("regedit could not write the stand-in's registration")
    finally:
        os.unlink(reg.name)


def _expand_sz(text):
    data = (text + "\0").encode("utf-16-le")
    return "hex(2):" + ",".join(f"{b:02x}" for b in data)


def install(prefix_env_or_path, build_dir, journal_path, **options):
    env = _environment(prefix_env_or_path)
    bin_dir = Path(build_dir) / "bin"
    folder = _host_path(env, FAKE_FOLDER)
    system_wmp = _host_path(env, r"C:\windows\system32\wmp.dll")
    if not (folder / "backup.json").exists():
        folder.mkdir(parents=True, exist_ok=True)
        backup = {"class": _query_default(env, CLASS_KEY),
                  "player_path": _query_value(env, PLAYER_KEY, "Player.Path"),
                  "wmp_dll": system_wmp.exists()}
        if system_wmp.exists():
            shutil.copy2(system_wmp, folder / "wmp.dll.original")
        (folder / "backup.json").write_text(json.dumps(backup))
    shutil.copy2(bin_dir / "qdm_fake_wmp.dll", folder / "qdm_fake_wmp.dll")
    shutil.copy2(bin_dir / "qdm_fake_wmplayer.exe", folder / "qdm_fake_wmplayer.exe")
    shutil.copy2(bin_dir / "qdm_fake_wmp.dll", system_wmp)
    Path(journal_path).parent.mkdir(parents=True, exist_ok=True)
    write_config(env, journal_path, **options)
    _import_reg(env, [
        f"[{CLASS_KEY}]",
        f'@="{_reg_text(str(FAKE_FOLDER / "qdm_fake_wmp.dll"))}"',
        '"ThreadingModel"="Apartment"',
        "",
        f"[{PLAYER_KEY}]",
        f'"Player.Path"={_expand_sz(PLAYER_PATH)}',
    ])


def uninstall(prefix_env_or_path):
    env = _environment(prefix_env_or_path)
    folder = _host_path(env, FAKE_FOLDER)
    backup_file = folder / "backup.json"
    if not backup_file.exists():
        return
    backup = json.loads(backup_file.read_text())
    lines = [f"[{CLASS_KEY}]"]
    lines.append(f'@="{_reg_text(backup["class"])}"' if backup["class"] is not None else '@=-')
    lines += ["", f"[{PLAYER_KEY}]"]
    player_path = backup["player_path"]
    if player_path is None:
        lines.append('"Player.Path"=-')
    elif player_path[0] == "REG_EXPAND_SZ":
        lines.append(f'"Player.Path"={_expand_sz(player_path[1])}')
    else:
        lines.append(f'"Player.Path"="{_reg_text(player_path[1])}"')
    _import_reg(env, lines)
    system_wmp = _host_path(env, r"C:\windows\system32\wmp.dll")
    if backup["wmp_dll"]:
        shutil.copy2(folder / "wmp.dll.original", system_wmp)
    elif system_wmp.exists():
        system_wmp.unlink()
    shutil.rmtree(folder)
    if not any(folder.parent.iterdir()):
        folder.parent.rmdir()


def main(arguments):
    if len(arguments) == 4 and arguments[0] == "install":
        install(arguments[1], arguments[2], arguments[3])
    elif len(arguments) == 2 and arguments[0] == "uninstall":
        uninstall(arguments[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
