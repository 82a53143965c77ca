#!/usr/bin/env python3
"""Reference model of Brevon, the batch calculator for diatomic potential curves.

Given an input deck (and the content numerov.inp had before the run), the model
computes the exact bytes the program writes on standard output and standard
error, its exit status and the content of numerov.inp after the run.  It models
the non-console case (standard input and output redirected) and a file system
that never fails.

Arithmetic replays the program's double operations one at a time, in the
program's grouping, through helpers that stop the run the way the armed
floating-point traps do (overflow, invalid operation, division by zero).

Command line:  python3 brevon_model.py < deck
writes the model's standard output and standard error, writes numerov.inp in
the current directory when a case writes it, and exits with the status.
"""

from __future__ import annotations

import math
import os
import re
import sys
from dataclasses import dataclass
from decimal import Decimal

CR_LF = "\r\n"


# ---------------------------------------------------------------------------
# Ends of the run
# ---------------------------------------------------------------------------

class RunEnd(Exception):
    """Base of every way out of the run; caught only by run()."""


class RunTimeErrorReport(RunEnd):
    """A numbered run-time error report on standard error, exit status 1;
    `note` says why, when the cause is known."""

    def __init__(self, number: str, context: str, message: str):
        super().__init__(f"{number}{context}: {message}")
        self.number = number
        self.context = context
        self.message = message
        self.note: str | None = None


class InputErrorReport(RunEnd):
    """A deck value outside what the program accepts; exit status 1."""

    def __init__(self, case: int, sentence: str):
        super().__init__(sentence)
        self.case = case
        self.sentence = sentence


class StopWithMessage(RunEnd):
    def __init__(self, text: str, status: int, note: str | None = None):
        super().__init__(text)
        self.text = text
        self.status = status
        self.note = note


class PlainStop(RunEnd):
    pass


READ_CON = ": READ(CON)"
MATH = ": MATH"

# The message of every reading and arithmetic error number. The messages of
# the write and file errors may carry the operating system's reason instead.
ERROR_MESSAGES = {
    "F6100": "integer overflow",
    "F6101": "invalid integer",
    "F6102": "real overflow",
    "F6103": "invalid real",
    "F6302": "second radix mark in an integer",
    "F6303": "radix outside 2 to 36",
    "F6407": "typed line longer than 130 characters",
    "F6501": "end of file",
    "F6502": "repeat count not positive",
    "F6503": "second repeat count in one value",
    "F6504": "text or parenthesised value for a numeric item",
    "M6101": "floating-point error: invalid",
    "M6103": "floating-point error: divide by zero",
    "M6104": "floating-point error: overflow",
    "M6201": "sqrt: DOMAIN error",
    "M6202": "sqrt: SING error",
    "M6203": "**: OVERFLOW error",
    "M6205": "**: TLOSS error",
}


def read_error(number: str) -> RunTimeErrorReport:
    return RunTimeErrorReport(number, READ_CON, ERROR_MESSAGES[number])


def fp_error(kind: str) -> RunTimeErrorReport:
    number = {"invalid": "M6101", "divide by zero": "M6103", "overflow": "M6104"}[kind]
    return RunTimeErrorReport(number, MATH, ERROR_MESSAGES[number])


def math_error(number: str) -> RunTimeErrorReport:
    return RunTimeErrorReport(number, MATH, ERROR_MESSAGES[number])


# ---------------------------------------------------------------------------
# Trapped double arithmetic.  Operands are always finite: every operation that
# could make an infinity or a NaN ends the run first.
# ---------------------------------------------------------------------------

def _checked(r: float) -> float:
    if math.isinf(r):
        raise fp_error("overflow")
    return r


def fadd(a: float, b: float) -> float:
    return _checked(a + b)


def fsub(a: float, b: float) -> float:
    return _checked(a - b)


def fmul(a: float, b: float) -> float:
    return _checked(a * b)


def fdiv(a: float, b: float) -> float:
    if b == 0.0:
        raise fp_error("invalid" if a == 0.0 else "divide by zero")
    return _checked(a / b)


def fsqrt(x: float) -> float:
    # sqrt(-0.0) is -0.0 and no domain error.
    if x < 0.0:
        raise math_error("M6201")
    return math.sqrt(x)


def fsquare(x: float) -> float:
    """x**2 through the power operation, which reports its own overflow."""
    r = x * x
    if math.isinf(r):
        raise math_error("M6203")
    return r


def fpower_times(t: float, x: float, times: int) -> float:
    """t multiplied by x, `times` times, one multiplication at a time (t = x*t)."""
    for _ in range(times):
        t = _checked(x * t)
    return t


# ---------------------------------------------------------------------------
# Decimal digits of a double
# ---------------------------------------------------------------------------

def significant_digits(x: float) -> tuple[bool, str, int]:
    """(negative, digits, e) with |x| = 0.d1d2... x 10**e, at most 17 digits.

    The exact expansion is cut after its 18th significant digit; the first 17
    are rounded half up on that 18th digit alone; trailing zeros are dropped.
    Zero and negative zero give (False, "0", 0).
    """
    if x == 0.0:
        return False, "0", 0
    negative = x < 0.0
    t = Decimal(abs(x)).as_tuple()
    exact = "".join(map(str, t.digits))
    e = len(exact) + t.exponent
    first18 = (exact + "0" * 18)[:18]
    head = first18[:17]
    if first18[17] >= "5":
        head = str(int(head) + 1)
        if len(head) > 17:  # carry out of the leading digit
            head = head[:17]
            e += 1
    return negative, head.rstrip("0"), e


def round_half_up(digits: str, e: int, keep: int) -> tuple[str, int]:
    """Round a digit string half up to `keep` digits (keep may be 0 or less).

    A string no longer than `keep` is returned unchanged.  A carry through all
    nines gives "1" and raises e.  An empty result means every kept digit is 0.
    """
    if len(digits) <= keep:
        return digits, e
    if keep < 0:
        return "", e
    kept, next_digit = digits[:keep], digits[keep]
    if next_digit >= "5":
        if kept == "":
            return "1", e + 1
        up = str(int(kept) + 1)
        if len(up) > len(kept):
            return "1", e + 1
        return up.rstrip("0"), e
    return kept.rstrip("0"), e


def _digit_at(digits: str, i: int) -> str:
    """Digit position i (0-based); positions beyond the string are 0."""
    return digits[i] if 0 <= i < len(digits) else "0"


def fixed_text(x: float, d: int, scale: int = 0) -> str:
    """Text of Fw.d without leading blanks (before the width check)."""
    negative, digits, e = significant_digits(x)
    if digits == "0":
        return "." + "0" * d if d > 0 else "0."
    exponent = e + scale
    if exponent < -d:
        # Below the last shown place: no digit and no sign.
        return "." + "0" * d if d > 0 else "0."
    n = exponent + d
    digits, e = round_half_up(digits, e, min(n, 16))
    exponent = e + scale
    if digits == "":
        negative = False
    before = "".join(_digit_at(digits, i) for i in range(exponent)) if exponent > 0 else ""
    if exponent >= 0:
        after = "".join(_digit_at(digits, exponent + i) for i in range(d))
    else:
        after = ("0" * (-exponent) + digits + "0" * d)[:d]
    if before == "" and after == "":
        return "0."
    return ("-" if negative else "") + before + "." + after


def exponent_text(x: float, d: int, scale: int) -> str:
    """Text of Ew.d under the scale factor, without leading blanks."""
    negative, digits, e = significant_digits(x)
    zero = digits == "0"
    n = d + 1 if scale > 0 else d + scale
    if zero:
        digits, negative = "", False
    else:
        digits, e = round_half_up(digits, e, min(n, 16))
        if digits == "":
            negative = False
            zero = True
    mantissa_digits = "".join(_digit_at(digits, i) for i in range(max(n, 0)))
    if scale > 0:
        mantissa = mantissa_digits[:scale] + "." + mantissa_digits[scale:]
    else:
        mantissa = "." + "0" * (-scale) + mantissa_digits
    printed = 0 if zero else e - scale
    sign = "-" if printed < 0 else "+"
    magnitude = abs(printed)
    if magnitude <= 99:
        exponent_part = "E" + sign + f"{magnitude:02d}"
    else:
        exponent_part = sign + f"{magnitude:03d}"
    return ("-" if negative else "") + mantissa + exponent_part


