"""The download role against the store simulator: nothing that arrived is
lost when the program is killed or the connection keeps breaking."""
from downloads import (DRIVER, close_program, prepare_download_folder, title_requests, wait_for,
                       write_descriptor)
from qdm_wine import PROGRAM


TITLE_FILE = "TheRecoveredTitle_mp332_reader.qa"
PARTIAL_FILE = "TheRecoveredTitle_mp332_reader.partial"
DOWNLOADS_KEY = r"HKCU\Software\Quorva\DownloruZezizo\Downloads"


def test_a_killed_transfer_comes_back_paused_and_resumes_to_an_identical_file(prefix, store):
    folder = prepare_download_folder(prefix)
    store.add_product("K1", "mp332", size=3_000_000, seed=4)
    store.set_fault("K1", rate=400_000, times=1)
    descriptor = write_descriptor(prefix, store, "K1", "The Recovered Title")

    program = prefix.start(PROGRAM, descriptor)
    partial = folder / PARTIAL_FILE
    assert wait_for(lambda: partial.exists() and partial.stat().st_size > 500_000, timeout=60)
    # No exit sequence at all: the process is terminated.
    prefix.run("taskkill", "/F", "/IM", "QuorvaDownloadManager.exe")
    program.wait(timeout=30)
    kept = partial.stat().st_size
    assert kept > 500_000

    # Started again, the window restores the entry paused (and saves the list
    # it restored), and the user resumes it.
    program = prefix.start(PROGRAM, "/Downloads")
    assert wait_for(lambda: (saved_entry(prefix, "K1") or {}).get("Paused") == "dword:00000001",
                    timeout=30)
    assert wait_for(lambda: prefix.run(DRIVER, "resume", 0).returncode == 0, timeout=30)

    final = folder / TITLE_FILE
    assert wait_for(final.exists, timeout=60)
    assert store.file_matches("K1", "mp332", final)
    ranges = [line["range"] for line in title_requests(store, "K1")]
    assert ranges == [None, f"bytes={kept}-"]
    close_program(prefix, program)


def test_ten_broken_connections_still_end_in_an_identical_file(prefix, store):
    folder = prepare_download_folder(prefix)
    prefix.reg_add(r"HKCU\Software\Quorva\DownloruZezizo", "Retry Period", 1, "REG_DWORD")
    store.add_product("B1", "mp332", size=2_000_000, seed=9)
    store.set_fault("B1", drop_after=150_000, times=10)
    descriptor = write_descriptor(prefix, store, "B1", "Broken Line")

    program = prefix.start(PROGRAM, descriptor)
    final = folder / "BrokenLine_mp332_reader.qa"
    assert wait_for(final.exists, timeout=120)
    assert store.file_matches("B1", "mp332", final)
    requests = title_requests(store, "B1")
    assert len(requests) == 11
    assert all(line["range"] for line in requests[1:])
    close_program(prefix, program)


def saved_entry(prefix, product_id):
    """The saved list's values for the title, or None."""
    exported = prefix.reg_export_tree(DOWNLOADS_KEY)
    for key, values in exported.items():
        if f"_{product_id}_" in key:
            return values
    return None
