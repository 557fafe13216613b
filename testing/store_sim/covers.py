"""Cover images on the content host: /quorvawords/content/<ID>/<name>.jpg,
where <ID> is the product id in capitals with "/" for "_". Every product
has the same real JPEG cover unless told otherwise: `text` answers an HTML
page with status 200 (a server that lies), `none` answers 404, `error`
answers 404 with the JPEG as its body (an error page that claims to be a
picture), `short` announces the whole JPEG and breaks off halfway, `slow`
answers the JPEG after SLOW_SECONDS (a content host that keeps the
program's post-download work waiting)."""
import time
from pathlib import Path

PREFIX = "/quorvawords/content/"
IMAGE_NAMES = ("lg_image.jpg", "med_image.jpg", "full_image.jpg")
KINDS = ("jpeg", "text", "none", "error", "short", "slow")
SLOW_SECONDS = 4
_COVER = (Path(__file__).parent / "images" / "cover.jpg").read_bytes()


def _product_for(exchange, content_id: str):
    for product in exchange.state.catalog.products():
        if product.id.upper().replace("_", "/") == content_id:
            return product
    return None


def handle_cover(exchange):
    content_id, _, name = exchange.path[len(PREFIX):].rpartition("/")
    product = _product_for(exchange, content_id)
    if product is None or name not in IMAGE_NAMES or product.cover == "none":
        exchange.answer_page(404, "Not Found", "No such image.")
    elif product.cover == "text":
        exchange.answer_page(200, "Image unavailable", "This image is being prepared.")
    elif product.cover == "error":
        exchange.answer(404, _COVER, "image/jpeg")
    elif product.cover == "short":
        exchange.start(200, {"Content-Type": "image/jpeg"}, len(_COVER))
        exchange.write(_COVER[:len(_COVER) // 2])
        exchange.handler.close_connection = True
    else:
        if product.cover == "slow":
            time.sleep(SLOW_SECONDS)
        exchange.answer(200, _COVER, "image/jpeg")