def place_field(text: str, w: int) -> str:
    """Right-justify in w columns, or w asterisks when the text is longer."""
    if len(text) > w:
        return "*" * w
    return " " * (w - len(text)) + text


# ---------------------------------------------------------------------------
# Edit lists: parsing
# ---------------------------------------------------------------------------

class EditListFault(Exception):
    """A malformed edit list or an item of the wrong kind: a program fault."""


@dataclass(frozen=True)
class Op:
    kind: str          # lit slash skip scale gbeg gend I F E A
    text: str = ""     # literal text
    n: int = 0         # skip count, scale factor, repeat count, width
    d: int = 0         # digits after the point
    link: int = -1     # gbeg: index of its gend; gend: index of its gbeg


DATA_KINDS = ("I", "F", "E", "A")


class _EditListParser:
    def __init__(self, text: str):
        self.s = text
        self.i = 0

    def peek(self) -> str:
        while self.i < len(self.s) and self.s[self.i] == " ":
            self.i += 1
        return self.s[self.i] if self.i < len(self.s) else ""

    def take(self) -> str:
        ch = self.peek()
        if ch == "":
            raise EditListFault("edit list ends early: " + self.s)
        self.i += 1
        return ch

    def number(self) -> int | None:
        sign = 1
        if self.peek() in ("+", "-"):
            sign = -1 if self.take() == "-" else 1
            if not self.peek().isdigit():
                raise EditListFault("sign without number in " + self.s)
        if not self.peek().isdigit():
            return None
        v = 0
        while self.peek().isdigit():
            v = v * 10 + int(self.take())
        return sign * v

    def literal(self) -> str:
        out = []
        self.i += 1  # the opening apostrophe
        while True:
            if self.i >= len(self.s):
                raise EditListFault("unterminated literal in " + self.s)
            ch = self.s[self.i]
            self.i += 1
            if ch == "'":
                if self.i < len(self.s) and self.s[self.i] == "'":
                    out.append("'")
                    self.i += 1
                    continue
                return "".join(out)
            out.append(ch)

    def parse(self) -> tuple[list[Op], int]:
        start = self.s.find("(")
        if start < 0:
            raise EditListFault("no edit list in " + repr(self.s))
        self.i = start + 1
        ops: list[Op] = []
        open_groups: list[int] = []
        top_level_groups: list[int] = []
        while True:
            ch = self.peek()
            if ch == "":
                raise EditListFault("unbalanced edit list " + self.s)
            if ch == ",":
                self.i += 1
            elif ch == "'":
                ops.append(Op("lit", text=self.literal()))
            elif ch == "/":
                self.i += 1
                ops.append(Op("slash"))
            elif ch == "(":
                self.i += 1
                self._open_group(ops, open_groups, top_level_groups, 1)
            elif ch == ")":
                self.i += 1
                if not open_groups:
                    break
                begin = open_groups.pop()
                ops[begin] = Op("gbeg", n=ops[begin].n, link=len(ops))
                ops.append(Op("gend", link=begin))
            elif ch.isdigit() or ch in "+-":
                count = self.number()
                follow = self.peek().upper()
                if follow == "X":
                    self.i += 1
                    ops.append(Op("skip", n=count))
                elif follow == "P":
                    self.i += 1
                    ops.append(Op("scale", n=count))
                elif follow == "(":
                    self.i += 1
                    if count < 1:
                        raise EditListFault("repeat count below 1 in " + self.s)
                    self._open_group(ops, open_groups, top_level_groups, count)
                else:
                    raise EditListFault("number without descriptor in " + self.s)
            else:
                ops.append(self._letter_descriptor())
        reversion = top_level_groups[-1] if top_level_groups else 0
        return ops, reversion

    def _open_group(self, ops, open_groups, top_level_groups, count):
        if not open_groups:
            top_level_groups.append(len(ops))
        open_groups.append(len(ops))
        ops.append(Op("gbeg", n=count))

    def _letter_descriptor(self) -> Op:
        letter = self.take().upper()
        if letter == "X":
            return Op("skip", n=1)
        if letter in ("I", "A"):
            w = self.number()
            if w is None and letter == "I":
                raise EditListFault("I without width in " + self.s)
            return Op(letter, n=-1 if w is None else w)
        if letter in ("F", "E"):
            w = self.number()
            if w is None or self.take() != ".":
                raise EditListFault(letter + " needs w.d in " + self.s)
            d = self.number()
            if d is None:
                raise EditListFault(letter + " needs w.d in " + self.s)
            return Op(letter, n=w, d=d)
        raise EditListFault(f"descriptor {letter!r} not supported in {self.s}")


_PARSED: dict[str, tuple[list[Op], int]] = {}


def parse_edit_list(text: str) -> tuple[list[Op], int]:
    """(operations, reversion index) of the first edit list in `text`."""
    if text not in _PARSED:
        _PARSED[text] = _EditListParser(text).parse()
    return _PARSED[text]


# ---------------------------------------------------------------------------
# Edit lists: the walk of one write statement
# ---------------------------------------------------------------------------

@dataclass
class Record:
    """A finished record; `field_first` tells that column 1 holds the first
    character of a data field's text (not a literal and not a skip blank)."""
    text: str
    field_first: bool = False


class _RecordBuilder:
    def __init__(self):
        self.chars: list[str] = []
        self.pending_blanks = 0
        self.field_first = False

    def put(self, text: str, from_field: bool):
        if self.pending_blanks:
            self.chars.append(" " * self.pending_blanks)
            self.pending_blanks = 0
        if text and not self.chars and from_field:
            self.field_first = True
        self.chars.append(text)

    def finish(self) -> Record:
        # Pending skip blanks that nothing follows are not written.
        return Record("".join(self.chars), self.field_first)


def render_field(op: Op, item, scale: int) -> str:
    if op.kind == "I":
        if not isinstance(item, int) or isinstance(item, bool):
            raise EditListFault("integer field needs an integer item")
        return place_field(str(item), op.n)
    if op.kind in ("F", "E"):
        if not isinstance(item, float):
            raise EditListFault("real field needs a real item")
        if op.kind == "F":
            return place_field(fixed_text(item, op.d, scale), op.n)
        return place_field(exponent_text(item, op.d, scale), op.n)
    if not isinstance(item, str):
        raise EditListFault("character field needs a text item")
    w = len(item) if op.n < 0 else op.n
    if w >= len(item):
        return " " * (w - len(item)) + item
    return item[:w]


def edit_list_records(edit_list: str, items: list) -> list[Record]:
    """The records one write statement makes of its items, in order."""
    ops, reversion = parse_edit_list(edit_list)
    records: list[Record] = []
    rec = _RecordBuilder()
    scale = 0
    groups: list[list[int]] = []   # [index of gbeg, repetitions left]
    pos = 0
    next_item = 0
    while True:
        if pos == len(ops):                     # the final ")"
            if next_item == len(items):
                break
            if not any(op.kind in DATA_KINDS for op in ops[reversion:]):
                raise EditListFault("items left and no data descriptor to revert to")
            records.append(rec.finish())
            rec = _RecordBuilder()
            pos = reversion
            continue
        op = ops[pos]
        if op.kind in DATA_KINDS:
            if next_item == len(items):
                break
            rec.put(render_field(op, items[next_item], scale), from_field=True)
            next_item += 1
            pos += 1
        elif op.kind == "lit":
            rec.put(op.text, from_field=False)
            pos += 1
        elif op.kind == "slash":
            records.append(rec.finish())
            rec = _RecordBuilder()
            pos += 1
        elif op.kind == "skip":
            rec.pending_blanks += op.n
            pos += 1
        elif op.kind == "scale":
            scale = op.n
            pos += 1
        elif op.kind == "gbeg":
            groups.append([pos, op.n])
            pos += 1
        else:  # gend
            groups[-1][1] -= 1
            if groups[-1][1] > 0:
                pos = groups[-1][0] + 1
            else:
                groups.pop()
                pos += 1
    records.append(rec.finish())
    return records


