"""The store's assemble script: serves a title chosen by the query's
product id and codec, with byte ranges and the product's faults. It
answers at any path, as the descriptor names the script's location."""
import time

from .ranges import UnsatisfiableRange, if_range_holds, parse_range

TITLE_TYPE = "application/octet-stream"


def _status_answer(exchange, rule):
    headers = {}
    if rule.content_range is not None:
        headers["Content-Range"] = rule.content_range
    if rule.location is not None:
        headers["Location"] = rule.location
    if rule.error_page is not None:
        # The store's script ends its error pages with a chunk trailer that
        # leaks into the body; clients are expected to trim it.
        exchange.answer(rule.status or 200, rule.error_page + "0\r\n\r\n",
                        rule.content_type or "text/html", headers)
    else:
        body = rule.body if rule.body is not None else (
            f"<html><body><h1>Error {rule.status}</h1></body></html>\n")
        exchange.answer(rule.status, body, rule.content_type or "text/html", headers)


def _requested_range(exchange, body, rule):
    """(start, end, partial) of what to send; raises UnsatisfiableRange."""
    if rule and rule.ignore_range:
        return 0, body.size, False
    if not if_range_holds(exchange.headers.get("If-Range"), body.validator):
        return 0, body.size, False
    wanted = parse_range(exchange.headers.get("Range"), body.size)
    if wanted is None:
        return 0, body.size, False
    start, end = wanted
    if rule and rule.range_shift:
        start = min(max(start + rule.range_shift, 0), body.size)
    return start, end, True


def serve_title(exchange, body, rule=None):
    """Sends the body, or the part of it the Range header asks for, bent
    by the fault rule when there is one."""
    try:
        start, end, partial = _requested_range(exchange, body, rule)
    except UnsatisfiableRange:
        exchange.answer(416, "", TITLE_TYPE, {"Content-Range": f"bytes */{body.size}"})
        return
    headers = {"Content-Type": TITLE_TYPE, "Accept-Ranges": "bytes", "ETag": body.validator}
    if partial:
        headers["Content-Range"] = f"bytes {start}-{end - 1}/{body.size}"
    no_length = bool(rule and rule.no_length)
    exchange.start(206 if partial else 200, headers, None if no_length else end - start)
    drop_after = rule.drop_after if rule else None
    exchange.stream(body.slices(start, end), rate=rule.rate if rule else 0, limit=drop_after)
    if drop_after is not None and drop_after < end - start:
        exchange.hang_up()


def handle_assemble(exchange):
    product_id = exchange.raw.get("product_id")
    codec = exchange.raw.get("codec", "")
    product = exchange.state.catalog.product(product_id) if product_id else None
    body = product.bodies.get(codec) if product else None
    if body is None:
        exchange.answer_page(404, "Not Found", "No such title.")
        return
    rule = product.faults.take()
    if rule is None:
        serve_title(exchange, body)
        return
    exchange.faults = rule.applied_names()
    if rule.delay:
        time.sleep(rule.delay)
    if rule.hangup:
        exchange.hang_up()
    elif rule.status is not None or rule.error_page is not None:
        _status_answer(exchange, rule)
    else:
        serve_title(exchange, body, rule)
