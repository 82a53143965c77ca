#!/usr/bin/env python3
"""Checks a --html page against the run that wrote it, and the --json file
of the same run.

Used by run_deck.py --html and oracle/differential.py --html, which run the
program with both --json and --html. What the page must be, whatever the
deck: clean markup (html/check_markup.py: UTF-8, balanced tags, nothing
fetched, every chart well-formed XML with no labels over each other); one
section per finished case, in order, with the case's title and, where the
report printed constants, the report's printed figures in its constants
table, and the JSON line's warnings, in order, in its warning box; every
other cell of every table as the JSON line has it, to the digits it shows
(the constants' full values and standard errors, the recommended values,
Dunham's table, the degree scan, both levels tables with every column and
their summary lines, the band's sticks); and a last section that says how
the run ended, naming the report that ended it.
"""
import html
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "html"))
import check_markup  # noqa: E402
import json_check  # noqa: E402


def sections(text: str) -> list[str]:
    return re.findall(r'<section class="case".*?</section>', text, re.S)


def visible(markup: str) -> str:
    """The text of some markup, entities decoded, white space folded."""
    return " ".join(html.unescape(re.sub(r"<[^>]+>", " ", markup)).split())


def shown(title: str) -> str:
    """A title as the page shows it: control characters as their pictures
    (U+2400 + c, DEL as U+2421), the two non-characters as U+FFFD."""
    def one(c):
        if ord(c) < 0x20:
            return chr(0x2400 + ord(c))
        return "\u2421" if c == "\x7f" else "\ufffd" if c in "\ufffe\uffff" else c
    return "".join(one(c) for c in title)


# The constants table's rows and the JSON key of each, in order.
TABLE_CONSTANTS = ["re_angstrom", "be_mhz", "alpha_e_cm", "de_khz", "omega_e_cm", "omega_e_x_e_cm", "be_cm"]


def check_recommended(section: str, line: dict, k: int, problems: list[str]):
    """The constants table's Recommended and Norder cells show the case
    line's recommended values: the value to the last digit shown, the
    uncertainty to its two significant digits, the degrees as listed."""
    table = re.search(r'<table class="constants">.*?</table>', section, re.S)
    rows = re.findall(r"<tr>(.*?)</tr>", table.group(0), re.S)[1:] if table else []
    if len(rows) != len(TABLE_CONSTANTS):
        problems.append(f"case {k}: the constants table has {len(rows)} rows")
        return
    for key, row in zip(TABLE_CONSTANTS, rows):
        cells = [visible(c) for c in re.findall(r"<td[^>]*>(.*?)</td>", row, re.S)]
        entry = line["recommended"][key]
        shown_value, shown_degrees = cells[3], cells[4]
        if shown_degrees != ", ".join(str(d) for d in entry["degrees"]):
            problems.append(f"case {k}: {key} shows the degrees {shown_degrees!r}, the case line {entry}")
        if entry["value"] is None:
            if shown_value != "n/a":
                problems.append(f"case {k}: {key} shows {shown_value!r} for no recommended value")
            continue
        match = re.fullmatch(r"(\S+) \u00b1 (\S+)", shown_value)
        if not match:
            problems.append(f"case {k}: {key} shows {shown_value!r}")
            continue
        value, uncertainty = float(match.group(1)), float(match.group(2))
        # The last digit shown: of a fixed field, or of an exponent form's mantissa.
        mantissa, _, exponent = match.group(1).lower().partition("e")
        step = 10.0 ** (int(exponent or 0) - len(mantissa.partition(".")[2]))
        if abs(value - entry["value"]) > step or abs(uncertainty - entry["uncertainty"]) > 0.051 * entry["uncertainty"]:
            problems.append(f"case {k}: {key} shows {shown_value!r}, the case line {entry}")


BOHR_ANGSTROM = 0.529177249
# The report's hartree in cm-1 (a single-precision 219474.6), which the page's sigma column uses.
REPORT_HARTREE_CM = 219474.59375


