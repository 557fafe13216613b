"""nginx from Debian as a customer's store would run it: one title file
served at the store's script path with ordinary Range and If-Range support,
on a free loopback port, with a configuration, logs and temporary folders
of its own (never the system's service). Its access log says what it
answered to each request."""
import grp
import json
import os
import pwd
import shutil
import socket
import subprocess
import time
from pathlib import Path

NGINX = Path("/usr/sbin/nginx")

# One JSON object a line: what the server saw and what it answered.
_ANSWER_FORMAT = ('{"request":"$request","range":"$http_range","if_range":"$http_if_range",'
                  '"status":$status,"etag":"$sent_http_etag",'
                  '"content_range":"$sent_http_content_range","body_bytes_sent":$body_bytes_sent}')

_TEMP_FOLDERS = ("client_body", "proxy", "fastcgi", "uwsgi", "scgi")


def _free_loopback_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class NginxServer:
    """Configured by serve(); stopped by stop(), also when it never started."""

    def __init__(self, folder: Path):
        if not NGINX.exists():
            raise AssertionError(f"{NGINX} is missing: scripts/setup.sh installs nginx-light")
        self.folder = Path(folder)
        self.port = _free_loopback_port()
        self.base_url = f"http://127.0.0.1:{self.port}"
        self.title_path = self.folder / "site" / "title.qa"
        self._process = None

    def serve(self, title: Path, ranges: bool = True, timeout: float = 15):
        """Serves the title for every path under /cgi-bin/, whatever the
        query; without ranges, Range headers are ignored (max_ranges 0)."""
        self.title_path.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(title, self.title_path)
        for name in _TEMP_FOLDERS:
            (self.folder / "temp" / name).mkdir(parents=True, exist_ok=True)
        config = self.folder / "nginx.conf"
        config.write_text(self._configuration(ranges))
        # Ends with this process even if the test run is killed outright.
        self._process = subprocess.Popen(
            ["setpriv", "--pdeathsig", "TERM", "--", str(NGINX), "-p", str(self.folder),
             "-e", str(self.folder / "error.log"), "-c", str(config), "-g", "daemon off;"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                raise AssertionError(f"nginx ended at start:\n{self.error_log()}")
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.1)
        raise AssertionError(f"nginx did not listen on port {self.port}:\n{self.error_log()}")

    def replace_title(self, title: Path):
        """Puts another title in place at once, as a store's publish step
        would, with a modification time of its own (and so a new ETag)."""
        staged = self.title_path.with_suffix(".new")
        shutil.copyfile(title, staged)
        before = self.title_path.stat().st_mtime
        os.utime(staged, (before + 60, before + 60))
        os.replace(staged, self.title_path)

    def answers(self) -> list:
        """The access log as dicts, one per answered request, in order."""
        log = self.folder / "access.log"
        if not log.exists():
            return []
        return [json.loads(line) for line in log.read_text().splitlines() if line.strip()]

    def error_log(self) -> str:
        log = self.folder / "error.log"
        return log.read_text(errors="replace") if log.exists() else "(no error log)"

    def stop(self):
        if self._process is None:
            return
        self._process.terminate()
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        self._process = None

    def _configuration(self, ranges: bool) -> str:
        temp = self.folder / "temp"
        # Workers of a master started as root would otherwise drop to a user
        # that cannot read the test's folders.
        user = pwd.getpwuid(os.geteuid()).pw_name
        group = grp.getgrgid(os.getegid()).gr_name
        user_line = f"user {user} {group};" if os.geteuid() == 0 else ""
        return f"""
{user_line}
worker_processes 1;
pid {self.folder / "nginx.pid"};
error_log {self.folder / "error.log"} info;
events {{ worker_connections 64; }}
http {{
    log_format answers escape=json '{_ANSWER_FORMAT}';
    access_log {self.folder / "access.log"} answers;
    client_body_temp_path {temp / "client_body"};
    proxy_temp_path {temp / "proxy"};
    fastcgi_temp_path {temp / "fastcgi"};
    uwsgi_temp_path {temp / "uwsgi"};
    scgi_temp_path {temp / "scgi"};
    default_type application/octet-stream;
    server {{
        listen 127.0.0.1:{self.port};
        server_name localhost;
        root {self.title_path.parent};
        {"" if ranges else "max_ranges 0;"}
        location ^~ /cgi-bin/ {{
            rewrite ^ /{self.title_path.name} break;
        }}
    }}
}}
"""
