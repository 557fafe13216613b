"""The titles the store sells: products by id, each with a body per codec
and a queue of fault rules.

The catalogue comes from a JSON file and/or a folder of title files
(FOLDER/<product id>/<codec>.<any extension>); products can be added and
faults changed at run time, and `reset` brings back the start-up state."""
import json
import threading
from pathlib import Path

from .bodies import make_body
from .faults import FaultQueue, rule_from_fields

_BODY_KEYS = ("file", "size", "seed", "title")


class Product:
    def __init__(self, product_id: str, bodies: dict, fault_rules=(), cover="jpeg"):
        self.id = product_id
        self.bodies = bodies  # codec -> body
        self.faults = FaultQueue(fault_rules)
        self.cover = cover  # what its cover images answer: see covers.py

    def describe(self) -> dict:
        return {"id": self.id,
                "codecs": {codec: body.describe() for codec, body in self.bodies.items()},
                "faults": self.faults.describe(),
                "cover": self.cover}


def _product_from_json(entry: dict, base_dir: Path, cache_dir: Path) -> Product:
    product_id = str(entry["id"])
    codec_specs = dict(entry.get("codecs", {}))
    if "codec" in entry:
        codec_specs[str(entry["codec"])] = {key: entry[key] for key in _BODY_KEYS if key in entry}
    if not codec_specs:
        raise ValueError(f"product {product_id} names no codec")
    bodies = {codec: make_body(spec, product_id, codec, base_dir, cache_dir)
              for codec, spec in codec_specs.items()}
    return Product(product_id, bodies, [rule_from_fields(rule) for rule in entry.get("faults", [])],
                   str(entry.get("cover", "jpeg")))


def _products_from_folder(folder: Path):
    for product_dir in sorted(p for p in folder.iterdir() if p.is_dir()):
        bodies = {title.stem: make_body({"file": str(title)}, product_dir.name, title.stem)
                  for title in sorted(product_dir.iterdir()) if title.is_file()}
        if bodies:
            yield Product(product_dir.name, bodies)


class Catalog:
    def __init__(self, catalog_file=None, titles_dir=None, cache_dir=None):
        self._catalog_file = Path(catalog_file) if catalog_file else None
        self._cache_dir = Path(cache_dir) if cache_dir else None
        self._titles_dir = Path(titles_dir) if titles_dir else None
        self._lock = threading.Lock()
        self._products = {}
        self.startup_proxy = None  # (user, password) from the catalogue file
        self.reset()

    def reset(self):
        """Loads the start-up products again: run-time products and fault
        changes are forgotten."""
        products = {}
        proxy = None
        if self._titles_dir:
            products.update((p.id, p) for p in _products_from_folder(self._titles_dir))
        if self._catalog_file:
            document = json.loads(self._catalog_file.read_text(encoding="utf-8"))
            base_dir = self._catalog_file.parent
            for entry in document.get("products", []):
                product = _product_from_json(entry, base_dir, self._cache_dir)
                products[product.id] = product
            if document.get("proxy"):
                proxy = (str(document["proxy"]["user"]), str(document["proxy"]["password"]))
        with self._lock:
            self._products = products
            self.startup_proxy = proxy

    def add(self, product_id: str, codec: str, body_spec: dict):
        """Adds a codec to a product, creating the product when it is new;
        an existing body of that codec is replaced."""
        body = make_body(body_spec, product_id, codec)
        with self._lock:
            product = self._products.get(product_id)
            if product is None:
                self._products[product_id] = Product(product_id, {codec: body})
            else:
                product.bodies[codec] = body

    def product(self, product_id: str):
        with self._lock:
            return self._products.get(product_id)

    def products(self) -> list:
        with self._lock:
            return list(self._products.values())

    def describe(self) -> dict:
        return {"products": [product.describe() for product in self.products()]}
