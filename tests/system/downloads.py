"""Helpers for system tests of the download role: a download folder in the
prefix, descriptors that point at the store simulator, and waiting."""
import subprocess
import time
from pathlib import Path

from qdm_wine import BIN_DIR

DRIVER = BIN_DIR / "qdm_window_driver.exe"

DOWNLOAD_FOLDER = r"C:\users\Public\QuorvaDownloads"


SETTINGS_KEY = r"HKCU\Software\Quorva\DownloruZezizo"


def prepare_download_folder(prefix, players=False) -> Path:
    """The download folder; without players, finished titles go into none."""
    prefix.reg_add(r"HKLM\SOFTWARE\Quorva", "QuorvaProgramsDir", DOWNLOAD_FOLDER)
    if not players:
        for name in ("Import Into WMP", "Import Into QM"):
            prefix.reg_add(SETTINGS_KEY, name, 0, kind="REG_DWORD")
    folder = prefix.path / "drive_c" / "users" / "Public" / "QuorvaDownloads"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def write_descriptor(prefix, store, product_id, title, user_id="reader@example.com", extra="",
                     codec="mp332") -> str:
    """Writes a descriptor into the prefix (extra: more fields, "&name=value");
    covers come from the store simulator too. Returns its Windows path."""
    prefix.reg_add(r"HKLM\SOFTWARE\Quorva\Endpoints", "ContentHost", store.base_url.removeprefix("http://"))
    text = (f"user_id={user_id}&product_id={product_id}&title={title}"
            f"&assemble_url={store.base_url}/cgi-bin/qw_assemble_title.pl&codec={codec}&qwtype={extra}\n")
    folder = prefix.path / "drive_c" / "descriptors"
    folder.mkdir(exist_ok=True)
    (folder / f"{product_id}.qdh").write_bytes(text.encode())
    return rf"C:\descriptors\{product_id}.qdh"


def wait_for(condition, timeout=60, interval=0.2):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    return None


def title_requests(store, product_id):
    return [line for line in store.journal() if f"product_id={product_id}&" in line["query"]]


def close_program(prefix, process=None, attempts=4):
    """Closes the program's windows as the user would. A title still being
    imported makes the window ask whether to stop: the answer is yes."""
    for _ in range(attempts):
        prefix.run("taskkill", "/IM", "QuorvaDownloadManager.exe")
        if process is None:
            if wait_for(lambda: prefix.run(DRIVER, "rows").returncode != 0, timeout=10):
                return
        else:
            try:
                process.wait(timeout=10)
                return
            except subprocess.TimeoutExpired:
                pass
        prefix.run(DRIVER, "answer", 6)
    if process is not None:
        process.kill()
    raise AssertionError("the program did not close")
