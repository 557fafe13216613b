"""Helpers for system tests of the download role: a download folder in the
prefix, descriptors that point at the store simulator, and waiting."""
import time
from pathlib import Path

DOWNLOAD_FOLDER = r"C:\users\Public\QuorvaDownloads"


def prepare_download_folder(prefix) -> Path:
    prefix.reg_add(r"HKLM\SOFTWARE\Quorva", "QuorvaProgramsDir", DOWNLOAD_FOLDER)
    folder = prefix.path / "drive_c" / "users" / "Public" / "QuorvaDownloads"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def write_descriptor(prefix, store, product_id, title, user_id="reader@example.com") -> str:
    """Writes a descriptor into the prefix; returns its Windows path."""
    text = (f"user_id={user_id}&product_id={product_id}&title={title}"
            f"&assemble_url={store.base_url}/cgi-bin/qw_assemble_title.pl&codec=mp332&qwtype=\n")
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
