#!/usr/bin/env python3
"""The degree charts of co.deck's page: a value off the axis is never drawn
as a stroke to the plot's edge.

usage: degree_charts_test.py PROGRAM CO_DECK SCRATCH_DIR

co.deck is fitted at Norder 7; its omega_e at degrees 2, 3 and 4 (and its
omega_e x_e at degree 4) lie far off the axes that the degrees from 5 up set.
For each panel, with the rows' values taken from the JSON line of the same
run and the axis read from the panel's own tick labels:

- the scan's line has a vertex at exactly the values on the axis, in order
  of degree, and at nothing else (no vertex on the plot's frame);
- each value off the axis is an arrowhead whose tip is on the edge it lies
  beyond (the top for a value above, the bottom for one below), carrying the
  row's tooltip, and has no error bar;
- the note under the panel names each degree off the axis.
"""
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
SCAN_COLOUR = "#0072B2"
FRAME_COLOUR = "#444444"
PANELS = [("\u03C9e", "omega_e_cm", {2, 3, 4}), ("\u03C9exe", "omega_e_x_e_cm", {4})]

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL " + what)


def tag(element):
    return element.tag.replace(SVG, "")


def panel_svg(page, name):
    for svg in re.findall(r"<svg .*?</svg>", page, flags=re.S):
        if f'aria-label="Case 1: {name} against the degree of the fit"' in svg:
            # The page's SVG carries no namespace of its own (HTML gives it one).
            return ET.fromstring(svg.replace("<svg ", f'<svg xmlns="{SVG[1:-1]}" ', 1))
    raise SystemExit(f"no panel of {name} on the page")


def numbers(text):
    return [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", text)]


def check_panel(svg, name, rows, expected_off):
    label = f"{name} panel"
    frame = next(e for e in svg.iter() if tag(e) == "rect" and e.get("stroke") == FRAME_COLOUR)
    left, top = float(frame.get("x")), float(frame.get("y"))
    right, bottom = left + float(frame.get("width")), top + float(frame.get("height"))
    # The y axis: its tick labels (right-aligned left of the frame) and their
    # heights give value against pixel.
    ticks = [(float(t.get("y")), float(t.text)) for g in svg.iter() if tag(g) == "g" and g.get("text-anchor") == "end"
             for t in g if tag(t) == "text"]
    check(len(ticks) >= 2, f"{label}: y tick labels read")
    (y0, v0), (y1, v1) = ticks[0], ticks[-1]
    # A label's baseline sits 0.35 of the 11 px font below its tick.
    pixel_of = lambda value: (y0 - 11 * 0.35) + (value - v0) * ((y1 - y0) / (v1 - v0))
    value_of = lambda pixel: v0 + (pixel - (y0 - 11 * 0.35)) * ((v1 - v0) / (y1 - y0))
    axis_low, axis_high = sorted((value_of(bottom), value_of(top)))

    off = {d: v for d, v in rows.items() if not axis_low <= v <= axis_high}
    check(set(off) == expected_off, f"{label}: off the axis {sorted(off)}, expected {sorted(expected_off)}")

    lines = [e for e in svg.iter() if tag(e) == "polyline" and e.get("stroke") == SCAN_COLOUR]
    check(len(lines) == 1, f"{label}: one line of the scan, found {len(lines)}")
    vertices = [tuple(map(float, p.split(","))) for p in lines[0].get("points").split()] if lines else []
    on_axis = sorted(d for d in rows if d not in off)
    check(len(vertices) == len(on_axis), f"{label}: {len(vertices)} vertices for {len(on_axis)} values on the axis")
    for (x, y), degree in zip(vertices, on_axis):
        check(abs(y - pixel_of(rows[degree])) < 0.05, f"{label}: vertex at y {y} is not degree {degree}'s value")
        check(top + 0.6 < y < bottom - 0.6, f"{label}: vertex at y {y} on the frame")
    if len(vertices) >= 2:
        check(all(a[0] < b[0] for a, b in zip(vertices, vertices[1:])), f"{label}: vertices in order of degree")

    for degree, value in off.items():
        marks = [e for e in svg.iter() if tag(e) == "path" and any(
            tag(t) == "title" and t.text.startswith(f"degree {degree}: ") for t in e)]
        check(len(marks) == 1, f"{label}: one arrowhead for degree {degree}")
        if not marks:
            continue
        tip_x, tip_y = numbers(marks[0].get("d"))[:2]
        edge = top if value > axis_high else bottom
        check(abs(tip_y - edge) <= 1.01, f"{label}: degree {degree}'s arrowhead tip {tip_y} is not on the edge {edge}")
        # No bar: no blue vertical stroke at the degree's x.
        bars = [e for e in svg.iter() if tag(e) == "line" and e.get("stroke") == SCAN_COLOUR
                and abs(float(e.get("x1")) - tip_x) < 0.05 and e.get("x1") == e.get("x2")]
        check(not bars, f"{label}: degree {degree} off the axis has an error bar")

    notes = " ".join(t.text or "" for t in svg.iter() if tag(t) == "text" and t.get("font-weight") == "bold")
    for degree in off:
        check(f"degree {degree} (" in notes, f"{label}: the note names degree {degree}: {notes!r}")


def main():
    program, deck, scratch = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(scratch, exist_ok=True)
    with open(deck, "rb") as source:
        subprocess.run([program, "--json", "co.jsonl", "--html", "co.html"], stdin=source, cwd=scratch,
                       capture_output=True, check=True, timeout=60)
    case = json.loads(open(os.path.join(scratch, "co.jsonl"), encoding="utf-8").readline())
    page = open(os.path.join(scratch, "co.html"), encoding="utf-8").read()
    check(case["norder"] == 7, "co.deck is fitted at Norder 7")
    for name, key, expected_off in PANELS:
        rows = {row["norder"]: row[key] for row in case["degree_scan"] if row.get(key) is not None}
        check_panel(panel_svg(page, name), name, rows, expected_off)
    print(f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
