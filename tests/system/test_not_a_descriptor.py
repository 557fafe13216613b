"""A file that names no title, opened with the program: the user is told,
and the file stays exactly as it was, under its own name."""
from downloads import DRIVER, close_program, prepare_download_folder, wait_for
from qdm_wine import PROGRAM


def notice(prefix):
    result = prefix.run(DRIVER, "notice")
    return result.stdout.strip() if result.returncode == 0 else None


def test_a_file_that_is_no_descriptor_is_shown_as_such_and_left_alone(prefix, store):
    prepare_download_folder(prefix)
    folder = prefix.path / "drive_c" / "users" / "Public" / "Documents"
    folder.mkdir(parents=True, exist_ok=True)
    letter = folder / "letter.qdh"
    letter.write_bytes(b"Dear reader,\r\nthis is a letter, not a download.\r\n")
    before = letter.read_bytes()

    program = prefix.start(PROGRAM, r"C:\users\Public\Documents\letter.qdh")
    text = wait_for(lambda: notice(prefix), timeout=60)
    assert text and "letter.qdh is not a Quorva download file" in text
    assert prefix.run(DRIVER, "answer", 1).returncode == 0
    assert wait_for(lambda: prefix.run(DRIVER, "rows").stdout.strip() == "0", timeout=30)
    assert sorted(path.name for path in folder.iterdir()) == ["letter.qdh"]
    assert letter.read_bytes() == before
    close_program(prefix, program)
