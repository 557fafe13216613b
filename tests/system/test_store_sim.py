"""The store simulator that every other system test and the demo rely on:
the assemble script, byte ranges, each scriptable fault, the proxy, the
journal and the ways it is started and stopped. Runs without Wine."""
import base64
import http.client
import json
import select
import socket
import subprocess
import sys
import time
from pathlib import Path

import pytest

TESTING_DIR = Path(__file__).resolve().parents[2] / "testing"
sys.path.insert(0, str(TESTING_DIR))

from store_sim import StoreSimulator  # noqa: E402
from store_sim.api import read_port_line, server_command  # noqa: E402
from store_sim.lifetime import process_running, wait_for_process_end  # noqa: E402

SCRIPT = "/cgi-bin/qw_assemble_title_dynamic.qa"
TITLE = "BK_QRVA_000101"
CODEC = "LC_64_22050_stereo"
SIZE = 200_000
CTL = TESTING_DIR / "store_sim" / "ctl.py"


def title_target(product_id=TITLE, codec=CODEC, path=SCRIPT, **extra):
    query = {"user_id": "u1", "product_id": product_id, "codec": codec, "qwtype": "AUD", **extra}
    return path + "?" + "&".join(f"{key}={value}" for key, value in query.items())


class RawAnswer:
    def __init__(self, status, headers, body, reset):
        self.status, self.headers, self.body, self.reset = status, headers, body, reset


def raw_get(port, target, headers=None):
    """One GET on a fresh socket, read until the server closes or the
    announced length has arrived; tells a clean end from a reset."""
    request = f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
    request += "".join(f"{name}: {value}\r\n" for name, value in (headers or {}).items())
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall((request + "\r\n").encode())
        received, reset = bytearray(), False
        head_end, length = -1, None
        while True:
            try:
                piece = connection.recv(1 << 20)
            except ConnectionResetError:
                reset = True
                break
            if not piece:
                break
            received += piece
            if head_end < 0 and b"\r\n\r\n" in received:
                head_end = received.index(b"\r\n\r\n")
                for line in received[:head_end].decode().split("\r\n")[1:]:
                    if line.lower().startswith("content-length:"):
                        length = int(line.split(":", 1)[1])
            if length is not None and len(received) - head_end - 4 >= length:
                break
    if head_end < 0:
        return RawAnswer(None, {}, bytes(received), reset)
    lines = received[:head_end].decode().split("\r\n")
    fields = dict(line.split(": ", 1) for line in lines[1:])
    return RawAnswer(int(lines[0].split()[1]), fields, bytes(received[head_end + 4:]), reset)


@pytest.fixture(scope="module")
def catalog_file(tmp_path_factory):
    folder = tmp_path_factory.mktemp("catalog")
    (folder / "sample.qa").write_bytes(b"QA-FILE-" * 1000)
    titles = folder / "titles" / "BK_FOLDER_1"
    titles.mkdir(parents=True)
    (titles / "mp332.qa").write_bytes(b"folder title")
    catalog = {"products": [
        {"id": TITLE, "codec": CODEC, "size": SIZE},
        {"id": "BK_FILE", "codecs": {"format4": {"file": "sample.qa"}}},
        {"id": "BK_%41+b", "codec": "mp332", "size": 100, "seed": 5},
        {"id": "BK_FLAKY", "codec": "mp332", "size": 1000,
         "faults": [{"status": 503, "times": 1}]},
    ]}
    path = folder / "catalog.json"
    path.write_text(json.dumps(catalog))
    return path


@pytest.fixture(scope="module")
def running_store(catalog_file):
    with StoreSimulator(catalog=catalog_file, titles_dir=catalog_file.parent / "titles") as store:
        yield store


@pytest.fixture
def store(running_store):
    running_store.reset()
    return running_store


# --- the assemble script -------------------------------------------------

@pytest.mark.parametrize("path", [SCRIPT, "/cgi-bin/qax_download.pl", "/any/where"])
def test_assemble_script_serves_the_title_at_any_path(store, path):
    answer = raw_get(store.port, title_target(path=path, cust_id="C9", asin="B00X"))
    assert answer.status == 200
    assert answer.headers["Content-Type"] == "application/octet-stream"
    assert answer.headers["Content-Length"] == str(SIZE)
    assert answer.body == store.expected_body(TITLE, CODEC)


def test_query_values_are_taken_raw(store):
    # The program does not encode values: "%41" and "+" must not be decoded.
    answer = raw_get(store.port, title_target(product_id="BK_%41+b", codec="mp332"))
    assert answer.status == 200 and answer.body == store.expected_body("BK_%41+b", "mp332")


