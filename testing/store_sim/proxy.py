"""The store playing an HTTP forward proxy: requests in absolute form
("GET http://host:port/path HTTP/1.1") must carry Basic proxy credentials
when they are configured, and are then answered by our own handlers."""
import base64
import binascii
from urllib.parse import urlsplit

REALM = "Quorva Store Proxy"


def is_proxy_request(target: str) -> bool:
    return target.lower().startswith("http://")


def origin_form(target: str) -> str:
    """'http://host:port/path?query' -> '/path?query'."""
    parts = urlsplit(target)
    return (parts.path or "/") + (f"?{parts.query}" if parts.query else "")


def authorised(header, credentials) -> bool:
    """Whether a Proxy-Authorization header carries the credentials
    (user, password); any request passes when there are none."""
    if credentials is None:
        return True
    if not header:
        return False
    scheme, _, encoded = header.strip().partition(" ")
    if scheme.lower() != "basic":
        return False
    try:
        decoded = base64.b64decode(encoded.strip(), validate=True).decode("utf-8")
    except (binascii.Error, UnicodeDecodeError):
        return False
    user, _, password = decoded.partition(":")
    return (user, password) == tuple(credentials)


def challenge(exchange):
    """407 with a small page and a length, so the connection stays open for
    the retry with credentials, as clients expect."""
    exchange.answer(407, "<html><body><h1>407 Proxy Authentication Required</h1></body></html>\n",
                    headers={"Proxy-Authenticate": f'Basic realm="{REALM}"'})
