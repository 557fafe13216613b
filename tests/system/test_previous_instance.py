"""A start that belongs to the main window of another process: a
subscription file is handed over, a start at logon shows the running main
window, unless the user is busy in its settings."""
from downloads import wait_for
from qdm_wine import BIN_DIR

STAND_IN = BIN_DIR / "qdm_main_window_stand_in.exe"


def start_main_window(prefix, *other_window):
    journal = prefix.path / "drive_c" / "main-window.txt"
    process = prefix.start(STAND_IN, r"C:\main-window.txt", *other_window)
    assert wait_for(lambda: journal.exists() and "ready" in journal.read_text(), timeout=30)
    return process, journal


def stop(prefix, process):
    prefix.run("taskkill", "/IM", "qdm_main_window_stand_in.exe")
    process.wait(timeout=30)


def test_a_subscription_file_goes_to_the_main_window_without_its_terminating_zero(prefix):
    process, journal = start_main_window(prefix)
    path = r"C:\feeds\Morning News.ard"
    result = prefix.run_program(path)
    assert result.returncode == 0
    lines = journal.read_text(encoding="utf-8").splitlines()
    # Kind 1, two bytes a character and no terminating zero; the command line
    # as given, with the quotes the shell put around a path with a blank.
    given = f'"{path}"'
    assert f"copydata 1 {2 * len(given)} {given}" in lines, lines
    assert "Switching to previous QDM instance..." in prefix.log_text()
    stop(prefix, process)


def test_a_logon_start_shows_the_running_main_window(prefix):
    process, journal = start_main_window(prefix)
    assert prefix.run_program("/Startup").returncode == 0
    assert wait_for(lambda: "shown Quorva Download Manager" in journal.read_text(), timeout=10)
    stop(prefix, process)


def test_a_logon_start_leaves_the_main_window_alone_while_its_settings_are_open(prefix):
    process, journal = start_main_window(prefix, "General Settings")
    assert prefix.run_program("/Startup").returncode == 0
    text = prefix.log_text()
    assert "Looking for previous instance..." in text and "Switching to previous QDM instance..." in text
    assert "shown Quorva Download Manager" not in journal.read_text()
    stop(prefix, process)
