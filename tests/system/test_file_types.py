"""The program's file types in the prefix's own registry: after the register
verb the shell's open verb on a descriptor starts the program, which
downloads the title; the uninstall verb takes the descriptor type away and
may run twice."""
from downloads import close_program, prepare_download_folder, wait_for, write_descriptor

CLASSES = r"HKEY_CLASSES_ROOT"
PORTABLE_DEVICES = r"HKLM\SOFTWARE\Microsoft\Windows Portable Devices\FormatMap"


def value(prefix, key, name=""):
    return (prefix.reg_export(key) or {}).get(name)


def test_the_shell_opens_a_registered_descriptor_with_the_program_which_downloads_it(prefix, store):
    assert prefix.run_program("/RegServer").returncode == 0
    assert value(prefix, CLASSES + r"\.qdh") == '"qdhfile"'
    assert value(prefix, CLASSES + r"\.qdh", "Content Type") == '"application/qa-dhelper"'
    command = value(prefix, CLASSES + r"\qdhfile\Shell\open\command")
    assert command and "QuorvaDownloadManager.exe" in command and command.endswith(r'\" \"%1\""')
    assert value(prefix, CLASSES + r"\.ard") == '"ardfile"'

    folder = prepare_download_folder(prefix)
    store.add_product("S1", "mp332", size=400_000, seed=3)
    descriptor = write_descriptor(prefix, store, "S1", "Opened From The Shell")
    # The shell's own way of opening a file: no program named.
    assert prefix.run("start", descriptor).returncode == 0

    final = folder / "OpenedFromTheShell_mp332_reader.qa"
    assert wait_for(final.exists, timeout=90)
    assert store.file_matches("S1", "mp332", final)
    close_program(prefix)


def test_uninstall_removes_the_descriptor_type_twice_without_harm_and_keeps_the_rest(prefix):
    assert prefix.run_program("/RegServer").returncode == 0
    assert prefix.reg_export(PORTABLE_DEVICES + r"\.qa") is not None
    assert prefix.reg_export(PORTABLE_DEVICES + r"\.qax") is None

    for _ in range(2):
        assert prefix.run_program("/UnregServer").returncode == 0
        assert prefix.reg_export(CLASSES + r"\.qdh") is None
        assert prefix.reg_export(CLASSES + r"\qdhfile") is None
    assert value(prefix, CLASSES + r"\.ard") == '"ardfile"'
    assert value(prefix, CLASSES + r"\.qa", "PerceivedType") == '"audio"'
