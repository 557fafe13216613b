"""The program's first start in a fresh prefix: the log it writes and the
registry it leaves alone."""
import re

from qdm_wine import BUILD_DIR

SETTINGS_KEY = r"HKCU\Software\Quorva\DownloruZezizo"


def test_register_role_writes_a_framed_log_and_creates_no_settings(prefix):
    result = prefix.run_program("/register")
    assert result.returncode == 0, result.stderr

    raw = prefix.log_file().read_bytes()
    assert raw[:2] == b"\xff\xfe"
    text = raw[2:].decode("utf-16-le")
    header = re.match(
        r"// BEGIN LOG\t\t\d\d:\d\d:\d\d \w+, \w+ \d{1,2}, \d{4}  QDM Version (\d+\.\d+\.\d+\.\d+)\r\n\r\n\r\n",
        text)
    assert header, text[:200]
    version = re.search(r'QDM_VERSION_TEXT "([\d.]+)"',
                        (BUILD_DIR / "generated" / "qdm_version.h").read_text()).group(1)
    assert header.group(1) == version
    assert 'Command line: "' in text and "/register" in text
    assert text.endswith("\r\n// END LOG\r\n")

    # Reading settings never creates them.
    assert prefix.reg_export(SETTINGS_KEY) is None


def test_each_start_appends_its_own_section(prefix):
    for _ in range(2):
        assert prefix.run_program("/register").returncode == 0
    text = prefix.log_text()
    assert text.count("// BEGIN LOG") == 2
    assert text.count("// END LOG") == 2
