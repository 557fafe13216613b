"""Two hundred descriptors handed to the running window at once, by several
second processes together, while two titles download: the window keeps
answering, and after the program is killed every entry comes back, in the
order it had."""
import threading

from downloads import DRIVER, close_program, prepare_download_folder, wait_for, write_descriptor
from qdm_wine import PROGRAM

BURST = 200
AT_ONCE = 8


def rows(prefix):
    result = prefix.run(DRIVER, "rows")
    return int(result.stdout.strip()) if result.returncode == 0 else None


def titles(prefix):
    result = prefix.run(DRIVER, "titles", timeout=120)
    return result.stdout.splitlines() if result.returncode == 0 else None


def burst_descriptors(prefix, store, count):
    """Descriptors of titles that wait their turn behind the running ones."""
    folder = prefix.path / "drive_c" / "burst"
    folder.mkdir(exist_ok=True)
    paths = []
    for number in range(1, count + 1):
        product = f"BURST{number:03d}"
        text = (f"user_id=reader@example.com&product_id={product}&title=Burst {number:03d}"
                f"&assemble_url={store.base_url}/cgi-bin/qw_assemble_title.pl&codec=mp332&qwtype=\n")
        (folder / f"{product}.qdh").write_bytes(text.encode())
        paths.append(rf"C:\burst\{product}.qdh")
    return paths


class Watch:
    """Asks the window, again and again, whether it answers within 1 s."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.answers = []
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run)
        self.thread.start()

    def run(self):
        while not self.done.is_set():
            result = self.prefix.run(DRIVER, "watch", 5, timeout=60)
            self.answers.append(result.stdout.strip() or f"exit {result.returncode}")

    def stop(self):
        self.done.set()
        self.thread.join()
        return self.answers


def test_a_burst_of_two_hundred_descriptors_survives_a_kill_in_order(prefix, store):
    prepare_download_folder(prefix)
    for product, name in (("B1", "Running One"), ("B2", "Running Two")):
        store.add_product(product, "mp332", size=3_000_000, seed=1)
        store.set_fault(product, rate=60_000)
    program = prefix.start(PROGRAM, write_descriptor(prefix, store, "B1", "Running One"))
    assert wait_for(lambda: rows(prefix) == 1, timeout=60)
    assert prefix.run_program(write_descriptor(prefix, store, "B2", "Running Two"), timeout=60).returncode == 0
    assert wait_for(lambda: rows(prefix) == 2, timeout=60)

    watch = Watch(prefix)
    paths = burst_descriptors(prefix, store, BURST)
    for start in range(0, BURST, AT_ONCE):
        handers = [prefix.start(PROGRAM, path) for path in paths[start:start + AT_ONCE]]
        for hander in handers:
            assert hander.wait(timeout=120) == 0
    assert wait_for(lambda: rows(prefix) == BURST + 2, timeout=300)
    answers = watch.stop()
    assert answers and all(answer.isdigit() and int(answer) < 1000 for answer in answers), answers

    shown = titles(prefix)
    assert sorted(shown) == sorted([f"Burst {number:03d}" for number in range(1, BURST + 1)]
                                   + ["Running One", "Running Two"])
    program.kill()
    program.wait(timeout=60)
    assert wait_for(lambda: rows(prefix) is None, timeout=30), "the program outlived its kill"

    again = prefix.start(PROGRAM, "/Downloads")
    assert wait_for(lambda: rows(prefix) == BURST + 2, timeout=300)
    assert titles(prefix) == shown
    close_program(prefix, again)
