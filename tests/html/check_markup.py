#!/usr/bin/env python3
"""Checks pages and charts the program wrote, as a reader's browser and an
XML parser would see them.

usage: check_markup.py FILE...   (.html pages and .svg charts)

For every file: strict UTF-8; no reference to anything outside the page (no
scheme such as http: or file:, no src=, no url(, no <script>, <link>,
<iframe>, <object>, <embed> or @import, every href an in-page #fragment).
For a page: the tags balance (void elements aside) and every inline <svg> is
well-formed XML on its own. For every chart: no two labels on one baseline
overlap, with their widths estimated as the layout does (0.6 em a character).
"""
import html.parser
import re
import sys
import xml.etree.ElementTree as ElementTree

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
FORBIDDEN = [
    (re.compile(rb"\b(?:https?|ftp|file|data|javascript):", re.I), "a URL scheme"),
    (re.compile(rb"\bsrc\s*=", re.I), "src="),
    (re.compile(rb"url\s*\(", re.I), "url("),
    (re.compile(rb"@import", re.I), "@import"),
    (re.compile(rb"<\s*(?:script|link|iframe|object|embed|img|base)\b", re.I), "an element that loads"),
    (re.compile(rb"\bon[a-z]+\s*=", re.I), "an event handler attribute"),
]


class BalanceChecker(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors, self.hrefs = [], [], []

    def handle_starttag(self, tag, attrs):
        self.hrefs += [value for name, value in attrs if name == "href"]
        if tag not in VOID:
            self.stack.append((tag, self.getpos()))

    def handle_startendtag(self, tag, attrs):
        self.hrefs += [value for name, value in attrs if name == "href"]

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1][0] != tag:
            open_tag = self.stack[-1] if self.stack else None
            self.errors.append(f"</{tag}> at line {self.getpos()[0]} closes {open_tag}")
            return
        self.stack.pop()


def check_references(name, data, errors):
    for pattern, what in FORBIDDEN:
        match = pattern.search(data)
        if match:
            line = data[: match.start()].count(b"\n") + 1
            errors.append(f"{name}:{line}: {what}: {data[match.start():match.start() + 40]!r}")


def text_width(text, size):
    return 0.6 * size * len(text)


def check_label_overlap(name, svg_root, errors):
    """Labels (unrotated <text>) that share a baseline must not overlap; a
    label takes its size and anchor from the nearest element that sets them."""
    rows = {}

    def walk(element, inherited):
        style = dict(inherited)
        for key in ("font-size", "text-anchor"):
            if key in element.attrib:
                style[key] = element.get(key)
        if element.tag.endswith("text") and "transform" not in element.attrib:
            size = float(style.get("font-size", "12"))
            x, y = float(element.get("x", "0")), float(element.get("y", "0"))
            width = text_width(element.text or "", size)
            anchor = style.get("text-anchor", "start")
            left = x - width / 2 if anchor == "middle" else x - width if anchor == "end" else x
            rows.setdefault(y, []).append((left, left + width, element.text))
        for child in element:
            walk(child, style)

    walk(svg_root, {})
    for y, boxes in rows.items():
        boxes.sort()
        for (l1, r1, t1), (l2, r2, t2) in zip(boxes, boxes[1:]):
            if l2 < r1 - 0.5:
                errors.append(f"{name}: labels {t1!r} and {t2!r} overlap on the line y={y}")


def check_svg(name, text, errors):
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        errors.append(f"{name}: not well-formed XML: {error}")
        return
    if not root.tag.endswith("svg"):
        errors.append(f"{name}: the root is <{root.tag}>, not <svg>")
    check_label_overlap(name, root, errors)


def check_file(path):
    with open(path, "rb") as f:
        return check_bytes(path, f.read())


def check_bytes(path, data):
    """The checks of check_file on bytes already read; `path` names them in
    the messages and tells a chart (.svg) from a page."""
    errors = []
    try:
        text = data.decode("utf-8", errors="strict")
    except UnicodeDecodeError as error:
        return [f"{path}: not UTF-8: {error}"]
    check_references(path, data, errors)
    if path.endswith(".svg"):
        check_svg(path, text, errors)
        return errors
    if not text.startswith("<!DOCTYPE html>"):
        errors.append(f"{path}: no <!DOCTYPE html> at the start")
    checker = BalanceChecker()
    checker.feed(text)
    checker.close()
    errors += [f"{path}: {error}" for error in checker.errors]
    errors += [f"{path}: <{tag}> from line {pos[0]} is never closed" for tag, pos in checker.stack]
    errors += [f"{path}: href {href!r} leaves the page" for href in checker.hrefs if not href.startswith("#")]
    if not text.rstrip().endswith("</html>"):
        errors.append(f"{path}: does not end with </html>")
    for number, match in enumerate(re.finditer(r"<svg\b.*?</svg>", text, re.S), 1):
        check_svg(f"{path} (chart {number})", match.group(0), errors)
    return errors


def main(paths):
    errors = [error for path in paths for error in check_file(path)]
    for error in errors:
        print(error)
    print(f"check_markup: {len(paths)} files, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
