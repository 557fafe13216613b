"""The download road against a real web server: nginx from Debian serves a
title file as a customer's store would, and a forwarding proxy in front of
it drops the line in the middle of the title. Whatever the server does with
the resumed request, the stored title is the served one, byte for byte."""
import filecmp
import os
import sys

import pytest

from cutting_proxy import CuttingProxy
from downloads import SETTINGS_KEY, close_program, prepare_download_folder, wait_for, write_descriptor
from qdm_wine import PROGRAM

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "testing", "titles"))
from store_title import make_store_title  # noqa: E402

SCRIPT_PATH = "/cgi-bin/"
# Where the first answer is cut: well inside a title of a few megabytes.
CUT_AFTER = 1_000_000


@pytest.fixture
def proxy(web_server):
    forwarder = CuttingProxy(web_server.port)
    yield forwarder
    forwarder.stop()


def make_title(folder, name, seconds=300):
    """A real title of a few megabytes (the finished download is opened as
    one, and a file that is not a title is thrown away)."""
    return make_store_title(str(folder), "RS1", "mp332", {"title": name, "seconds": seconds})


def start_download(prefix, proxy, title_name):
    """The program started on a descriptor whose script address is the
    proxy; quick retries. Returns the process and the final file's path."""
    folder = prepare_download_folder(prefix)
    prefix.reg_add(SETTINGS_KEY, "Retry Period", 1, "REG_DWORD")
    descriptor = write_descriptor(prefix, proxy, "RS1", title_name)
    program = prefix.start(PROGRAM, descriptor)
    return program, folder / f"{title_name.replace(' ', '')}_mp332_reader.qa"


def requests_around_the_cut(proxy, web_server):
    """The first title request and the one that followed the cut, once the
    program has sent it."""
    def both():
        requests = proxy.requests(SCRIPT_PATH)
        return requests[:2] if len(requests) >= 2 else None
    requests = wait_for(both, timeout=60)
    assert requests, f"no request after the cut; the server answered {web_server.answers()}"
    return requests


def first_validator(web_server):
    """The ETag of the server's first answer for the title."""
    answers = wait_for(lambda: title_answers(web_server), timeout=10)
    assert answers and answers[0]["etag"], f"no validator in {web_server.answers()}"
    return answers[0]["etag"]


def assert_range_from_cut(request, web_server):
    assert request.header("Range") == f"bytes={CUT_AFTER}-", (
        f"resumed with {request.header('Range')!r}; the server answered {web_server.answers()}")


def title_answers(web_server):
    return [answer for answer in web_server.answers()
            if answer["request"].startswith(f"GET {SCRIPT_PATH}")]


def test_a_cut_line_resumes_from_where_it_broke(prefix, web_server, proxy, tmp_path):
    title = make_title(tmp_path / "titles", "Real Road")
    web_server.serve(title)
    proxy.cut_next_answer(SCRIPT_PATH, CUT_AFTER)
    program, final = start_download(prefix, proxy, "Real Road")

    first, resumed = requests_around_the_cut(proxy, web_server)
    assert first.header("Range") is None
    assert_range_from_cut(resumed, web_server)
    # The validator of the first answer guards the resume.
    assert resumed.header("If-Range") == first_validator(web_server)

    assert wait_for(final.exists, timeout=60), f"not stored; the server answered {web_server.answers()}"
    assert filecmp.cmp(final, title, shallow=False)
    answers = title_answers(web_server)
    assert [answer["status"] for answer in answers] == [200, 206]
    size = os.path.getsize(title)
    assert answers[1]["content_range"] == f"bytes {CUT_AFTER}-{size - 1}/{size}"
    close_program(prefix, program)


def test_a_server_that_ignores_ranges_is_taken_from_the_start(prefix, web_server, proxy, tmp_path):
    title = make_title(tmp_path / "titles", "Whole Again")
    web_server.serve(title, ranges=False)
    proxy.cut_next_answer(SCRIPT_PATH, CUT_AFTER)
    program, final = start_download(prefix, proxy, "Whole Again")

    _, resumed = requests_around_the_cut(proxy, web_server)
    assert_range_from_cut(resumed, web_server)
    assert wait_for(final.exists, timeout=60), f"not stored; the server answered {web_server.answers()}"
    # The whole title came again and replaced the partial one: no splice.
    assert filecmp.cmp(final, title, shallow=False)
    answers = title_answers(web_server)
    assert [answer["status"] for answer in answers] == [200, 200]
    assert answers[1]["body_bytes_sent"] == os.path.getsize(title)
    close_program(prefix, program)


def test_a_title_replaced_while_the_line_was_down_is_taken_anew(prefix, web_server, proxy, tmp_path):
    old = make_title(tmp_path / "old", "Edition One")
    new = make_title(tmp_path / "new", "Edition Two")
    # Same size, and the old head spliced onto the new tail is not the new
    # title: only the validator can tell the resume that it changed.
    assert os.path.getsize(old) == os.path.getsize(new)
    with open(old, "rb") as before, open(new, "rb") as after:
        assert before.read(CUT_AFTER) != after.read(CUT_AFTER)
    web_server.serve(old)
    proxy.cut_next_answer(SCRIPT_PATH, CUT_AFTER, before_close=lambda: web_server.replace_title(new))
    program, final = start_download(prefix, proxy, "Edition One")

    _, resumed = requests_around_the_cut(proxy, web_server)
    assert_range_from_cut(resumed, web_server)
    old_etag = first_validator(web_server)
    assert resumed.header("If-Range") == old_etag

    assert wait_for(final.exists, timeout=60), f"not stored; the server answered {web_server.answers()}"
    assert filecmp.cmp(final, new, shallow=False)
    answers = title_answers(web_server)
    assert [answer["status"] for answer in answers] == [200, 200]
    assert answers[1]["etag"] != old_etag
    close_program(prefix, program)