# ---------------------------------------------------------------------------
# Free-form writer
# ---------------------------------------------------------------------------

def free_form_double(x: float) -> str:
    """The text of a double in a free-form record (at most 24 characters)."""
    negative, digits, n = significant_digits(x)
    if digits == "0":
        return "0." + "0" * 15 + "E+000"
    fixed = 1 <= n <= 7
    digits, n = round_half_up(digits, n, 16)
    sign = "-" if negative else ""
    if fixed:
        before = "".join(_digit_at(digits, i) for i in range(n))
        after = "".join(_digit_at(digits, n + i) for i in range(15))
        return sign + before + "." + after
    mantissa = _digit_at(digits, 0) + "." + "".join(_digit_at(digits, 1 + i) for i in range(15))
    exponent = n - 1
    return sign + mantissa + "E" + ("-" if exponent < 0 else "+") + f"{abs(exponent):03d}"


def free_form_records(items: list) -> list[Record]:
    """The records of one free-form write of text and double items."""
    records: list[Record] = []
    chars: list[str] = []
    pending_blanks, room_left, value_written = 1, 79, False

    def place(text: str):
        nonlocal pending_blanks
        chars.append(" " * pending_blanks + text)
        pending_blanks = 0

    def end_record():
        records.append(Record("".join(chars)))
        chars.clear()

    for item in items:
        if isinstance(item, str):
            pending_blanks = 1 if pending_blanks == 1 else 0
            rest = item
            while True:
                if len(rest) < room_left:
                    place(rest)
                    room_left -= len(rest)
                    break
                place(rest[:room_left])
                rest = rest[room_left:]
                end_record()
                pending_blanks, room_left = 1, 79
            value_written = False
        elif isinstance(item, float):
            t = free_form_double(item)
            columns = 24 + (1 if value_written else 0)
            value_written = True
            pending_blanks += columns - len(t)
            if columns >= room_left:
                end_record()
                room_left = 79
            place(t)
            room_left -= columns
        else:
            raise EditListFault("free-form item of an unsupported kind")
    end_record()
    return records


# ---------------------------------------------------------------------------
# Report stream (unit 6) and file unit (unit 3)
# ---------------------------------------------------------------------------

class ReportStream:
    """Standard output: the first character of a record is carriage control;
    the line end of a record is written in front of the next one."""

    def __init__(self):
        self.out = bytearray()
        self.line_open = False

    def emit(self, record: Record):
        text = record.text
        c = text[0] if text else " "
        if record.field_first and c != " ":
            # A record that starts with a full-width field keeps every
            # character: it goes out as if a blank control character led it.
            c, body = " ", text
        else:
            body = text[1:]
        if c == "0":
            prefix = "\r\n\r\n" if self.line_open else "\r\n"
        elif c == "1":
            prefix = "\r\n\f\r \r"
        elif c == "+":
            prefix = "\r"
        else:
            prefix = "\r\n" if self.line_open else ""
        self.out += (prefix + body).encode("latin-1")
        self.line_open = True

    def write_raw(self, text: str):
        self.out += text.encode("latin-1")


class FileUnit:
    """Unit 3 on numerov.inp: created or reused at open, cut at the first
    record written after the open, written out at close."""

    def __init__(self, content: bytes | None):
        self.content = content
        self.connected = False
        self.cut = False
        self.buffer = bytearray()

    def open(self):
        if self.content is None:
            self.content = b""
            self.cut = True
        else:
            self.cut = False
        self.connected = True
        self.buffer = bytearray()

    def emit(self, record: Record):
        if not self.cut:
            self.content = b""
            self.cut = True
        self.buffer += record.text.encode("latin-1") + b"\r\n"

    def close(self):
        if self.connected:
            self.content = bytes(self.content) + bytes(self.buffer)
            self.buffer = bytearray()
            self.connected = False


# ---------------------------------------------------------------------------
# Free-form reader and title read (unit 5)
# ---------------------------------------------------------------------------

END_OF_RECORD = None
INTEGER, DOUBLE = "integer", "double"
VALUE_TEXT_ROOM = 519

_REAL_SYNTAX = re.compile(r"([+-]?)([0-9]+\.?[0-9]*|\.[0-9]+)(?:[EeDd]([+-]?[0-9]+)|([+-][0-9]+))?")


def integer_value(text: str) -> int:
    """Integer rule: [sign] decimal digits [# digits of that radix]."""
    if text == "-2147483648":
        return -2147483648
    i, negative = 0, False
    if text[:1] in ("+", "-"):
        negative, i = text[0] == "-", 1
    value = 0
    while i < len(text):
        ch = text[i]
        if ch == "\x1a":        # Ctrl-Z among the decimal digits ends the text
            break
        if "0" <= ch <= "9":
            value = value * 10 + int(ch)
            if value > 2147483647:
                raise read_error("F6100")
            i += 1
            continue
        if ch == "#":
            value = _radix_digits(text[i + 1:], value)
            break
        raise read_error("F6101")
    if negative:
        # Negation in 32 bits: "-16#80000000" stays -2147483648.
        value = ((-value + (1 << 31)) % (1 << 32)) - (1 << 31)
    return value


def _radix_digits(rest: str, radix: int) -> int:
    if radix == 0:
        radix = 16
    if not 2 <= radix <= 36:
        raise read_error("F6303")
    limit = 2147483647 if radix == 10 else 4294967295
    value = 0
    for ch in rest:
        if ch == "#":
            raise read_error("F6302")
        if "0" <= ch <= "9":
            digit = ord(ch) - 48
        elif "a" <= ch.lower() <= "z":
            digit = ord(ch.lower()) - 87
        else:
            raise read_error("F6101")
        if digit >= radix:
            raise read_error("F6101")
        value = value * radix + digit
        if value > limit:
            raise read_error("F6100")
    return value - (1 << 32) if value > 2147483647 else value


def real_value(text: str) -> float:
    """Real rule: [sign] mantissa [exponent], the exponent letter optional
    when the exponent has a sign ("1.5-3" is 0.0015)."""
    m = _REAL_SYNTAX.fullmatch(text)
    if m is None:
        raise read_error("F6103")
    sign, mantissa, lettered, unlettered = m.groups()
    exponent = lettered if lettered is not None else unlettered
    normal = sign + mantissa + ("e" + exponent if exponent is not None else "")
    value = float(normal)
    if math.isinf(value):
        raise read_error("F6102")
    return value


class ReadContext:
    """What a read statement of the deck reads, for the message of its errors:
    the group ("case count", "title", "control values", "initial expansion
    point", "point", "isotope numbers"), the case, and for a point its number
    and the case's Npts."""

    ITEMS = {"control values": ["Npts", "Norder", "Nexpnd", "Npert"],
             "point": ["distance", "energy"],
             "isotope numbers": ["first", "second"]}

    def __init__(self, group: str = "case count", case: int = 0, point: int = 0, points: int = 0):
        self.group, self.case, self.point, self.points = group, case, point, points

    def group_text(self) -> str:
        if self.group == "point":
            return f"point {self.point} of {self.points}"
        return self.group

    def item_name(self, index: int) -> str | None:
        names = self.ITEMS.get(self.group, [])
        return names[index] if index < len(names) else None

    def item(self, index: int) -> str:
        """"case 1, point 30 of 60, distance": the item a value was read for."""
        if self.group == "case count":
            return "case count"
        name = self.item_name(index)
        return f"case {self.case}, {self.group_text()}" + (f", {name}" if name else "")

    def reading(self, index: int) -> str:
        """"case 1's isotope numbers": what a read was reading when the deck
        ended; the item only when the group's earlier items were there."""
        if self.group == "case count":
            return "the case count"
        name = self.item_name(index) if index > 0 else None
        return f"case {self.case}'s {self.group_text()}" + (f", {name}" if name else "")

    def hint(self, index: int) -> str:
        if index == 0 and self.group in ("point", "isotope numbers"):
            return " (is Npts right?)"
        if self.group == "title" and self.case > 1:
            return " (is Ncase right?)"
        return ""