@pytest.mark.parametrize("product_id, codec", [("BK_NONE", CODEC), (TITLE, "mp332"), ("", CODEC)])
def test_unknown_title_is_a_404_page(store, product_id, codec):
    answer = raw_get(store.port, title_target(product_id=product_id, codec=codec))
    assert answer.status == 404
    assert answer.headers["Content-Type"].startswith("text/html")
    assert b"Not Found" in answer.body


def test_cover_images_are_jpeg_by_content_id_unless_told_otherwise(store):
    # BK_QRVA_000101 lives under BK/QRVA/000101 on the content host.
    for name in ("lg_image.jpg", "med_image.jpg", "full_image.jpg"):
        answer = raw_get(store.port, f"/quorvawords/content/BK/QRVA/000101/{name}")
        assert answer.status == 200 and answer.headers["Content-Type"] == "image/jpeg"
        assert answer.body[:2] == b"\xff\xd8" and int(answer.headers["Content-Length"]) == len(answer.body)
    assert raw_get(store.port, "/quorvawords/content/BK/QRVA/000101/other.jpg").status == 404
    assert raw_get(store.port, "/quorvawords/content/NO/SUCH/lg_image.jpg").status == 404

    store.set_cover(TITLE, "text")
    lying = raw_get(store.port, "/quorvawords/content/BK/QRVA/000101/med_image.jpg")
    assert lying.status == 200 and lying.headers["Content-Type"].startswith("text/html")
    store.set_cover(TITLE, "none")
    assert raw_get(store.port, "/quorvawords/content/BK/QRVA/000101/med_image.jpg").status == 404


def test_titles_come_from_files_and_folders(store, catalog_file):
    answer = raw_get(store.port, title_target(product_id="BK_FILE", codec="format4"))
    assert answer.body == (catalog_file.parent / "sample.qa").read_bytes()
    answer = raw_get(store.port, title_target(product_id="BK_FOLDER_1", codec="mp332"))
    assert answer.body == b"folder title"


def test_generated_bodies_are_deterministic_and_distinct(store):
    store.add_product("BK_SEEDED", "mp332", size=3 << 20, seed=42)
    store.add_product("BK_SEEDED", "format4", size=3 << 20)
    first = store.expected_body("BK_SEEDED", "mp332")
    assert len(first) == 3 << 20
    assert first == store.expected_body("BK_SEEDED", "mp332")
    assert first != store.expected_body("BK_SEEDED", "format4")
    # No block repeats, so a misplaced offset cannot go unnoticed.
    assert first[:1 << 20] != first[1 << 20:2 << 20]


def test_large_title_is_streamed_intact(store, tmp_path):
    store.add_product("BK_LARGE", "mp332", size=48 << 20)
    target = tmp_path / "large.partial"
    connection = http.client.HTTPConnection("127.0.0.1", store.port, timeout=30)
    connection.request("GET", title_target(product_id="BK_LARGE", codec="mp332"))
    response = connection.getresponse()
    with open(target, "wb") as output:
        while piece := response.read(1 << 20):
            output.write(piece)
    connection.close()
    assert store.file_matches("BK_LARGE", "mp332", target)
    digest = json.loads(store.control("digest", product_id="BK_LARGE", codec="mp332"))
    assert digest["size"] == 48 << 20 and len(digest["sha256"]) == 64


# --- ranges --------------------------------------------------------------

@pytest.mark.parametrize("header, start, end", [
    ("bytes=1500-", 1500, SIZE),           # what the program sends
    ("bytes=0-99", 0, 100),
    ("bytes=0-", 0, SIZE),
    (f"bytes={SIZE - 1}-", SIZE - 1, SIZE),
    ("bytes=-100", SIZE - 100, SIZE),
    ("Bytes = 10 - 19", 10, 20),
])
def test_range_is_answered_with_206(store, header, start, end):
    answer = raw_get(store.port, title_target(), {"Range": header})
    assert answer.status == 206
    assert answer.headers["Content-Range"] == f"bytes {start}-{end - 1}/{SIZE}"
    assert answer.headers["Content-Length"] == str(end - start)
    assert answer.body == store.expected_body(TITLE, CODEC, start, end)


# As real servers do, a byte range that is not valid is refused, not
# guessed at: "bytes=N" without the hyphen among them.
@pytest.mark.parametrize("header", [f"bytes={SIZE}-", f"bytes={SIZE + 10}-", "bytes=1500", "bytes=0",
                                    "bytes=9-3", "bytes=-0", "bytes=", "bytes=x-"])
