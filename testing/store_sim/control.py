"""Control paths under /_sim/: tests script the store with plain GETs
(C++ tests under Wine use WinINet for it), so every change is a query.
Control requests stay out of the journal."""
import json

from .assemble import serve_title
from .bodies import body_digest
from .covers import KINDS
from .faults import rule_from_fields

PREFIX = "/_sim/"


class ControlError(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


def _reply(exchange, value, status=200):
    exchange.answer(status, json.dumps(value) + "\n", "application/json")


def _required(exchange, name):
    value = exchange.query.get(name)
    if not value:
        raise ControlError(400, f"missing {name}")
    return value


def _product(exchange):
    product_id = _required(exchange, "product_id")
    product = exchange.state.catalog.product(product_id)
    if product is None:
        raise ControlError(404, f"no product {product_id}")
    return product


def _body(exchange):
    product = _product(exchange)
    codec = _required(exchange, "codec")
    if codec not in product.bodies:
        raise ControlError(404, f"product {product.id} has no codec {codec}")
    return product.bodies[codec]


def _fault(exchange):
    product = _product(exchange)
    fields = {k: v for k, v in exchange.query.items() if k not in ("product_id", "append")}
    try:
        rule = rule_from_fields(fields)
    except ValueError as error:
        raise ControlError(400, str(error)) from None
    if exchange.query.get("append") in ("1", "true", "yes"):
        product.faults.append(rule)
    else:
        product.faults.replace([rule])
    _reply(exchange, {"product_id": product.id, "faults": product.faults.describe()})


def _clear(exchange):
    if exchange.query.get("product_id"):
        products = [_product(exchange)]
    else:
        products = exchange.state.catalog.products()
    for product in products:
        product.faults.replace([])
    _reply(exchange, {"cleared": True})


def _add_product(exchange):
    product_id = _required(exchange, "product_id")
    codec = _required(exchange, "codec")
    spec = {key: exchange.query[key] for key in ("file", "size", "seed", "raw") if key in exchange.query}
    try:
        exchange.state.catalog.add(product_id, codec, spec)
    except ValueError as error:
        raise ControlError(400, str(error)) from None
    _reply(exchange, exchange.state.catalog.product(product_id).describe())


def _cover(exchange):
    product = _product(exchange)
    kind = _required(exchange, "kind")
    if kind not in KINDS:
        raise ControlError(400, f"cover kind {kind} is none of {', '.join(KINDS)}")
    product.cover = kind
    _reply(exchange, product.describe())


def _proxy(exchange):
    if exchange.query.get("off") in ("1", "true", "yes"):
        exchange.state.proxy_credentials = None
    else:
        exchange.state.proxy_credentials = (_required(exchange, "user"),
                                            exchange.query.get("password", ""))
    _reply(exchange, {"proxy_auth": exchange.state.proxy_credentials is not None})


def _reset(exchange):
    exchange.state.reset()
    _reply(exchange, {"reset": True})


def _journal(exchange):
    exchange.answer(200, exchange.state.journal.lines(), "application/x-ndjson")


def _catalog(exchange):
    _reply(exchange, exchange.state.catalog.describe())


def _digest(exchange):
    body = _body(exchange)
    _reply(exchange, {"size": body.size, "sha256": body_digest(body)})


def _plain_body(exchange):
    serve_title(exchange, _body(exchange))


_ACTIONS = {"journal": _journal, "fault": _fault, "clear": _clear, "reset": _reset,
            "product": _add_product, "catalog": _catalog, "digest": _digest,
            "body": _plain_body, "proxy": _proxy, "cover": _cover}


def handle_control(exchange):
    exchange.journaled = False
    action = _ACTIONS.get(exchange.path[len(PREFIX):])
    try:
        if action is None:
            raise ControlError(404, f"no control path {exchange.path}; known: {', '.join(_ACTIONS)}")
        action(exchange)
    except ControlError as error:
        _reply(exchange, {"error": str(error)}, error.status)