QUOTED_BYTES = 40


def _utf8_character(raw: bytes, i: int) -> int:
    """Bytes of the well-formed UTF-8 character of 2 to 4 bytes at raw[i], or 0."""
    for n in (2, 3, 4):
        try:
            if i + n <= len(raw) and len(raw[i:i + n].decode("utf-8")) == 1:
                return n
        except UnicodeDecodeError:
            pass
    return 0


def quoted(raw: bytes) -> str:
    """Deck text in a message: as much of it as fits in 40 bytes, a UTF-8
    character whole or not at all, and "..." when cut; a tab as \\t, a
    backslash doubled, and control characters (C0, DEL, C1) and bytes of no
    UTF-8 character as \\xHH. The result is UTF-8 text (as a str whose code
    points are the bytes)."""
    shown, used = [], 0
    while used < len(raw):
        b = raw[used]
        n = 1 if b < 0x80 else _utf8_character(raw, used)
        length = max(n, 1)
        if used + length > QUOTED_BYTES:
            break
        piece = raw[used:used + length]
        if b == 0x5C:
            shown.append("\\\\")
        elif b == 9:
            shown.append("\\t")
        elif b < 0x20 or b == 0x7F or n == 0 or 0x80 <= ord(piece.decode("utf-8")) <= 0x9F:
            shown.append("".join("\\x%02x" % c for c in piece))
        else:
            shown.append(piece.decode("latin-1"))
        used += length
    return "'" + "".join(shown) + ("..." if used < len(raw) else "") + "'"


class _Fault(Exception):
    """A reading error found while scanning, before it is placed in the deck."""

    def __init__(self, number: str, start: int, end: int | None = None):
        super().__init__(number)
        self.number, self.start, self.end = number, start, end


class DeckReader:
    """Unit 5: records cut by LF; a record's data ends at its first CR or LF."""

    def __init__(self, data: bytes):
        self.data = data
        self.pos = 0
        self.in_record = False   # inside a record whose end is not yet consumed
        self.context = ReadContext()
        # After a free-form read: the rest of its last record when, blanks
        # skipped, it begins with a digit, and the line it stands on.
        self.digit_leftover: bytes = b""
        self.digit_leftover_line = 0

    # -- where in the deck -------------------------------------------------------
    def line_at(self, position: int) -> int:
        return self.data.count(b"\n", 0, position) + 1

    def line_after_deck(self) -> int:
        lines = self.data.count(b"\n")
        if self.data and not self.data.endswith(b"\n"):
            lines += 1
        return lines + 1

    def record_data_end(self, position: int) -> int:
        ends = [j for j in (self.data.find(b"\r", position), self.data.find(b"\n", position)) if j >= 0]
        return min(ends) if ends else len(self.data)

    def report(self, fault: _Fault, index: int) -> RunTimeErrorReport:
        """The run-time error report of a reading error, with its message:
        what was found, where, and what was being read."""
        number, ctx = fault.number, self.context
        if number == "F6501":
            text = (f"end of file at deck line {self.line_after_deck()}, reading {ctx.reading(index)}"
                    + ctx.hint(index))
        else:
            end = fault.end if fault.end is not None else self.record_data_end(fault.start)
            found = quoted(self.data[fault.start:end])
            text = (f"{ERROR_MESSAGES[number]} {found} at deck line {self.line_at(fault.start)} "
                    f"({ctx.item(index)})")
        return RunTimeErrorReport(number, READ_CON, text)

    def _skip_record_end(self):
        j = self.data.find(b"\n", self.pos)
        self.pos = len(self.data) if j < 0 else j + 1
        self.in_record = False

    def _next_char(self):
        if not self.in_record:
            if self.pos >= len(self.data):
                raise _Fault("F6501", self.pos)
            self.in_record = True
        if self.pos >= len(self.data):      # last record without its LF
            self.in_record = False
            return END_OF_RECORD
        b = self.data[self.pos]
        if b in (10, 13):
            self._skip_record_end()
            return END_OF_RECORD
        self.pos += 1
        return chr(b)

    # -- title read "(A80)" --------------------------------------------------
    def read_title(self) -> str:
        if self.pos >= len(self.data):
            raise self.report(_Fault("F6501", self.pos), 0)
        taken = []
        while len(taken) < 80 and self.pos < len(self.data) and self.data[self.pos] not in (10, 13):
            taken.append(chr(self.data[self.pos]))
            self.pos += 1
        self._skip_record_end()
        return "".join(taken).ljust(80)

    # -- free-form read --------------------------------------------------------
    def read_free(self, kinds: list[str], values: list, context: ReadContext | None = None) -> list:
        """Fill the targets in order; a null value keeps a target's value."""
        if context is not None:
            self.context = context
        values = list(values)
        st = _ScanState()
        text, start = "", 0
        self.digit_leftover = b""
        index = 0
        try:
            for index, kind in enumerate(kinds):
                if st.last_separator == "slash" and st.repetitions == 0:
                    break
                if st.repetitions > 0:
                    st.repetitions -= 1
                else:
                    text, start = self._scan_value(st, kind)
                if text != "":
                    try:
                        values[index] = integer_value(text) if kind == INTEGER else real_value(text)
                    except RunTimeErrorReport as error:
                        raise _Fault(error.number, start, start + len(text)) from None
        except _Fault as fault:
            raise self.report(fault, index) from None
        if not st.record_end_taken and self.in_record:
            if st.last_separator != "slash":
                rest = self.data[self.pos:self.record_data_end(self.pos)]
                stripped = rest.lstrip(b" \t")
                if stripped[:1].isdigit():
                    self.digit_leftover = stripped
                    self.digit_leftover_line = self.line_at(self.pos)
            self._skip_record_end()
        return values

    def _scan_value(self, st: "_ScanState", kind: str) -> tuple[str, int]:
        """One value: text up to a blank, comma, slash or record end, with an
        optional repeat count "r*" in front; with the position its text (or
        its repeat count) begins at."""
        text = ""
        start = None
        st.record_end_taken = False
        repeat_seen = False
        while True:
            ch = self._next_char()
            if ch is END_OF_RECORD:
                if text != "" or st.repetitions > 0:
                    st.record_end_taken = True
                ch = " "
            if ch in (" ", "\t"):
                if text == "" and st.repetitions == 0:
                    continue
                st.last_separator = "blank"
                return text, start
            if ch == ",":
                if text == "" and st.last_separator == "blank" and st.repetitions == 0:
                    st.last_separator = "comma"
                    continue
                st.last_separator = "comma"
                return text, start
            if ch == "/":
                st.last_separator = "slash"
                return text, start
            if ch == "*":
                if start is None:
                    start = self.pos - 1
                if repeat_seen:
                    raise _Fault("F6503", start, self.pos)
                try:
                    count = integer_value(text) if text != "" else 0
                except RunTimeErrorReport as error:
                    raise _Fault(error.number, start, self.pos) from None
                if count <= 0:
                    raise _Fault("F6502", start, self.pos)
                repeat_seen = True
                st.repetitions = count - 1
                text, start = "", None
                continue
            if ch in ("'", '"', "(") and text == "":
                raise _Fault("F6504", self.pos - 1)
            if len(text) >= VALUE_TEXT_ROOM:
                raise _Fault("F6101" if kind == INTEGER else "F6103", start, start + len(text))
            if start is None:
                start = self.pos - 1
            text += ch


