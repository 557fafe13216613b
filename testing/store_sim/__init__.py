"""The local store simulator: the store's assemble script with byte ranges
and scriptable faults, a forward proxy with authentication, a request
journal and control paths. See README.md."""
from .api import StoreSimulator
from .bodies import GeneratedBody, FileBody, body_bytes, file_matches_body

__all__ = ["StoreSimulator", "GeneratedBody", "FileBody", "body_bytes", "file_matches_body"]
