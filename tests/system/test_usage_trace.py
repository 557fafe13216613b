"""The usage trace after a download session: sent once for what is new on
this computer, never again for the same thing."""
from downloads import DRIVER, close_program, prepare_download_folder, wait_for, write_descriptor
from qdm_wine import PROGRAM


SETTINGS_KEY = r"HKCU\Software\Quorva\DownloruZezizo"
IPOD_KEY = r"HKLM\SOFTWARE\Apple Computer, Inc.\iPod\DeviceLib"


def traces(store):
    return [line for line in store.journal() if line["path"] == "/cgi-bin/quorvamanager/dhtrace.pl"]


def test_an_ipod_seen_here_is_reported_once_with_the_customers_alias(prefix, store):
    folder = prepare_download_folder(prefix)
    prefix.reg_add(r"HKLM\SOFTWARE\Quorva\Endpoints", "MainStore", store.base_url.removeprefix("http://"))
    prefix.reg_add(IPOD_KEY, "LastSeenDriveLetter", "E")
    store.add_product("U1", "mp332", size=100_000, seed=3)

    process = prefix.start(PROGRAM, write_descriptor(prefix, store, "U1", "Traced Title"))
    assert wait_for((folder / "TracedTitle_mp332_reader.qa").exists, timeout=60)
    close_program(prefix, process)

    sent = traces(store)
    assert len(sent) == 1, sent
    assert sent[0]["query"] == ("useralias=reader@example.com"
                                "&application=QRVV2342QM042604_QRVV2340QM042604_&device=")
    assert prefix.reg_export(SETTINGS_KEY + r"\Notify") == {"QRVV2340QM042604_": "dword:00000001"}

    # The next session has nothing new to tell.
    process = prefix.start(PROGRAM, "/Downloads")
    assert wait_for(lambda: prefix.run(DRIVER, "rows").returncode == 0, timeout=30)
    close_program(prefix, process)
    assert len(traces(store)) == 1