class _ScanState:
    def __init__(self):
        self.last_separator = "comma"
        self.repetitions = 0
        self.record_end_taken = False


# ---------------------------------------------------------------------------
# Isotope table
# ---------------------------------------------------------------------------

_ISOTOPES = """
1 ' ^1H  ' 1.007825035
2 ' ^2H  ' 2.014101779
3 ' ^3H  ' 3.01604927
4 ' ^4He ' 4.00260324
6 ' ^6Li ' 6.0151214
7 ' ^7Li ' 7.016003
9 ' ^9Be ' 9.0121822
10 '^10B  ' 10.0129369
11 '^11B  ' 11.0093054
12 '^12C  ' 12.0
13 '^13C  ' 13.003354826
14 '^14N  ' 14.003074002
15 '^15N  ' 15.00010897
16 '^16O  ' 15.99491463
17 '^17O  ' 16.9991312
18 '^18O  ' 17.9991603
19 '^19F  ' 18.99840322
20 '^20Ne ' 19.9924356
21 '^21Ne ' 20.9938428
22 '^22Ne ' 21.9913831
23 '^23Na ' 22.9897677
24 '^24Mg ' 23.9850423
25 '^25Mg ' 24.9858374
26 '^26Mg ' 25.9825937
27 '^27Al ' 26.9815386
28 '^28Si ' 27.9769271
29 '^29Si ' 28.9764949
30 '^30Si ' 29.9737701
31 '^31P  ' 30.973762
32 '^32S  ' 31.972070698
33 '^33S  ' 32.971458428
34 '^34S  ' 33.96786665
35 '^35Cl ' 34.968852728
36 '^36Ar ' 35.967545519
37 '^37Cl ' 36.965902619
38 '^38Ar ' 37.9627325
39 '^39K  ' 38.9637074
40 '^40Ar ' 39.9623837
41 '^40Ca ' 39.9625906
63 '^63Cu ' 62.9295975
64 '^64Zn ' 63.929141998291016
65 '^65Cu ' 64.9277895
66 '^66Zn ' 65.92603302001953
67 '^67Zn ' 66.9271240234375
68 '^68Zn ' 67.92484283447266
69 '^69Ga ' 68.92558
70 '^70Zn ' 69.9253158569336
74 '^74Ge ' 73.9211774
75 '^75As ' 74.9215942
79 '^79Br ' 78.9183361
80 '^80Se ' 79.9165196
81 '^81Br ' 80.916289
84 '^84Kr ' 83.911507
89 '^89Y  ' 88.9058479
106 '^106Cd' 105.906459
107 '^107Ag' 106.905097
108 '^108Cd' 107.904184
109 '^109Ag' 108.904752
110 '^110Cd' 109.9030021
111 '^111Cd' 110.9041781
112 '^112Cd' 111.9027578
113 '^113Cd' 112.9044017
114 '^114Cd' 113.9033585
115 '^115In' 114.903882
116 '^116Cd' 115.904756
120 '^120Sn' 119.9021991
121 '^121Sb' 120.9038212
127 '^127I ' 126.904473
130 '^130Te' 129.906229
132 '^132Xe' 131.904144
196 '^196Hg' 195.965833
197 '^197Au' 196.9665687
198 '^198Hg' 197.966769
199 '^199Hg' 198.9682799
200 '^200Hg' 199.968326
201 '^201Hg' 200.9703023
202 '^202Hg' 201.970643
204 '^204Hg' 203.9734939
205 '^205Tl' 204.974401
208 '^208Pb' 207.976627
209 '^209Bi' 208.980374
210 '^210Po' 209.982848
211 '^210At' 209.987126
222 '^222Rn' 222.017571
"""

# Alvarez's single-bond covalent radii (angstrom; Dalton Trans. 2008, 2832, Table 2) of the elements the
# isotope table holds; carbon's smallest (sp).
COVALENT_RADIUS = {
    "H": 0.31, "He": 0.28, "Li": 1.28, "Be": 0.96, "B": 0.84, "C": 0.69, "N": 0.71, "O": 0.66, "F": 0.57,
    "Ne": 0.58, "Na": 1.66, "Mg": 1.41, "Al": 1.21, "Si": 1.11, "P": 1.07, "S": 1.05, "Cl": 1.02, "Ar": 1.06,
    "K": 2.03, "Ca": 1.76, "Cu": 1.32, "Zn": 1.22, "Ga": 1.22, "Ge": 1.20, "As": 1.19, "Se": 1.20, "Br": 1.20,
    "Kr": 1.16, "Y": 1.90, "Ag": 1.45, "Cd": 1.44, "In": 1.42, "Sn": 1.39, "Sb": 1.39, "Te": 1.38, "I": 1.39,
    "Xe": 1.40, "Au": 1.36, "Hg": 1.32, "Tl": 1.45, "Pb": 1.46, "Bi": 1.48, "Po": 1.40, "At": 1.50, "Rn": 1.50,
}

ISOTOPE_MASS = [0.0] * 301
ISOTOPE_LABEL = [" " * 6] * 301
for _line in _ISOTOPES.strip().splitlines():
    _slot, _rest = _line.split(" ", 1)
    _label = _rest[1:7]
    ISOTOPE_MASS[int(_slot)] = float(_rest[9:])
    ISOTOPE_LABEL[int(_slot)] = _label


# ---------------------------------------------------------------------------
# Numerical routines
# ---------------------------------------------------------------------------

def SOLVLIN(n: int, A: list[list[float]], B: list[float]):
    """Gaussian elimination with row equilibration and partial pivoting.

    A is indexed A[i][j] (0-based, row i, column j), B has n entries.  Returns
    (1, X) when solved and (2, None) for a zero row, a zero pivot or a zero
    last diagonal element.  A and B are not changed.
    """
    W = [[0.0] * (n + 1) for _ in range(n)]
    # Row equilibration: every element times the reciprocal of the row maximum.
    for i in range(n):
        m = 0.0
        for j in range(n):
            if abs(A[i][j]) > m:
                m = abs(A[i][j])
        if m == 0.0:
            return 2, None
        s = fdiv(1.0, m)
        for j in range(n):
            W[i][j] = fmul(A[i][j], s)
        W[i][n] = fmul(B[i], s)
    # Forward elimination.
    for k in range(n - 1):
        p, r = 0.0, k
        for i in range(k, n):
            v = abs(W[i][k])
            if v > p:
                p, r = v, i
        if p == 0.0:
            return 2, None
        if r != k:
            for j in range(k, n + 1):
                W[k][j], W[r][j] = W[r][j], W[k][j]
        for i in range(k + 1, n):
            f = fdiv(W[i][k], W[k][k])
            for j in range(k + 1, n + 1):
                W[i][j] = fsub(W[i][j], fmul(W[k][j], f))
    # Back substitution.
    if W[n - 1][n - 1] == 0.0:
        return 2, None
    X = [0.0] * n
    X[n - 1] = fdiv(W[n - 1][n], W[n - 1][n - 1])
    for i in range(n - 2, -1, -1):
        t = 0.0
        for j in range(i + 1, n):
            t = fadd(t, fmul(W[i][j], X[j]))
        X[i] = fdiv(fsub(W[i][n], t), W[i][i])
    return 1, X


FINDMIN_STEPS = 1500
FINDMIN_TOLERANCE = 1e-10


def FINDMIN(c: list[float]) -> float | None:
    """Newton search for P'(x) = 0 from x = 0; None after 1500 steps.

    c[0] is the constant term, c[i] multiplies y**i.
    """
    N = len(c)
    x = 0.0
    for _ in range(FINDMIN_STEPS):
        d1 = 0.0
        for i in range(2, N + 1):
            t = fmul(c[i - 1], float(i - 1))
            t = fpower_times(t, x, i - 2)
            d1 = fadd(t, d1)
        d2 = 0.0
        for i in range(2, N + 1):
            t = fmul(float((i - 2) * (i - 1)), c[i - 1])
            t = fpower_times(t, x, max(i - 3, 0))
            d2 = fadd(d2, t)
        x_new = fsub(x, fdiv(d1, d2))
        if abs(fsub(x_new, x)) <= FINDMIN_TOLERANCE:
            return x_new
        x = x_new
    return None


