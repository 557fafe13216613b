"""Starts the store simulator:

    python3 testing/store_sim [--catalog FILE] [--titles-dir DIR] [--cache-dir DIR] [--journal FILE]
                              [--port-file FILE] [--parent-pid PID] [--stop-on-eof]
                              [--proxy-user U --proxy-password P] [--port N]

Prints "PORT <n>" as its first line once it listens, and serves until
SIGTERM, the end of stdin (--stop-on-eof) or the end of --parent-pid."""
import argparse
import sys
import threading
from pathlib import Path

if not __package__:  # run as a folder or file: make the package importable
    sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

from store_sim.catalog import Catalog  # noqa: E402
from store_sim.journal import Journal  # noqa: E402
from store_sim.lifetime import install_stop_triggers  # noqa: E402
from store_sim.server import StoreServer, StoreState  # noqa: E402


def _arguments(argv):
    parser = argparse.ArgumentParser(prog="store_sim", description="The local store simulator.")
    parser.add_argument("--catalog", help="JSON catalogue of products")
    parser.add_argument("--titles-dir", help="folder of title files: DIR/<product id>/<codec>.<ext>")
    parser.add_argument("--cache-dir", help="where titles the catalogue describes are made and kept")
    parser.add_argument("--journal", help="append one JSON line per request to this file")
    parser.add_argument("--port", type=int, default=0, help="port to bind (default: a free one)")
    parser.add_argument("--port-file", help="write the port number into this file")
    parser.add_argument("--parent-pid", type=int, help="stop when this process ends")
    parser.add_argument("--stop-on-eof", action="store_true", help="stop at the end of stdin")
    parser.add_argument("--proxy-user", help="require these proxy credentials of proxied requests")
    parser.add_argument("--proxy-password", default="")
    return parser.parse_args(argv)


def main(argv=None):
    args = _arguments(argv)
    try:
        catalog = Catalog(args.catalog, args.titles_dir, args.cache_dir)
    except (OSError, ValueError, KeyError) as error:
        print(f"store_sim: bad catalogue: {error}", file=sys.stderr)
        return 2
    credentials = (args.proxy_user, args.proxy_password) if args.proxy_user else None
    state = StoreState(catalog, Journal(args.journal), credentials)
    server = StoreServer(("127.0.0.1", args.port), state)
    port = server.server_address[1]
    if args.port_file:
        temporary = Path(args.port_file + ".tmp")
        temporary.write_text(f"{port}\n")
        temporary.replace(args.port_file)  # readers never see half a number

    stop = threading.Event()
    install_stop_triggers(stop, args.stop_on_eof, args.parent_pid)
    serving = threading.Thread(target=server.serve_forever, daemon=True)
    serving.start()
    print(f"PORT {port}", flush=True)
    stop.wait()
    server.shutdown()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