def test_range_at_or_past_the_end_or_invalid_is_416(store, header):
    answer = raw_get(store.port, title_target(), {"Range": header})
    assert answer.status == 416
    assert answer.headers["Content-Range"] == f"bytes */{SIZE}"


@pytest.mark.parametrize("header", ["pages=3", "bytes=0-9,20-29"])
def test_other_units_and_several_ranges_get_the_whole_title(store, header):
    answer = raw_get(store.port, title_target(), {"Range": header})
    assert answer.status == 200 and len(answer.body) == SIZE


def test_if_range_with_another_version_gets_the_whole_title(store):
    first = raw_get(store.port, title_target())
    etag = first.headers["ETag"]
    same = raw_get(store.port, title_target(), {"Range": "bytes=100-", "If-Range": etag})
    assert same.status == 206 and same.body == store.expected_body(TITLE, CODEC, 100)
    other = raw_get(store.port, title_target(), {"Range": "bytes=100-", "If-Range": '"older"'})
    assert other.status == 200 and other.body == store.expected_body(TITLE, CODEC)
    assert store.journal()[-1]["if_range"] == '"older"'


# --- faults --------------------------------------------------------------

def test_drop_closes_cleanly_after_announcing_the_full_length(store):
    store.set_fault(TITLE, drop_after=1000)
    answer = raw_get(store.port, title_target())
    assert answer.status == 200 and answer.headers["Content-Length"] == str(SIZE)
    assert answer.body == store.expected_body(TITLE, CODEC, 0, 1000)
    assert not answer.reset


def test_drop_within_a_range(store):
    store.set_fault(TITLE, drop_after=10)
    answer = raw_get(store.port, title_target(), {"Range": "bytes=500-"})
    assert answer.status == 206 and answer.headers["Content-Length"] == str(SIZE - 500)
    assert answer.body == store.expected_body(TITLE, CODEC, 500, 510) and not answer.reset


@pytest.mark.parametrize("fault, failure_status", [
    ({"status": 503}, 503),
    ({"drop_after": 0}, 200),
    ({"hangup": True}, None),
])
def test_failures_then_success(store, fault, failure_status):
    store.set_fault(TITLE, times=2, **fault)
    for _ in range(2):
        failed = raw_get(store.port, title_target())
        assert failed.status == failure_status and len(failed.body) < SIZE and not failed.reset
    recovered = raw_get(store.port, title_target())
    assert recovered.status == 200 and recovered.body == store.expected_body(TITLE, CODEC)


def test_fault_from_the_catalogue_is_used_up_and_comes_back_on_reset(store):
    assert raw_get(store.port, title_target(product_id="BK_FLAKY", codec="mp332")).status == 503
    assert raw_get(store.port, title_target(product_id="BK_FLAKY", codec="mp332")).status == 200
    store.reset()
    assert raw_get(store.port, title_target(product_id="BK_FLAKY", codec="mp332")).status == 503


def test_server_error_with_a_body(store):
    store.set_fault(TITLE, status=500, body="assembly failed")
    answer = raw_get(store.port, title_target())
    assert (answer.status, answer.body) == (500, b"assembly failed")
    assert answer.headers["Content-Type"] == "text/html"


@pytest.mark.parametrize("status, content_type", [(None, None), (404, "text/plain")])
def test_error_page_ends_like_the_store_script(store, status, content_type):
    store.set_fault(TITLE, error_page="Your session has expired.", status=status,
                    content_type=content_type)
    answer = raw_get(store.port, title_target())
    assert answer.status == (status or 200)
    assert answer.headers["Content-Type"] == (content_type or "text/html")
    assert answer.body == b"Your session has expired.0\r\n\r\n"


def test_no_length_streams_to_the_end_and_closes(store):
    store.set_fault(TITLE, no_length=True)
    answer = raw_get(store.port, title_target())
    assert answer.status == 200 and "Content-Length" not in answer.headers
    assert answer.body == store.expected_body(TITLE, CODEC) and not answer.reset


def test_server_that_ignores_ranges(store):
    store.set_fault(TITLE, ignore_range=True)
    answer = raw_get(store.port, title_target(), {"Range": "bytes=1500-"})
    assert answer.status == 200 and "Content-Range" not in answer.headers
    assert answer.body == store.expected_body(TITLE, CODEC)


def test_server_that_answers_a_range_from_the_wrong_offset(store):
    store.set_fault(TITLE, range_shift=-500)
    answer = raw_get(store.port, title_target(), {"Range": "bytes=1500-"})
    assert answer.status == 206
    assert answer.headers["Content-Range"] == f"bytes 1000-{SIZE - 1}/{SIZE}"
    assert answer.body == store.expected_body(TITLE, CODEC, 1000)