def BINCOEF(n: int, m: int) -> float:
    if m > n:
        return 0.0

    def factorial(k: int) -> float:
        f = 1.0
        for factor in range(1, k + 1):
            f = fmul(f, float(factor))
        return f

    f1, f2, f3 = factorial(n), factorial(m), factorial(n - m)
    return fdiv(f1, fmul(f3, f2))


def REEXPAND(c: list[float], x0: float) -> None:
    """Rewrite c in place as the same polynomial in powers of (y - x0)."""
    N = len(c)
    for k in range(1, N + 1):
        s = 0.0
        for j in range(k, N + 1):
            t = fmul(BINCOEF(j - 1, k - 1), c[j - 1])
            t = fpower_times(t, x0, j - k)
            s = fadd(t, s)
        c[k - 1] = s


# ---------------------------------------------------------------------------
# The program
# ---------------------------------------------------------------------------

BANNER_FIRST = "(/,30X,'Program Brevon',/,/)"
BANNER_CREDITS = (
    "(/,30X,'Written by the Brevon developers',/)",
    "(/,30X,'Diatomic potential energy curve analysis',/)",
    "(/,30X,'Version 1.0, 22 December 2026',/)",
)
BANNER_LATER = "('1',/,30X,'Program Brevon',/,/)"
TITLE_ECHO = "(/,/,1X,A80,/)"
CONTROL_ECHO = ("(/,/,1X,'Npts........... ',I4,/,1X,'Norder......... ',I4,/,"
                "1X,'Nexpnd......... ',I4,/,1X,'Npert.......... ',I4,/)")
INITIAL_SHIFT = "(/,/,1X,'The initial shift was (bohr) :',/,/,20X,F10.6)"
FINAL_SHIFT = "(/,/,1X,'The final shift is (bohr) :',/,/,20X,F10.6)"
CONSTANTS_HEADING = "(/,/,1X,'The potential constants in atomic units :',/,/)"
CONSTANT_TERM = "(20X,I4,4X,F16.7)"
HIGHER_CONSTANT = "(20X,I4,5X,0P,E15.6)"
STATISTICS = ("(/,/,5X,'The sum of squares of residuals =         ',1P,E14.3,/,/,"
              "5X,'The standard deviation of the residuals = ',1P,E14.3,/)")
TABLE_HEADING = "(/,7X,'Delta R',10X,'Observed',10X,'Predicted',9X,'Pred-Obs',/,1X,77('-'))"
TABLE_ROW = "(1X,0P,I2,3X,0P,F8.4,4X,0P,F15.8,4X,0P,F15.8,3X,1P,E14.3)"
FILE_VALUE = "(1X,F16.10)"
PT_HEADER = ("(/,/,10X,'Spectroscopic constants using 2nd-order PT',/,/,3X,'Atomic Masses: ',"
             "F10.6,',',F10.6,' for isotopes (',A6,',',A6,')',/,/)")
PT_ENDPOINTS = ("(3X,'Energy of leftmost point in units of omega_e:  ',F5.2,/,"
                "3X,'Energy of rightmost point in units of omega_e: ',F5.2,/,/)")
PT_CONSTANTS = ("(1X,5X,'Bond length (Angstroms)................. ',F9.5,/,/,"
                "6X,'Rotational constant (MHz)............... ',F9.1,/,/,"
                "6X,'Vibration-rotation constant (cm-1)...... ',F9.5,/,/,"
                "6X,'Centrifugal distortion constant (kHz)... ',F9.2,/,/,"
                "6X,'Harmonic frequency (cm-1)............... ',F9.2,/,/,"
                "6X,'Anharmonicity constant (cm-1)........... ',F9.2,/,/)")
PT_SUMMARY = "(/,/,F16.8,2X,'...',F9.5,2X,F9.2,2X,F9.2,2X,F9.5)"
PT_VALUES = "(/,/,F16.10,/,/,/,/,F9.5,/,/,F9.2,/,F9.2,/,F9.5,/,/,F9.1,/,F9.2,/,/)"

MAX_POINTS = 200
WORK_AREA = 923
HANDOVER = 14

# Constants of the perturbation formulas.
AVOGADRO = 6.0221367e23
BOHR_ANGSTROM = 0.529177249
PI = 3.141592653589793
HARTREE_JOULE = 4.3597482e-18
LIGHT_CM_S = 29979245800.0
PLANCK = 6.6260755e-34
HARTREE_CM_SINGLE = 219474.59375
BOHR_ANGSTROM_SINGLE = 0.5291772484779358


@dataclass
class Result:
    stdout: bytes
    stderr: bytes
    status: int
    numerov: bytes | None


