#!/usr/bin/env python3
"""Checks a --html page against the run that wrote it, and the --json file
of the same run.

Used by run_deck.py --html and oracle/differential.py --html, which run the
program with both --json and --html. What the page must be, whatever the
deck: clean markup (html/check_markup.py: UTF-8, balanced tags, nothing
fetched, every chart well-formed XML with no labels over each other); one
section per finished case, in order, with the case's title and, where the
report printed constants, the report's printed figures in its constants
table, and the JSON line's warnings, in order, in its warning box, and
the levels of the curve through the points as the JSON line has them; and a
last section that says how the run ended, naming the report
that ended it.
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


def check_interpolated(section: str, line: dict, k: int, problems: list[str]):
    """The levels of the curve through the points: the section's table and
    charts when the JSON line has a trusted one (none otherwise), a row a
    level with its energy, both errors and its trust, and the band's stick
    chart exactly when the line has the band's branches."""
    found = line.get("interpolated")
    levels = found["levels"] if found else []
    table = re.search(r'<table class="levels interpolated">.*?</table>', section, re.S)
    if not any(level["trusted"] for level in levels):
        if table:
            problems.append(f"case {k}: a table of the curve through the points without a trusted level")
        return
    if not table:
        problems.append(f"case {k}: no table of the levels of the curve through the points")
        return
    rows = re.findall(r"<tr[^>]*>(.*?)</tr>", table.group(0), re.S)[1:]
    if len(rows) != len(levels):
        problems.append(f"case {k}: {len(rows)} rows for {len(levels)} levels of the curve through the points")
        return
    for level, row in zip(levels, rows):
        cells = [visible(c) for c in re.findall(r"<td[^>]*>(.*?)</td>", row, re.S)]
        if cells[0] != str(level["v"]) or cells[1] != f"{level['energy_cm']:.4f}" or cells[-1] != (
                "yes" if level["trusted"] else "no"):
            problems.append(f"case {k}: the row of v = {level['v']} shows {cells}")
    if "the whole scan, the curve through its points and its levels" not in section:
        problems.append(f"case {k}: no chart of the whole scan")
    band = found["band"]
    has_band = band is not None and band["r_branch_cm"] is not None
    if has_band != ("the lines of the fundamental band" in section):
        problems.append(f"case {k}: the band's chart {'missing' if has_band else 'without a band'}")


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
