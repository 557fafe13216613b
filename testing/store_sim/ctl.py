"""Starts and stops a detached store simulator for CTest fixtures, shell
scripts and the demo:

    python3 testing/store_sim/ctl.py start --state-dir DIR [--catalog FILE]
            [--titles-dir DIR] [--cache-dir DIR] [--parent-pid PID] [--proxy-user U --proxy-password P]
    python3 testing/store_sim/ctl.py stop --state-dir DIR

`start` returns once the server listens, leaving DIR/port (the number
alone), DIR/pid, DIR/journal.jsonl and DIR/server.log (its error output).
`stop` ends it and removes DIR/port and DIR/pid."""
import argparse
import os
import signal
import subprocess
import sys
from pathlib import Path

if not __package__:  # run as a file: make the package importable
    sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

from store_sim.api import read_port_line, server_command  # noqa: E402
from store_sim.lifetime import process_running, wait_for_process_end  # noqa: E402

STOP_TIMEOUT = 10.0


def start(args) -> int:
    state = Path(args.state_dir)
    state.mkdir(parents=True, exist_ok=True)
    pid_file = state / "pid"
    if pid_file.exists() and _is_running_simulator(int(pid_file.read_text())):
        print(f"store simulator already running in {state}", file=sys.stderr)
        return 1
    options = ["--port-file", state / "port", "--journal", state / "journal.jsonl"]
    for name in ("catalog", "titles_dir", "cache_dir", "parent_pid", "proxy_user", "proxy_password"):
        value = getattr(args, name)
        if value is not None:
            options += ["--" + name.replace("_", "-"), value]
    with open(state / "server.log", "ab") as log:
        process = subprocess.Popen(server_command(*options), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=log, start_new_session=True)
    try:
        port = read_port_line(process.stdout)
    except RuntimeError as error:
        process.kill()
        process.wait()
        print(f"{error}; see {state / 'server.log'}", file=sys.stderr)
        return 1
    pid_file.write_text(f"{process.pid}\n")
    print(f"PORT {port}")
    return 0


def _is_running_simulator(pid) -> bool:
    """Guards against a stale pid file whose number now names another process."""
    if not process_running(pid):
        return False
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return b"store_sim" in cmdline.read()
    except OSError:
        return False


def stop(args) -> int:
    state = Path(args.state_dir)
    pid_file = state / "pid"
    if not pid_file.exists():
        print(f"no store simulator recorded in {state}", file=sys.stderr)
        return 0
    pid = int(pid_file.read_text())
    if _is_running_simulator(pid):
        try:
            os.kill(pid, signal.SIGTERM)
            if not wait_for_process_end(pid, STOP_TIMEOUT):
                os.kill(pid, signal.SIGKILL)
                wait_for_process_end(pid, STOP_TIMEOUT)
        except ProcessLookupError:
            pass
    for name in ("pid", "port"):
        (state / name).unlink(missing_ok=True)
    return 0


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(prog="ctl.py", description="Start or stop a store simulator.")
    commands = parser.add_subparsers(dest="command", required=True)
    starting = commands.add_parser("start")
    starting.add_argument("--state-dir", required=True)
    starting.add_argument("--catalog")
    starting.add_argument("--titles-dir")
    starting.add_argument("--cache-dir")
    starting.add_argument("--parent-pid", type=int)
    starting.add_argument("--proxy-user")
    starting.add_argument("--proxy-password")
    stopping = commands.add_parser("stop")
    stopping.add_argument("--state-dir", required=True)
    args = parser.parse_args(argv)
    return start(args) if args.command == "start" else stop(args)


if __name__ == "__main__":
    sys.exit(main())