class _Program:
    def __init__(self, deck: bytes, numerov_before: bytes | None):
        self.reader = DeckReader(deck)
        self.report = ReportStream()
        self.err = bytearray()
        self.unit3 = FileUnit(numerov_before)
        # Static storage of the program, zero at start-up, never cleared.
        self.ncase = 0
        self.npts = 0
        self.norder = 0
        self.nexpnd = 0
        self.npert = 0
        self.shift = 0.0
        self.R = [0.0] * MAX_POINTS
        self.E = [0.0] * MAX_POINTS
        self.handover = [0.0] * HANDOVER
        self.case = 0
        self.distances: list[float] = []   # the points of the case, as read

    # -- output helpers --------------------------------------------------------
    def write6(self, edit_list: str, *items):
        for record in edit_list_records(edit_list, list(items)):
            self.report.emit(record)

    def write6_free(self, *items):
        for record in free_form_records(list(items)):
            self.report.emit(record)

    def write3(self, edit_list: str, *items):
        for record in edit_list_records(edit_list, list(items)):
            self.unit3.emit(record)

    def write3_free(self, *items):
        for record in free_form_records(list(items)):
            self.unit3.emit(record)

    def warn(self, text: str):
        self.err += (CR_LF + f"warning: case {self.case}: " + text + CR_LF).encode("latin-1")

    def note(self, text: str):
        self.err += (f"note: case {self.case}: " + text + CR_LF).encode("latin-1")

    # -- the run ---------------------------------------------------------------
    def main(self):
        (self.ncase,) = self.reader.read_free([INTEGER], [self.ncase], ReadContext("case count"))
        for case in range(1, self.ncase + 1):
            self.case = case
            self.one_case(case)
        raise PlainStop()

    def one_case(self, case: int):
        if case == 1:
            self.write6(BANNER_FIRST)
            for credit in BANNER_CREDITS:
                self.write6(credit)
        else:
            self.write6(BANNER_LATER)
        self.reader.context = ReadContext("title", case)
        title = self.reader.read_title()
        self.write6(TITLE_ECHO, title)
        self.npts, self.norder, self.nexpnd, self.npert = self.reader.read_free(
            [INTEGER] * 4, [self.npts, self.norder, self.nexpnd, self.npert], ReadContext("control values", case))
        self.write6(CONTROL_ECHO, self.npts, self.norder, self.nexpnd, self.npert)
        self.check_limits(case)
        self.warn_point_count()
        (self.shift,) = self.reader.read_free([DOUBLE], [self.shift], ReadContext("initial expansion point", case))
        self.write6(INITIAL_SHIFT, self.shift)
        self.distances = []
        same_distance_warned = decimal_comma_warned = False
        for k in range(max(self.npts, 0)):
            context = ReadContext("point", case, k + 1, self.npts)
            self.R[k], self.E[k] = self.reader.read_free([DOUBLE, DOUBLE], [self.R[k], self.E[k]], context)
            # Warnings in the order their conditions are met, each once a case.
            if self.reader.digit_leftover and not decimal_comma_warned:
                decimal_comma_warned = True
                self.warn(f"point {k + 1} of {self.npts} at deck line {self.reader.digit_leftover_line} has "
                          f"{quoted(self.reader.digit_leftover)} left over after its two values: a decimal "
                          "comma? ('0,5' reads as the two values 0 and 5)")
            if self.R[k] in self.distances and not same_distance_warned:
                same_distance_warned = True
                self.warn(f"points {self.distances.index(self.R[k]) + 1} and {k + 1} are at the same distance "
                          f"({bohr(self.R[k])} bohr)")
            self.distances.append(self.R[k])
            self.R[k] = fsub(self.R[k], self.shift)
        c = self.POLYFIT(self.norder + 1)
        self.reported = None
        if self.npert == 0:
            n = len(c)
            self.handover = c[:] + [0.0] * (HANDOVER - n)
            self.SPECPT(self.handover, self.shift)
        self.warn_unit_slip(c)

    def case_minimum(self, c):
        """The distance the unit-slip checks call the minimum, and whether it is the fitted one."""
        r = self.distances
        if not r:
            return None
        if (self.nexpnd == 0 and self.found_minimum and len(c) > 2 and c[2] > 0.0
                and min(r) <= self.shift <= max(r)):
            return self.shift, True
        energies = [self.E[k] for k in range(len(r))]
        lowest = energies.index(min(energies))
        if min(r) < r[lowest] < max(r):
            return r[lowest], False
        return None

    def warn_unit_slip(self, c):
        """A minimum no chemical bond has, an omega_e no molecule has, or a bond far shorter than its atoms'
        covalent radii allow: the first that holds."""
        found = self.case_minimum(c)
        if found is None:
            return
        r, fitted = found
        where = ("the minimum of the fitted curve" if fitted else "the lowest point") + f" is at {r:.6f} bohr"
        if r < 1.3:
            self.warn(where + ", shorter than any chemical bond (the shortest, H2's, is 1.401 bohr): "
                      "a scan in angstrom read as bohr gives this")
            return
        if self.reported is None:
            return
        omega_e, label_a, label_b = self.reported
        if fitted and omega_e > 5000.0:
            above = f"omega_e is {omega_e:.2f} cm-1, above any molecule's (the highest, H2's, is 4401 cm-1)"
            # A fit that misses its points by more than 1 % of omega_e: the fit, not the units.
            if self.sigma > omega_e / 219474.59375 * 0.01:
                self.warn(above + f", and the fit misses its points by {self.sigma * 219474.59375:.3g} cm-1 (its "
                          "standard deviation): a polynomial that cannot follow the points gives this (a narrower "
                          "window or another degree), more likely than a unit slip")
            else:
                self.warn(above + ": a scan in angstrom read as bohr, or energies in a unit other than hartree, "
                          "give this")
            return
        first, second = ("".join(ch for ch in label if ch.isalpha()) for label in (label_a, label_b))
        if first in COVALENT_RADIUS and second in COVALENT_RADIUS:
            total = fdiv(fadd(COVALENT_RADIUS[first], COVALENT_RADIUS[second]), BOHR_ANGSTROM)
            fraction = fdiv(r, total)
            if fraction < 0.6:
                self.warn(where + f", {fraction:.2f} of the sum of the covalent radii of {first} and {second} "
                          f"({total:.6f} bohr): a scan in angstrom read as bohr gives this")

    def warn_point_count(self):
        """Too few points for the N = Norder + 1 coefficients."""
        points, n = max(self.npts, 0), self.norder + 1
        if points < n:
            self.warn(f"fewer points ({points}) than coefficients ({n}): the fit is underdetermined, "
                      "so its constants mean nothing")
        elif points == n:
            self.warn(f"as many points as coefficients ({n}): no residual degrees of freedom are left, "
                      "so the standard deviation means nothing")

    def check_limits(self, case: int):
        npts, norder = self.npts, self.norder
        n = norder + 1
        work = n * n + 2 * n + 2 * max(npts, 0)
        if norder < 0:
            raise InputErrorReport(case, f"Norder is {norder}; it must be at least 0.")
        if npts > MAX_POINTS:
            raise InputErrorReport(case, f"Npts is {npts}; at most {MAX_POINTS} points are allowed.")
        if work > WORK_AREA:
            raise InputErrorReport(
                case, f"Norder {norder} with Npts {npts} needs {work} work values; "
                      f"at most {WORK_AREA} are available.")
        if norder > HANDOVER - 1 and self.npert == 0:
            raise InputErrorReport(
                case, f"Norder is {norder}; at most {HANDOVER - 1} is allowed when Npert is 0.")

    # -- the fit ---------------------------------------------------------------
    def POLYFIT(self, N: int) -> list[float]:
        npts = max(self.npts, 0)
        R, E = self.R, self.E
        A = [[0.0] * N for _ in range(N)]
        B = [0.0] * N
        # Normal equations: points outermost, every power formed afresh.
        for k in range(npts):
            r = R[k]
            for i in range(N):
                for j in range(N):
                    t = fpower_times(1.0, r, i + j)
                    A[i][j] = fadd(A[i][j], t)
                t = fpower_times(E[k], r, i)
                B[i] = fadd(B[i], t)
        status, c = SOLVLIN(N, A, B)
        if status == 2:
            raise StopWithMessage("Singular matrix in POLYFIT", 1,
                                  f"the normal equations are singular ({plural(N, 'coefficient')} from "
                                  f"{plural(npts, 'point')})")
        xmin = None
        found = False
        if self.nexpnd == 0:
            xmin = FINDMIN(c)
            found = xmin is not None
            if xmin is None:
                self.warn("no stationary point found in 1500 Newton steps; "
                          "the expansion point is kept")
                xmin = 0.0
            self.shift = fadd(self.shift, xmin)
            REEXPAND(c, xmin)
        self.found_minimum = found
        if self.distances and not min(self.distances) <= self.shift <= max(self.distances):
            self.warn(f"the final expansion point ({bohr(self.shift)} bohr) is outside the points' range "
                      f"({bohr(min(self.distances))} to {bohr(max(self.distances))} bohr): "
                      + ("the minimum is extrapolated" if found else "the constants are extrapolated"))
        # First half of the report.
        self.write6(FINAL_SHIFT, self.shift)
        self.write6(CONSTANTS_HEADING)
        self.write6(CONSTANT_TERM, 0, c[0])
        for i in range(2, N + 1):
            self.write6(HIGHER_CONSTANT, i - 1, c[i - 1])
        self.write_numerov(c)
        # Residual pass, statistics and table.
        P = [0.0] * npts
        D = [0.0] * npts
        s = 0.0
        for k in range(npts):
            P[k] = 0.0
            if self.nexpnd == 0:
                R[k] = fsub(R[k], xmin)
            for i in range(N):
                t = fpower_times(c[i], R[k], i)
                P[k] = fadd(P[k], t)
            D[k] = fsub(P[k], E[k])
            s = fadd(fmul(D[k], D[k]), s)
        sigma = fsqrt(fdiv(s, float(self.npts)))
        self.sigma = sigma
        self.write6(STATISTICS, s, sigma)
        self.write6(TABLE_HEADING)
        items = []
        for k in range(npts):
            items += [k + 1, R[k], E[k], P[k], D[k]]
        self.write6(TABLE_ROW, *items)
        return c

    def write_numerov(self, c: list[float]):
        self.unit3.open()
        self.write3_free("R1(Angs),", "R2(Angs),", "Step number")
        self.write3_free("J0")
        self.write3_free("E0(cm-1),", "THRESHOLD")
        self.write3_free("Reduced Mass")
        self.write3(FILE_VALUE, self.shift)
        self.write3(FILE_VALUE, *c)
        for _ in range(max(0, 15 - len(c))):
            self.write3_free(0.0)
        self.unit3.close()

    # -- spectroscopic constants -------------------------------------------------
    def SPECPT(self, coef: list[float], re: float):
        iso_a, iso_b = self.reader.read_free([INTEGER, INTEGER], [0, 0], ReadContext("isotope numbers", self.case))
        for iso in (iso_a, iso_b):
            if not 1 <= iso <= 300:
                raise InputErrorReport(self.case, f"isotope number {iso} is outside the range 1 to 300.")
        ma, mb = ISOTOPE_MASS[iso_a], ISOTOPE_MASS[iso_b]
        # The step in progress names the cause of an arithmetic error.
        steps = []
        try:
            results = self.constants(coef, re, ma, mb, steps.append)
        except RunTimeErrorReport as error:
            error.note = self.known_cause(steps[-1], error.number, iso_a, iso_b, re)
            raise
        self.write_constants(ma, mb, iso_a, iso_b, coef[0], *results)

    def known_cause(self, step: str, number: str, iso_a: int, iso_b: int, re: float) -> str | None:
        """The note after an arithmetic error of the constants whose cause is known."""
        division = number in ("M6101", "M6103")
        empty = [iso for iso in (iso_a, iso_b) if ISOTOPE_MASS[iso] == 0.0]
        if step in ("reduced mass", "harmonic frequency") and division and empty:
            if len(empty) == 2 and empty[0] != empty[1]:
                return f"isotope numbers {empty[0]} and {empty[1]} name empty slots of the isotope table"
            return f"isotope number {empty[0]} names an empty slot of the isotope table"
        if step == "harmonic frequency" and number == "M6201":
            start = f"the second derivative at the expansion point ({bohr(re)} bohr) is negative: "
            if self.nexpnd == 0:
                return start + "it is a maximum of the fitted curve; start the search nearer the minimum"
            return start + "the fitted curve bends down there; give an expansion point nearer the minimum"
        if step == "end-point energies" and division and self.norder < 2:
            return "Norder is below 2, so there is no harmonic frequency"
        if step == "rotational constant" and number == "M6103" and re == 0.0:
            return "the expansion point is 0 bohr"
        return None

    def constants(self, coef, re, ma, mb, step):
        c0, c2, c3, c4 = coef[0], coef[2], coef[3], coef[4]
        e_first, e_last = self.E[0], self.E[self.npts - 1]
        step("reduced mass")
        mu = fdiv(fmul(mb, ma), fadd(mb, ma))
        mu_kg = fdiv(mu, fmul(AVOGADRO, 1000.0))
        re_m = fmul(fmul(re, BOHR_ANGSTROM), 1e-10)
        k = fmul(c2, 2.0)
        f3 = fmul(c3, 6.0)
        f4 = fmul(c4, 24.0)
        one_over_two_pi = fdiv(1.0, fmul(PI, 2.0))
        step("harmonic frequency")
        energy = fmul(HARTREE_JOULE, k)
        bohr_m_squared = fsquare(fmul(BOHR_ANGSTROM, 1e-10))
        nu = fmul(one_over_two_pi, fsqrt(fdiv(fdiv(energy, bohr_m_squared), mu_kg)))
        omega_e = fdiv(nu, LIGHT_CM_S)
        step("end-point energies")
        first = fdiv(fmul(fsub(e_first, c0), HARTREE_CM_SINGLE), omega_e)
        last = fdiv(fmul(fsub(e_last, c0), HARTREE_CM_SINGLE), omega_e)
        step("rotational constant")
        b_hz = fmul(fdiv(PLANCK, fmul(fmul(fmul(PI, PI), mu_kg), 8.0)),
                    fdiv(1.0, fmul(re_m, re_m)))
        b_mhz = fdiv(b_hz, 1e6)
        b_e = fdiv(b_hz, LIGHT_CM_S)
        d_e = fdiv(fmul(fdiv(fmul(fmul(fmul(b_e, b_e), b_e), 4.0), fmul(omega_e, omega_e)),
                        LIGHT_CM_S), 1000.0)
        alpha = fmul(fadd(1.0, fdiv(fmul(re, f3), fmul(k, 3.0))),
                     fdiv(-fmul(fmul(b_hz, b_hz), 6.0), nu))
        alpha_e = fdiv(alpha, LIGHT_CM_S)
        quartic = fdiv(fmul(fmul(re, re), f4), k)
        cubic = fsquare(fadd(1.0, fdiv(fmul(omega_e, alpha_e), fmul(fmul(b_e, b_e), 6.0))))
        omega_exe = fmul(fsub(quartic, fmul(cubic, 15.0)), -fdiv(b_e, 8.0))
        re_angstrom = fmul(re, BOHR_ANGSTROM_SINGLE)
        step("the rest")
        return mu, first, last, re_angstrom, b_mhz, alpha_e, d_e, omega_e, omega_exe

    def write_constants(self, ma, mb, iso_a, iso_b, c0, mu, first, last, re_angstrom, b_mhz, alpha_e, d_e,
                        omega_e, omega_exe):
        self.reported = (omega_e, ISOTOPE_LABEL[iso_a], ISOTOPE_LABEL[iso_b])
        self.write6(PT_HEADER, ma, mb, ISOTOPE_LABEL[iso_a], ISOTOPE_LABEL[iso_b])
        self.write6_free("Reduced Mass=", mu)
        self.write6(PT_ENDPOINTS, first, last)
        self.write6(PT_CONSTANTS, re_angstrom, b_mhz, alpha_e, d_e, omega_e, omega_exe)
        self.write6(PT_SUMMARY, c0, re_angstrom, omega_e, omega_exe, alpha_e)
        self.write6(PT_VALUES, c0, re_angstrom, omega_e, omega_exe, alpha_e, b_mhz, d_e)

    # -- ends of the run ---------------------------------------------------------
    def finish(self, end: RunEnd) -> int:
        if isinstance(end, RunTimeErrorReport):
            self.err += (CR_LF + "run-time error " + end.number + end.context + CR_LF
                         + "- " + end.message + CR_LF).encode("latin-1")
            if end.note:
                self.note(end.note)
            status = 1
        elif isinstance(end, InputErrorReport):
            self.err += (CR_LF + f"input error: case {end.case}: " + end.sentence
                         + CR_LF).encode("latin-1")
            status = 1
        elif isinstance(end, StopWithMessage):
            if self.report.line_open:
                self.report.write_raw(CR_LF)
            self.report.write_raw(end.text + CR_LF)
            if end.note:
                self.note(end.note)
            status = end.status
        else:
            if self.report.line_open:
                self.report.write_raw(CR_LF)
            self.report.write_raw("Stop - Program terminated." + CR_LF)
            status = 0
        # End of run: close unit 3, owe the report its last line end.
        self.unit3.close()
        if self.report.line_open:
            self.report.write_raw(CR_LF)
        return status


def bohr(x: float) -> str:
    """A distance in a sentence: six decimals, exponent form from 1e7 bohr on."""
    return "%.6f" % x if abs(x) < 1e7 else "%.6e" % x


def plural(count: int, noun: str) -> str:
    count = max(count, 0)
    return f"{count} {noun}" + ("" if count == 1 else "s")


def run(deck: bytes, numerov_before: bytes | None) -> Result:
    program = _Program(deck, numerov_before)
    try:
        program.main()
        raise PlainStop()
    except RunEnd as end:
        status = program.finish(end)
    return Result(bytes(program.report.out), bytes(program.err), status, program.unit3.content)


def main() -> int:
    deck = sys.stdin.buffer.read()
    path = "numerov.inp"
    before = None
    if os.path.exists(path):
        with open(path, "rb") as f:
            before = f.read()
    result = run(deck, before)
    sys.stdout.buffer.write(result.stdout)
    sys.stdout.buffer.flush()
    sys.stderr.buffer.write(result.stderr)
    sys.stderr.buffer.flush()
    if result.numerov is not None and result.numerov != before:
        with open(path, "wb") as f:
            f.write(result.numerov)
    return result.status


if __name__ == "__main__":
    sys.exit(main())
