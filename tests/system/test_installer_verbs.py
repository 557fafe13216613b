"""The installer's verbs and the first start."""
from downloads import close_program, wait_for
from qdm_wine import PROGRAM

SETTINGS = r"HKCU\Software\Quorva\DownloruZezizo"


def programs_folder(prefix):
    return prefix.path / "drive_c" / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs"


def test_install_makes_both_shortcuts_once_and_marks_the_installation(prefix):
    start_menu = programs_folder(prefix) / "QuorvaManager" / "Quorva Download Manager.lnk"
    startup = programs_folder(prefix) / "StartUp" / "Quorva Download Manager.lnk"
    assert prefix.run_program("/Install").returncode == 0
    assert start_menu.exists() and startup.exists()
    assert prefix.reg_export(SETTINGS)["QuorvaDownloadManInst"] == "dword:00000001"

    # A shortcut that exists is left as it is.
    startup.write_bytes(b"kept")
    assert prefix.run_program("-INSTALL").returncode == 0
    assert startup.read_bytes() == b"kept"

    assert prefix.run_program("/unregserver").returncode == 0
    assert prefix.reg_export(SETTINGS)["QuorvaDownloadManInst"] == "dword:00000000"


def test_regserver_makes_the_start_menu_shortcut_and_a_longer_line_runs_no_verb(prefix):
    start_menu = programs_folder(prefix) / "QuorvaManager" / "Quorva Download Manager.lnk"
    # Not a verb: the line is taken as a descriptor and the download window opens.
    program = prefix.start(PROGRAM, "/RegServer", "x")
    assert wait_for(lambda: "Preparing to download file" in log_text(prefix), timeout=30)
    assert not start_menu.exists()
    assert "QuorvaDownloadManInst" not in (prefix.reg_export(SETTINGS) or {})
    close_program(prefix, program)

    assert prefix.run_program("-regserver").returncode == 0
    assert start_menu.exists()
    assert not (programs_folder(prefix) / "StartUp" / "Quorva Download Manager.lnk").exists()


def test_the_first_start_without_a_file_clears_first_time_run(prefix):
    assert prefix.run_program().returncode == 0
    assert prefix.reg_export(SETTINGS)["First Time Run"] == "dword:00000000"


def log_text(prefix):
    return prefix.log_text() if prefix.log_file().exists() else ""