def agrees(text: str, value) -> bool:
    """Whether a cell's number is the value rounded to the digits it shows: a
    null value shows as an empty cell or n/a (with or without its reason)."""
    text = text.replace("\u2212", "-").strip()
    if value is None:
        return text == "" or text == "n/a" or text.startswith("n/a (")
    match = re.fullmatch(r"(-?)(\d*)(?:\.(\d*))?(?:[eE]([-+]?\d+))?", text)
    if not match or not (match.group(2) or match.group(3)):
        return False
    whole, decimals, exponent = match.group(2), match.group(3), int(match.group(4) or 0)
    if decimals is None:  # an integer's trailing zeros are rounding, not digits
        step = 10.0 ** (len(whole) - len(whole.rstrip("0")) + exponent) if whole.strip("0") else 1.0
    else:
        step = 10.0 ** (exponent - len(decimals))
    return abs(float(text) - value) <= 0.5 * step * (1 + 1e-9) + 1e-15 * abs(value)


def table_rows(section: str, table_class: str):
    """The cells of each body row of the section's table of that class, or None without it."""
    table = re.search(r'<table class="' + table_class + r'">.*?</table>', section, re.S)
    if not table:
        return None
    body = table.group(0)[table.group(0).find("<tbody>"):]
    return [[visible(c) for c in re.findall(r"<t[dh][^>]*>(.*?)</t[dh]>", row, re.S)]
            for row in re.findall(r"<tr[^>]*>(.*?)</tr>", body, re.S)], table.end()


def check_constants(section: str, line: dict, k: int, problems: list[str]):
    """Each constant's full value and standard error as the case line has them."""
    found = table_rows(section, "constants")
    if not found or not line.get("constants"):
        return
    for key, cells in zip(TABLE_CONSTANTS, found[0]):
        entry = line["constants"][key]
        if not (agrees(cells[2], entry["value"]) and agrees(cells[3], entry["standard_error"])):
            problems.append(f"case {k}: {key} shows {cells[2:4]}, the case line {entry}")


def check_levels_table(section: str, levels: list, table_class: str, errors: list[str], k: int,
                       problems: list[str]):
    """A row a level: v, G, Delta G to the next level, Bv, Dv, the turning
    points in angstrom, the error columns named and the trust; then the
    summary line below the table. Returns where the table ends."""
    found = table_rows(section, table_class)
    if found is None:
        problems.append(f"case {k}: no table {table_class!r}")
        return None
    rows, end = found
    if len(rows) != len(levels):
        problems.append(f"case {k}: {len(rows)} rows of {table_class!r} for {len(levels)} levels")
        return end
    for v, (level, cells) in enumerate(zip(levels, rows)):
        step = levels[v + 1]["energy_cm"] - level["energy_cm"] if v + 1 < len(levels) else None
        inner, _, outer = cells[5].partition(" to ")
        wanted = [(cells[0], level["v"]), (cells[1], level["energy_cm"]), (cells[2], step),
                  (cells[3], level["bv_cm"]), (cells[4], level["dv_cm"]),
                  (inner, level["inner_turning_point_bohr"] * BOHR_ANGSTROM),
                  (outer, level["outer_turning_point_bohr"] * BOHR_ANGSTROM)]
        wanted += [(cell, level[key]) for cell, key in zip(cells[6:-1], errors)]
        # Trusted: "yes", or "no" and why not.
        trust_shown = cells[-1] == "yes" if level["trusted"] else cells[-1].startswith("no")
        if len(cells) != 7 + len(errors) or not all(agrees(cell, value) for cell, value in wanted) or \
                not trust_shown:
            problems.append(f"case {k}: {table_class!r} shows {cells} for {level}")
    return end


# The summary line's parts and the JSON key of each.
SUMMARY = [("Zero-point energy", "zero_point_energy_cm"), ("fundamental G(1) \u2212 G(0)", "fundamental_cm"),
           ("B0", "b0_cm"), ("well depth to the dissociation limit", "well_depth_cm"),
           ("De (dissociation energy)", "de_cm"), ("D0", "d0_cm")]


def check_summary(section: str, end: int, values: dict, k: int, problems: list[str]):
    """The line after a levels table: each value it names, to its digits, or not given for a null."""
    lead = re.match(r'\s*<p class="lead">(.*?)</p>', section[end:], re.S)
    parts = visible(lead.group(1)).rstrip(".").split("; ") if lead else []
    named = 0
    for label, key in SUMMARY:
        part = next((p for p in parts if p.startswith(label + " ")), None)
        if part is None:
            continue
        named += 1
        rest = part[len(label) + 1:]
        if values.get(key) is None:
            ok = rest.startswith("not given")
        else:
            ok = rest.endswith(" cm\u207b\u00b9") and agrees(rest[:-len(" cm\u207b\u00b9")], values[key])
        if not ok:
            problems.append(f"case {k}: the summary shows {part!r}, the case line {key} = {values.get(key)}")
    if named != len(parts):
        problems.append(f"case {k}: a summary {parts} with parts of no known name")


