"""The road of one download from end to end: descriptor, transfer, the check
through the title library, covers, and the imports into the players in the
order the store's page asks for."""
import re
import subprocess

import pytest

from downloads import DRIVER, SETTINGS_KEY, close_program, prepare_download_folder, wait_for, write_descriptor
from players import Players
from qdm_wine import BUILD_DIR, PROGRAM


@pytest.fixture
def players(prefix, tmp_path):
    return Players(prefix, tmp_path / "journals")


REPORT = re.compile(r'^Importing file ".*" to (.+) (succeeded|failed)$')


def imports_in_log(prefix):
    """The reported imports, in order: [(target, outcome)]."""
    matches = (REPORT.match(line) for line in prefix.log_text().splitlines())
    return [match.groups() for match in matches if match]


def download(prefix, store, product_id, title, extra="", reports=1, codec="mp332"):
    folder = prepare_download_folder(prefix, players=True)
    store.add_product(product_id, codec, size=150_000, seed=5)
    process = prefix.start(PROGRAM, write_descriptor(prefix, store, product_id, title, extra=extra, codec=codec))
    assert wait_for(lambda: prefix.log_file().exists() and len(imports_in_log(prefix)) >= reports, timeout=90), \
        prefix.log_text()
    return folder, process


def content_bytes(players):
    manager = players.quorva_manager
    return manager.linux_path(manager.content_file).read_bytes()


def save_screenshot(name):
    """What the screen shows now, for people to look at."""
    folder = BUILD_DIR / "screenshots"
    folder.mkdir(exist_ok=True)
    picture = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True).stdout
    subprocess.run(["convert", "xwd:-", str(folder / name)], input=picture, check=True)


def test_browser_type_wmp_imports_into_the_player_first_then_quorvamanager_without_starting_it(
        prefix, store, players):
    folder, process = download(prefix, store, "RW1", "Road One", extra="&browser_type=wmp", reports=2)
    assert imports_in_log(prefix) == [("Windows Media Player", "succeeded"), ("QuorvaManager", "succeeded")]
    title = folder / "RoadOne_mp332_reader.qa"
    assert any(call[1].endswith("RoadOne_mp332_reader.qa") for call in players.wmp_calls("add"))
    # Written into the content file; QuorvaManager was not started.
    assert any(element.get("text") == "RW1" for element in players.quorva_manager.content())
    assert not [event for event in players.quorva_manager.journal() if event.get("event") == "start"]
    assert title.exists()
    # The cover was fetched from the content host for the imports and the row.
    assert any(line["path"] == "/quorvawords/content/RW1/med_image.jpg" for line in store.journal())
    save_screenshot("download-window-completed.png")
    close_program(prefix, process)


def test_browser_type_qm_imports_into_a_running_quorvamanager_first(prefix, store, players):
    manager = players.quorva_manager.start()
    assert wait_for(lambda: any(e.get("event") == "start" for e in players.quorva_manager.journal()), timeout=30)
    folder, process = download(prefix, store, "RW2", "Road Two", extra="&browser_type=QM", reports=2)
    assert imports_in_log(prefix) == [("QuorvaManager", "succeeded"), ("Windows Media Player", "succeeded")]
    handed = [e for e in players.quorva_manager.journal() if e.get("event") == "copydata"]
    assert handed and handed[0]["kind"] == 2 and handed[0]["text"].endswith("RoadTwo_mp332_reader.qa")
    close_program(prefix, process)
    manager.kill()


def test_an_import_target_of_itunes_imports_there_although_the_setting_is_off(prefix, store, players):
    folder, process = download(prefix, store, "RW3", "Road Three", extra="&Import=iTunes", reports=3)
    assert ("iTunes", "succeeded") == imports_in_log(prefix)[0]
    assert players.itunes.calls("LibraryPlaylist.AddFile"), players.itunes.journal()
    # The descriptor raised the setting for later downloads too.
    assert prefix.reg_export(SETTINGS_KEY)["StartiTunes"] == "dword:00000001"
    close_program(prefix, process)


