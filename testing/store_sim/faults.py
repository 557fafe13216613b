"""Scriptable misbehaviour of the store, per product.

A product holds a queue of fault rules. Each request for the product takes
the first rule of the queue; a rule with `times` set is used up after that
many requests and leaves the queue, so "3 failures then success" is one
rule with times=3, and a rule without `times` lasts until it is cleared."""
import threading
from dataclasses import dataclass, fields
from typing import Optional


@dataclass
class FaultRule:
    delay: float = 0.0            # seconds to wait before answering
    rate: int = 0                 # trickle the body at this many bytes per second
    drop_after: Optional[int] = None  # close the connection after N body bytes
    hangup: bool = False          # close the connection without any answer
    status: Optional[int] = None  # answer this status with `body` instead of the title
    body: Optional[str] = None    # the text of a status answer
    error_page: Optional[str] = None  # a store script error page: text + "0\r\n\r\n"
    content_type: Optional[str] = None  # the type of a status answer or error page
    content_range: Optional[str] = None  # a Content-Range header on a status answer
    location: Optional[str] = None  # a Location header on a status answer (a redirect)
    no_length: bool = False       # stream the title without Content-Length, then close
    ignore_range: bool = False    # answer a range request with 200 and the whole body
    range_shift: int = 0          # serve a range from start+shift and say so in Content-Range
    times: Optional[int] = None   # apply to the next K requests only

    def applied_names(self):
        """The names of the fields that make this rule misbehave, for the journal."""
        return [f.name for f in fields(self)
                if f.name != "times" and getattr(self, f.name) != f.default]


_SWITCH_TEXT = {"1": True, "true": True, "yes": True, "on": True,
                "0": False, "false": False, "no": False, "off": False, "": False}


def _switch(value):
    if isinstance(value, str):
        if value.lower() not in _SWITCH_TEXT:
            raise ValueError(f"not a switch: {value!r}")
        return _SWITCH_TEXT[value.lower()]
    return bool(value)


_CONVERTERS = {"delay": float, "rate": int, "drop_after": int, "hangup": _switch,
               "status": int, "body": str, "error_page": str, "content_type": str,
               "content_range": str, "location": str,
               "no_length": _switch, "ignore_range": _switch, "range_shift": int,
               "times": int}
FAULT_NAMES = [f.name for f in fields(FaultRule)]


def rule_from_fields(values: dict) -> FaultRule:
    """A rule from names and values (query text or JSON); unknown names and
    bad values raise ValueError naming them."""
    unknown = sorted(set(values) - set(FAULT_NAMES))
    if unknown:
        raise ValueError(f"unknown fault {', '.join(unknown)}; known: {', '.join(FAULT_NAMES)}")
    converted = {}
    for name, value in values.items():
        try:
            converted[name] = _CONVERTERS[name](value)
        except (TypeError, ValueError) as error:
            raise ValueError(f"fault {name}: bad value {value!r} ({error})") from None
    rule = FaultRule(**converted)
    if rule.times is not None and rule.times < 1:
        raise ValueError("fault times must be at least 1")
    if rule.rate < 0 or rule.delay < 0 or (rule.drop_after is not None and rule.drop_after < 0):
        raise ValueError("fault delay, rate and drop_after must not be negative")
    return rule


def rule_fields(rule: FaultRule) -> dict:
    return {f.name: getattr(rule, f.name) for f in fields(rule)
            if getattr(rule, f.name) != f.default}


class FaultQueue:
    """The fault rules of one product, shared by the request threads."""

    def __init__(self, rules=()):
        self._lock = threading.Lock()
        self._rules = [FaultRule(**rule_fields(rule)) for rule in rules]

    def take(self) -> Optional[FaultRule]:
        with self._lock:
            if not self._rules:
                return None
            rule = self._rules[0]
            if rule.times is not None:
                rule.times -= 1
                if rule.times == 0:
                    self._rules.pop(0)
            return rule

    def replace(self, rules):
        with self._lock:
            self._rules = list(rules)

    def append(self, rule):
        with self._lock:
            self._rules.append(rule)

    def describe(self):
        with self._lock:
            return [rule_fields(rule) for rule in self._rules]