def test_delay_and_trickle_slow_the_answer_down(store):
    store.set_fault(TITLE, delay=0.3, times=1)
    began = time.monotonic()
    assert raw_get(store.port, title_target()).status == 200
    assert time.monotonic() - began >= 0.3
    store.set_fault(TITLE, rate=400_000)  # 200 kB at 400 kB/s
    began = time.monotonic()
    answer = raw_get(store.port, title_target())
    assert time.monotonic() - began >= 0.4
    assert answer.body == store.expected_body(TITLE, CODEC)


def test_a_slow_answer_does_not_hold_up_others(store):
    store.set_fault(TITLE, delay=1, times=1)
    with socket.create_connection(("127.0.0.1", store.port), timeout=10) as slow:
        slow.sendall(f"GET {title_target()} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
        time.sleep(0.1)  # let the slow request take the fault
        assert raw_get(store.port, title_target()).status == 200
        assert not select.select([slow], [], [], 0)[0], "the slow answer came first"
        slow_answer = http.client.HTTPResponse(slow)
        slow_answer.begin()
        assert slow_answer.status == 200 and len(slow_answer.read()) == SIZE


def test_fault_limited_to_the_next_requests_then_queued_rule(store):
    store.set_fault(TITLE, status=500, times=1)
    store.set_fault(TITLE, append=True, drop_after=5, times=1)
    assert raw_get(store.port, title_target()).status == 500
    assert len(raw_get(store.port, title_target()).body) == 5
    assert len(raw_get(store.port, title_target()).body) == SIZE


def test_faults_can_be_cleared(store):
    store.set_fault(TITLE, status=500)
    store.clear_faults(TITLE)
    assert raw_get(store.port, title_target()).status == 200


@pytest.mark.parametrize("query", ["product_id=BK_QRVA_000101&explode=1",
                                   "product_id=BK_QRVA_000101&drop_after=many",
                                   "product_id=BK_NONE&status=500", "status=500"])
def test_bad_fault_requests_are_refused_with_a_reason(store, query):
    answer = raw_get(store.port, "/_sim/fault?" + query)
    assert answer.status in (400, 404)
    assert json.loads(answer.body)["error"]


# --- proxy ---------------------------------------------------------------

def _basic(user, password):
    return "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()


def test_proxy_demands_credentials_on_a_kept_alive_connection(store):
    store.set_proxy("alice", "s3cret")
    absolute = f"http://127.0.0.1:{store.port}{title_target()}"
    connection = http.client.HTTPConnection("127.0.0.1", store.port, timeout=10)
    statuses = []
    for credentials in [None, None, _basic("alice", "wrong"), _basic("alice", "s3cret")]:
        connection.request("GET", absolute,
                           headers={"Proxy-Authorization": credentials} if credentials else {})
        response = connection.getresponse()
        body = response.read()
        statuses.append(response.status)
        if response.status == 407:
            assert response.getheader("Proxy-Authenticate") == 'Basic realm="Quorva Store Proxy"'
    connection.close()
    assert statuses == [407, 407, 407, 200]
    assert body == store.expected_body(TITLE, CODEC)
    journal = store.journal()
    assert len({entry["connection"] for entry in journal}) == 1
    assert [entry["proxy_auth"] for entry in journal] == [False, False, True, True]
    assert all(entry["proxied"] and entry["path"] == SCRIPT for entry in journal)


def test_direct_requests_and_an_open_proxy_need_no_credentials(store):
    store.set_proxy("alice", "s3cret")
    assert raw_get(store.port, title_target()).status == 200
    store.set_proxy(None)
    absolute = f"http://127.0.0.1:{store.port}{title_target()}"
    assert raw_get(store.port, absolute).status == 200


# --- journal -------------------------------------------------------------

def test_journal_records_each_request_in_the_file_and_over_http(store):
    raw_get(store.port, title_target(cust_id="C1"), {"Range": "bytes=100-", "User-Agent": "Quorva QDM 1.0.0.1;"})
    raw_get(store.port, title_target(product_id="BK_NONE"))
    store.catalog()  # control requests stay out of the journal
    journal = store.journal()
    assert [entry["status"] for entry in journal] == [206, 404]
    first = journal[0]
    assert first["method"] == "GET" and first["path"] == SCRIPT
    assert first["query"] == f"user_id=u1&product_id={TITLE}&codec={CODEC}&qwtype=AUD&cust_id=C1"
    assert first["range"] == "bytes=100-" and first["user_agent"] == "Quorva QDM 1.0.0.1;"
    assert first["bytes"] == SIZE - 100 and first["proxy_auth"] is False
    assert first["connection"] != journal[1]["connection"] and first["time"] > 0
    lines = store.journal_path.read_text().splitlines()
    assert [json.loads(line) for line in lines] == journal


def test_journal_names_the_fault_applied(store):
    store.set_fault(TITLE, drop_after=10, times=1)
    raw_get(store.port, title_target())
    assert store.journal()[0]["faults"] == ["drop_after"]
    assert store.journal()[0]["bytes"] == 10


# --- starting and stopping ---------------------------------------------

def test_ctl_starts_a_detached_server_and_stops_it(tmp_path, catalog_file):
    state = tmp_path / "state"
    started = subprocess.run([sys.executable, str(CTL), "start", "--state-dir", str(state),
                              "--catalog", str(catalog_file)],
                             capture_output=True, text=True, timeout=30)
    assert started.returncode == 0, started.stderr
    port = int((state / "port").read_text())
    pid = int((state / "pid").read_text())
    assert started.stdout.strip() == f"PORT {port}"
    assert raw_get(port, title_target()).status == 200
    stopped = subprocess.run([sys.executable, str(CTL), "stop", "--state-dir", str(state)],
                             capture_output=True, text=True, timeout=30)
    assert stopped.returncode == 0
    assert not process_running(pid)
    with pytest.raises(ConnectionRefusedError):
        socket.create_connection(("127.0.0.1", port), timeout=2)
    assert not (state / "port").exists() and not (state / "pid").exists()
    assert (state / "journal.jsonl").read_text().count("\n") == 1


def test_server_ends_when_its_parent_ends(tmp_path):
    # The parent starts the server with its own pid, reports the server's
    # pid and port, and exits.
    parent = subprocess.run([sys.executable, "-c", f"""
import os, subprocess, sys
sys.path.insert(0, {str(TESTING_DIR)!r})
from store_sim.api import read_port_line, server_command
server = subprocess.Popen(server_command("--parent-pid", os.getpid(), "--port-file", {str(tmp_path / 'port')!r}),
                          stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
print(server.pid, read_port_line(server.stdout))
"""], capture_output=True, text=True, timeout=30)
    server_pid, port = map(int, parent.stdout.split())
    assert int((tmp_path / "port").read_text()) == port
    assert wait_for_process_end(server_pid, 10)
    with pytest.raises(ConnectionRefusedError):
        socket.create_connection(("127.0.0.1", port), timeout=2)


@pytest.mark.parametrize("how", ["stdin", "sigterm"])
def test_server_stops_at_end_of_input_and_on_sigterm(how):
    server = subprocess.Popen(server_command("--stop-on-eof"), stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE)
    port = read_port_line(server.stdout)
    assert raw_get(port, "/_sim/catalog").status == 200
    if how == "stdin":
        server.stdin.close()
    else:
        server.terminate()
    assert server.wait(timeout=10) == 0
    server.stdout.close()
    if server.stdin and not server.stdin.closed:
        server.stdin.close()


@pytest.mark.parametrize("text", [
    "{not json",
    '{"products": [{"id": "BK_1"}]}',
    '{"products": [{"id": "BK_1", "codec": "mp332", "file": "missing.qa"}]}',
    '{"products": [{"id": "BK_1", "codec": "mp332", "size": 1, "faults": [{"explode": 1}]}]}',
])
def test_bad_catalogue_is_refused_with_a_reason(tmp_path, text):
    catalog = tmp_path / "catalog.json"
    catalog.write_text(text)
    result = subprocess.run(server_command("--catalog", catalog), stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=30)
    assert result.returncode == 2 and result.stdout == ""
    assert result.stderr.startswith("store_sim: bad catalogue:")


def test_a_catalogue_title_is_a_real_title_made_once(tmp_path):
    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "testing" / "titles"))
    from qa_title import read_title
    catalog = tmp_path / "catalog.json"
    catalog.write_text(json.dumps({"products": [{"id": "BK_7", "codec": "mp332", "title": {
        "title": "Seven Seas", "author": "A. Author", "seconds": 30}}]}))
    cache = tmp_path / "cache"
    with StoreSimulator(catalog=str(catalog), cache_dir=str(cache)) as store:
        body = store.expected_body("BK_7", "mp332")
    title = read_title(body)
    assert title.metadata["@tit"] in (b"Seven Seas", "Seven Seas")
    made = list(cache.iterdir())
    assert len(made) == 1
    stamp = made[0].stat().st_mtime_ns
    with StoreSimulator(catalog=str(catalog), cache_dir=str(cache)):
        pass
    assert made[0].stat().st_mtime_ns == stamp, "the cached title was written again"
