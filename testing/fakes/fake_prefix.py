"""What every player stand-in's install step needs of a Wine prefix: its
folder and environment, running wine in it, and Linux paths as Windows
names them."""
import os
import subprocess
import tempfile
from pathlib import Path


def prefix_path_and_env(prefix):
    """prefix: a WinePrefix of the system tests, or a prefix folder."""
    if hasattr(prefix, "env") and hasattr(prefix, "path"):
        return Path(prefix.path), dict(prefix.env)
    path = Path(prefix)
    env = dict(os.environ, WINEPREFIX=str(path), WINEARCH="win32", WINEDEBUG="-all")
    return path, env


def wine(env, *command, timeout=60):
    # Wine's helper processes outlive the command: give them files, not pipes.
    with tempfile.TemporaryFile() as out:
        result = subprocess.run(["wine", *map(str, command)], env=env, stdout=out, stderr=out,
                                timeout=timeout, check=False)
        out.seek(0)
        result.stdout = out.read().decode(errors="replace")
    return result


def windows_path(path) -> str:
    """A Linux path as Wine's Z: drive names it."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")
