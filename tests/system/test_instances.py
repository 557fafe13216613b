"""Several processes of the program: one download window, and every later
start hands its descriptor to it and ends."""
from downloads import DRIVER, close_program, prepare_download_folder, title_requests, wait_for, write_descriptor
from qdm_wine import PROGRAM


def rows(prefix):
    result = prefix.run(DRIVER, "rows")
    return int(result.stdout.strip()) if result.returncode == 0 else None


def slow_title(store, product_id):
    store.add_product(product_id, "mp332", size=1_500_000, seed=1)
    store.set_fault(product_id, rate=300_000, times=1)


def test_a_second_process_hands_its_descriptor_over_and_ends(prefix, store):
    folder = prepare_download_folder(prefix)
    slow_title(store, "I1")
    store.add_product("I2", "mp332", size=200_000, seed=2)
    first = prefix.start(PROGRAM, write_descriptor(prefix, store, "I1", "First Title"))
    assert wait_for(lambda: rows(prefix) == 1, timeout=30)

    second = prefix.run_program(write_descriptor(prefix, store, "I2", "Second Title"), timeout=60)
    assert second.returncode == 0
    assert wait_for(lambda: rows(prefix) == 2, timeout=30)
    assert wait_for((folder / "SecondTitle_mp332_reader.qa").exists, timeout=60)
    assert store.file_matches("I2", "mp332", folder / "SecondTitle_mp332_reader.qa")

    # Asking for the list adds nothing.
    assert prefix.run_program("/Downloads", timeout=60).returncode == 0
    assert rows(prefix) == 2
    assert wait_for((folder / "FirstTitle_mp332_reader.qa").exists, timeout=60)
    close_program(prefix, first)


def test_two_processes_started_together_share_one_window(prefix, store):
    folder = prepare_download_folder(prefix)
    slow_title(store, "J1")
    slow_title(store, "J2")
    one = prefix.start(PROGRAM, write_descriptor(prefix, store, "J1", "Alpha"))
    two = prefix.start(PROGRAM, write_descriptor(prefix, store, "J2", "Beta"))
    # The one that found the window ends; the other keeps the window.
    assert wait_for(lambda: one.poll() is not None or two.poll() is not None, timeout=60)
    assert wait_for(lambda: rows(prefix) == 2, timeout=30)
    assert wait_for(lambda: (folder / "Alpha_mp332_reader.qa").exists()
                    and (folder / "Beta_mp332_reader.qa").exists(), timeout=60)
    assert len(title_requests(store, "J1")) == 1 and len(title_requests(store, "J2")) == 1
    close_program(prefix)
    for process in (one, two):
        process.wait(timeout=60)