def check_band(section: str, band: dict, k: int, problems: list[str]):
    """The band's sticks: R lines then P lines, each at its wavenumber on
    one linear axis and as tall as its strength on another; the axis spans
    the lines above a thousandth of the strongest, and 5 % beyond."""
    chart = re.search(r'<svg[^>]*aria-label="[^"]*the lines of the fundamental band".*?</svg>', section, re.S)
    sticks = re.findall(r'<polyline points="([-\d.]+),([-\d.]+) ([-\d.]+),([-\d.]+)"', chart.group(0)) if chart else []
    lines = list(zip(band["r_branch_cm"], band["r_branch_strengths"])) + \
        list(zip(band["p_branch_cm"], band["p_branch_strengths"]))
    seen = [w for w, strength in lines if strength >= 1e-3]
    low, high = min(seen), max(seen)
    lines = [(w, strength) for w, strength in lines
             if low - 0.05 * (high - low) <= w <= high + 0.05 * (high - low)]
    if len(sticks) != len(lines):
        problems.append(f"case {k}: {len(sticks)} sticks for {len(lines)} lines of the band")
        return
    x = [float(s[0]) for s in sticks]
    height = [float(s[1]) - float(s[3]) for s in sticks]
    for values, drawn, what in (([w for w, _ in lines], x, "wavenumber"), ([s for _, s in lines], height, "strength")):
        # Least squares of drawn = a + b value (the strengths from 0); the
        # coordinates are given to 0.01.
        n = len(values)
        if what == "strength":
            b = sum(v * d for v, d in zip(values, drawn)) / sum(v * v for v in values)
            a = 0.0
        else:
            mv, md = sum(values) / n, sum(drawn) / n
            b = sum((v - mv) * (d - md) for v, d in zip(values, drawn)) / sum((v - mv) ** 2 for v in values)
            a = md - b * mv
        worst = max(abs(a + b * v - d) for v, d in zip(values, drawn))
        if worst > 0.02:
            problems.append(f"case {k}: the band's sticks miss their lines' {what} by {worst:.3f} px")


# The Dunham table's rows and the JSON key of each, in order.
DUNHAM = ["y00", "y10", "y20", "y30", "y01", "y11", "y21", "y02", "y12", "fundamental_cm",
          "second_order_fundamental_cm"]
DEGREE_SCAN = ["re_angstrom", "omega_e_cm", "omega_e_x_e_cm", "alpha_e_cm", "be_mhz"]


def check_dunham_and_scan(section: str, line: dict, k: int, problems: list[str]):
    found = table_rows(section, "dunham")
    if found and line.get("dunham"):
        for key, cells in zip(DUNHAM, found[0]):
            if not agrees(cells[1], line["dunham"][key]):
                problems.append(f"case {k}: Dunham's {key} shows {cells[1]!r}, the case line {line['dunham'][key]}")
    found = table_rows(section, "degree-scan")
    if found:
        rows = found[0]
        if len(rows) != len(line["degree_scan"]):
            problems.append(f"case {k}: {len(rows)} rows of the degree scan for {len(line['degree_scan'])}")
            return
        for entry, cells in zip(line["degree_scan"], rows):
            sigma = None if entry["sigma_hartree"] is None else entry["sigma_hartree"] * REPORT_HARTREE_CM
            shown_values = [cell.split(" \u00b1 ")[0] for cell in cells[2:]]
            if not (agrees(cells[0], entry["norder"]) and agrees(cells[1], sigma) and
                    all(agrees(cell, entry[key]) for cell, key in zip(shown_values, DEGREE_SCAN))):
                problems.append(f"case {k}: the degree scan shows {cells} for {entry}")


def check_polynomial_levels(section: str, line: dict, k: int, problems: list[str]):
    """The fitted polynomial's levels table, every column, and its summary line."""
    levels = line.get("levels") or []
    if not levels:
        return
    end = check_levels_table(section, levels, "levels", ["edge_error_cm"], k, problems)
    if end is not None:
        check_summary(section, end, line, k, problems)


