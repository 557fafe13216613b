"""The HTTP server: one thread per connection, keep-alive, every request
routed to a handler and written to the journal."""
import itertools
import sys
import time
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from . import proxy
from .catalog import Catalog
from .exchange import Exchange, PeerGone
from .journal import Journal
from .routes import handler_for


class StoreState:
    """What the handlers share: the catalogue, the journal and the proxy
    credentials (None: the proxy lets every request through)."""

    def __init__(self, catalog: Catalog, journal: Journal, proxy_credentials=None):
        self.catalog = catalog
        self.journal = journal
        self._startup_proxy = proxy_credentials
        self.proxy_credentials = proxy_credentials or catalog.startup_proxy

    def reset(self):
        self.catalog.reset()
        self.journal.clear()
        self.proxy_credentials = self._startup_proxy or self.catalog.startup_proxy


class SimRequestHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, as WinINet expects of a store and a proxy
    server_version = "QuorvaStoreSim/1.0"
    _connection_ids = itertools.count(1)

    def setup(self):
        super().setup()
        self.connection_id = next(self._connection_ids)

    def do_GET(self):
        state = self.server.state
        proxied = proxy.is_proxy_request(self.path)
        exchange = Exchange(self, proxy.origin_form(self.path) if proxied else self.path, state)
        try:
            if proxied and not proxy.authorised(self.headers.get("Proxy-Authorization"),
                                                state.proxy_credentials):
                proxy.challenge(exchange)
            else:
                handler_for(exchange.path)(exchange)
        except PeerGone:
            self.close_connection = True
        except Exception:  # a fault of ours must not kill the connection thread silently
            traceback.print_exc(file=sys.stderr)
            self.close_connection = True
            if exchange.status is None:
                try:
                    exchange.answer_page(500, "Simulator fault", "See the simulator's output.")
                except PeerGone:
                    pass
        finally:
            if exchange.journaled:
                state.journal.add(self._journal_entry(exchange, proxied))

    def _journal_entry(self, exchange, proxied):
        return {"time": round(time.time(), 3), "connection": self.connection_id,
                "method": self.command, "path": exchange.path, "query": exchange.query_text,
                "range": self.headers.get("Range"), "if_range": self.headers.get("If-Range"),
                "user_agent": self.headers.get("User-Agent"),
                "proxied": proxied, "proxy_auth": "Proxy-Authorization" in self.headers,
                "status": exchange.status, "bytes": exchange.bytes_sent, "faults": exchange.faults}

    def log_message(self, format, *args):
        pass  # the journal is the record of requests


class StoreServer(ThreadingHTTPServer):
    daemon_threads = True  # a slow trickle must not hold up the stop
    allow_reuse_address = True

    def __init__(self, address, state: StoreState):
        super().__init__(address, SimRequestHandler)
        self.state = state
