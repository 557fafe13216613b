"""What ends the simulator: SIGTERM, end of input on stdin (the parent
holds the write end, so this fires when the parent goes away, however it
ends), or the end of a named parent process. Each trigger blocks in its
own thread; only the fallback for kernels without pidfd polls."""
import os
import select
import signal
import sys
import threading
import time


def process_running(pid) -> bool:
    """Whether pid names a live process; a zombie that nobody reaped (the
    new parent of a detached process may never do it) has ended."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False


def wait_for_process_end(pid, timeout=None) -> bool:
    """Waits for any process (not only a child) to end; False on time-out."""
    try:
        descriptor = os.pidfd_open(pid)
    except ProcessLookupError:
        return True
    except (AttributeError, OSError):
        deadline = None if timeout is None else time.monotonic() + timeout
        while process_running(pid):
            if deadline is not None and time.monotonic() >= deadline:
                return False
            time.sleep(0.2)
        return True
    try:
        return bool(select.select([descriptor], [], [], timeout)[0])
    finally:
        os.close(descriptor)


def _watch_stdin(stop):
    try:
        while os.read(sys.stdin.fileno(), 65536):
            pass
    except OSError:
        pass
    stop.set()


def _watch_process(pid, stop):
    wait_for_process_end(pid)
    stop.set()


def install_stop_triggers(stop: threading.Event, watch_stdin: bool, parent_pid=None):
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    if watch_stdin:
        threading.Thread(target=_watch_stdin, args=(stop,), daemon=True).start()
    if parent_pid:
        threading.Thread(target=_watch_process, args=(parent_pid, stop), daemon=True).start()