def check_interpolated(section: str, line: dict, k: int, problems: list[str]):
    """The levels of the curve through the points: the section's table and
    charts when the JSON line has a trusted one (none otherwise), a row a
    level with every column (both errors among them), the summary line of
    its zero-point energy, fundamental, B0, depth, De and D0, and the
    band's stick chart exactly when the line has the band's branches, its
    sticks at the lines' wavenumbers and strengths."""
    found = line.get("interpolated")
    levels = found["levels"] if found else []
    table = re.search(r'<table class="levels interpolated">.*?</table>', section, re.S)
    if not any(level["trusted"] for level in levels):
        if table:
            problems.append(f"case {k}: a table of the curve through the points without a trusted level")
        return
    end = check_levels_table(section, levels, "levels interpolated",
                             ["edge_error_cm", "interpolation_error_cm", "extrapolation_error_cm"], k,
                             problems)
    if end is None:
        return
    check_summary(section, end, found, k, problems)
    if "the whole scan, the curve through its points and its levels" not in section:
        problems.append(f"case {k}: no chart of the whole scan")
    band = found["band"]
    # A homonuclear molecule (both atoms one isotope) has no infrared band to draw.
    isotopes = line.get("isotopes") or []
    homonuclear = len(isotopes) == 2 and isotopes[0]["number"] == isotopes[1]["number"] and \
        isotopes[0]["mass_u"] == isotopes[1]["mass_u"]
    has_band = band is not None and band["r_branch_cm"] is not None and not homonuclear
    if has_band != ("the lines of the fundamental band" in section):
        problems.append(f"case {k}: the band's chart {'missing' if has_band else 'without a band'}")
    if has_band:
        check_band(section, band, k, problems)


def check(page: bytes, cases: list[dict], stdout: bytes, stderr: bytes) -> list[str]:
    """`cases`: the case lines of the run's --json file."""
    problems = check_markup.check_bytes("page.html", page)
    if problems:
        return problems
    text = page.decode("utf-8")
    found = sections(text)
    if len(found) != len(cases):
        return [f"{len(found)} case sections for {len(cases)} finished cases"]
    reports = json_check.case_reports(stdout.decode("latin-1"))
    for k, (section, line) in enumerate(zip(found, cases), start=1):
        if f'id="case-{k}"' not in section[:60]:
            problems.append(f"section {k} is not case {k}")
        heading = visible(section[:section.find("</h2>")])
        if heading != " ".join(f"Case {k}: {shown(line['title'])}".split()):
            problems.append(f"case {k}: heading {heading!r}, title {line['title']!r}")
        printed = [visible(cell) for cell in re.findall(r'<td class="printed">(.*?)</td>', section)]
        block = reports[k - 1][reports[k - 1].find("Spectroscopic constants"):] if k <= len(reports) else ""
        wanted = []
        if line.get("npert") == 0:
            for label, _ in json_check.REPORT_CONSTANTS:
                match = re.search(re.escape(label) + r"\.* +(\S+)", block)
                wanted.append(match.group(1) if match else None)
        if printed != wanted:
            problems.append(f"case {k}: the constants table shows {printed}, the report printed {wanted}")
        box = re.search(r'<div class="warnings">.*?<ul>(.*?)</ul>', section, re.S)
        listed = [visible(item) for item in re.findall(r"<li>(.*?)</li>", box.group(1), re.S)] if box else []
        if listed != [" ".join(w.split()) for w in line["warnings"]]:
            problems.append(f"case {k}: the warning box lists {listed}, the JSON line {line['warnings']}")
        if line.get("npert") == 0 and line.get("recommended"):
            check_recommended(section, line, k, problems)
        if line.get("npert") == 0:
            check_constants(section, line, k, problems)
            check_dunham_and_scan(section, line, k, problems)
            check_polynomial_levels(section, line, k, problems)
            check_interpolated(section, line, k, problems)
    last = text[text.rfind("<section"):]
    if not last.startswith('<section class="run-end') or not text.endswith("</main>\n</body>\n</html>\n"):
        return problems + ["the page does not end with the run's last section and the closing tags"]
    status, error = json_check.expected_end(stdout.decode("latin-1"), stderr.decode("latin-1"))
    words = visible(last)
    if status == "normal" and "The run ended normally" not in words:
        problems.append(f"the last section says {words[:160]!r} after a normal end")
    if status == "error" and ("The run ended with an error" not in words or visible(html.escape(error)) not in words):
        problems.append(f"the last section says {words[:160]!r}, the run ended with {error!r}")
    return problems
