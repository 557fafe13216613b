"""Which handler answers which path. A new kind of store resource is one
module with a handler function and one line here; the assemble script
comes last because it answers at any path."""
from .assemble import handle_assemble
from .control import PREFIX as CONTROL_PREFIX, handle_control
from .covers import PREFIX as COVER_PREFIX, handle_cover

ROUTES = [
    (CONTROL_PREFIX, handle_control),
    (COVER_PREFIX, handle_cover),
]


def handler_for(path: str):
    for prefix, handler in ROUTES:
        if path.startswith(prefix):
            return handler
    return handle_assemble