def test_an_old_format_file_goes_to_neither_itunes_nor_the_player(prefix, store, players):
    prefix.reg_add(SETTINGS_KEY, "StartiTunes", 1, kind="REG_DWORD")
    # The customer ticked "do not show again" before: no warning box stops the run.
    prefix.reg_add(SETTINGS_KEY, "DoNotShowFormat1iTunesWarn", 1, kind="REG_DWORD")
    folder, process = download(prefix, store, "RW4", "Road Four", codec="mp332_rev1", reports=1,
                               extra="")
    assert wait_for(lambda: ("QuorvaManager", "succeeded") in imports_in_log(prefix), timeout=60)
    targets = [target for target, _ in imports_in_log(prefix)]
    assert "iTunes" not in targets  # handed over without a report
    assert "Preparing file for import into iTunes" not in prefix.log_text()
    assert not players.itunes.calls("LibraryPlaylist.AddFile")
    assert not players.wmp_calls("add")
    close_program(prefix, process)


def test_a_corrupt_download_is_deleted_and_imported_nowhere(prefix, store, players):
    folder = prepare_download_folder(prefix, players=True)
    store.add_product("RW5", "mp332", size=150_000, seed=5, raw=True)
    process = prefix.start(PROGRAM, write_descriptor(prefix, store, "RW5", "Road Five"))
    assert wait_for(lambda: prefix.log_file().exists() and "is corrupt" in prefix.log_text(), timeout=90)
    assert wait_for(lambda: not (folder / "RoadFive_mp332_reader.qa").exists(), timeout=10)
    assert imports_in_log(prefix) == []
    assert not players.wmp_calls("add")
    close_program(prefix, process)


def test_an_older_quorvamanager_asks_for_the_upgrade_and_cancel_skips_only_that_import(
        prefix, store, tmp_path):
    players = Players(prefix, tmp_path / "journals", quorva_manager_version="5.1.0.2")
    folder = prepare_download_folder(prefix, players=True)
    store.add_product("RW6", "qax", size=150_000, seed=6)
    process = prefix.start(PROGRAM, write_descriptor(prefix, store, "RW6", "Road Six", codec="qax",
                                                     extra="qax&browser_type=QM"))
    # The enhanced title needs QuorvaManager 5.1.0.3: the user is asked, and cancels.
    assert wait_for(lambda: prefix.run(DRIVER, "answer", 2).returncode == 0, timeout=90)
    assert wait_for(lambda: len(imports_in_log(prefix)) >= 1, timeout=60), prefix.log_text()
    assert imports_in_log(prefix) == [("Windows Media Player", "succeeded")]
    assert not [element for element in players.quorva_manager.content() if element.get("text") == "RW6_qax"]
    close_program(prefix, process)


def test_an_import_that_fails_is_reported_with_the_title_and_the_others_still_run(prefix, store, tmp_path):
    # QuorvaManager is running but not yet showing its window, and holds its
    # content file open: the import cannot write it and must not damage it.
    players = Players(prefix, tmp_path / "journals", hold_content=True, hidden=True)
    manager = players.quorva_manager.start()
    assert wait_for(lambda: any(e.get("event") == "hold" for e in players.quorva_manager.journal()), timeout=30)
    before = content_bytes(players)
    folder = prepare_download_folder(prefix, players=True)
    store.add_product("RW7", "mp332", size=150_000, seed=7)
    process = prefix.start(PROGRAM, write_descriptor(prefix, store, "RW7", "Road Seven",
                                                     extra="&browser_type=QM"))
    notice = wait_for(lambda: prefix.run(DRIVER, "notice").stdout.strip(), timeout=90)
    assert notice == ('Title "Title RW7" has not been added to QuorvaManager.  Please manually import the title '
                      'file C:\\users\\Public\\QuorvaDownloads\\RoadSeven_mp332_reader.qa into QuorvaManager.')
    prefix.run(DRIVER, "answer", 1)
    # The player's import still runs after the failed one.
    assert wait_for(lambda: len(imports_in_log(prefix)) >= 2, timeout=60), prefix.log_text()
    assert imports_in_log(prefix) == [("QuorvaManager", "failed"), ("Windows Media Player", "succeeded")]
    assert content_bytes(players) == before
    close_program(prefix, process)
    manager.kill()
