#!/usr/bin/env python3
"""The --html page of real runs, in a real browser.

usage: page_test.py BREVON EXAMPLES_DIR SCRATCH_DIR

Runs the program on each example deck, on the three joined into one deck of
three cases, and on that deck cut short inside its second case (a run that
ends with an error report), each time without and with --html FILE:

- standard output, standard error, numerov.inp and the exit status are the
  same byte for byte;
- the page is whole and clean markup (check_markup.py);
- Chromium headless opens it: the screenshot is not blank, and the DOM as the
  browser built it has one section per finished case, three charts in each
  (four SVG panels), the constants table holding the figures the report
  printed, the degree scan's table a standard error under each value of
  omega_e, and, after the error, a last section naming the case and the
  report that ended the run.
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import check_markup  # noqa: E402

EXAMPLES = ["h2", "co", "hf"]
CONSTANT_LABELS = ["Bond length (Angstroms)", "Rotational constant (MHz)", "Vibration-rotation constant (cm-1)",
                   "Centrifugal distortion constant (kHz)", "Harmonic frequency (cm-1)",
                   "Anharmonicity constant (cm-1)"]


def run(program, deck, workdir, extra):
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    result = subprocess.run([program] + extra, input=deck, capture_output=True, cwd=workdir, timeout=60)
    numerov = os.path.join(workdir, "numerov.inp")
    after = open(numerov, "rb").read() if os.path.exists(numerov) else None
    return result.stdout, result.stderr, result.returncode, after


def printed_constants(report):
    """The six printed constants of each case, in report order, as text."""
    cases, current = [], None
    for line in report.decode("latin-1").split("\r\n"):
        for index, label in enumerate(CONSTANT_LABELS):
            match = re.match(r"\s*" + re.escape(label) + r"\.+ (.{9})$", line)
            if match:
                if index == 0:
                    current = []
                    cases.append(current)
                current.append(match.group(1).strip())
    return cases


class PageReader(html.parser.HTMLParser):
    """Per case section: its figures, its SVG panels and its printed cells;
    the text of the run's last section."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.sections, self.run_end, self.stack = [], None, []
        self.in_printed, self.in_run_end, self.in_scan = False, 0, False

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        classes = (attributes.get("class") or "").split()
        if tag == "section" and "case" in classes:
            self.sections.append({"id": attributes.get("id"), "figures": 0, "svgs": 0, "printed": [], "scan": []})
        if tag == "section" and "run-end" in classes:
            self.run_end = {"classes": classes, "text": ""}
            self.in_run_end = 1
        elif self.in_run_end and tag not in check_markup.VOID:
            self.in_run_end += 1
        if self.sections and self.run_end is None:
            if tag == "figure":
                self.sections[-1]["figures"] += 1
            if tag == "svg":
                self.sections[-1]["svgs"] += 1
            if tag == "td" and "printed" in classes:
                self.in_printed = True
                self.sections[-1]["printed"].append("")
            if tag == "table":
                self.in_scan = "degree-scan" in classes
            if self.in_scan and tag == "tr":
                self.sections[-1]["scan"].append([])
            if self.in_scan and tag == "td":
                self.sections[-1]["scan"][-1].append("")

    def handle_endtag(self, tag):
        if tag == "td":
            self.in_printed = False
        if tag == "table":
            self.in_scan = False
        if self.in_run_end and tag not in check_markup.VOID:
            self.in_run_end -= 1

    def handle_data(self, data):
        if self.in_printed:
            self.sections[-1]["printed"][-1] += data
        if self.in_scan and self.sections[-1]["scan"] and self.sections[-1]["scan"][-1]:
            self.sections[-1]["scan"][-1][-1] += data
        if self.in_run_end:
            self.run_end["text"] += data


def check_page(chromium, name, page, report, stderr, status, scratch):
    errors = [f"{name}: {error}" for error in check_markup.check_file(page)]
    share = browser.non_white_fraction(browser.screenshot(chromium, page, os.path.join(scratch, name + ".png")))
    if share < 0.02:
        errors.append(f"{name}: the screenshot is blank ({share:.2%} non-white)")
    reader = PageReader()
    reader.feed(browser.dump_dom(chromium, page))
    cases = printed_constants(report)
    if len(reader.sections) != len(cases):
        errors.append(f"{name}: {len(reader.sections)} case sections for {len(cases)} finished cases")
    for number, (section, printed) in enumerate(zip(reader.sections, cases), 1):
        if section["id"] != f"case-{number}":
            errors.append(f"{name}: section {number} has the id {section['id']}")
        if section["figures"] != 3 or section["svgs"] != 4:
            errors.append(f"{name}: case {number} has {section['figures']} figures and {section['svgs']} charts")
        if section["printed"] != printed:
            errors.append(f"{name}: case {number}'s constants table shows {section['printed']}, "
                          f"the report printed {printed}")
        # Norder, sigma, r_e, omega_e, ...: every omega_e with its standard error.
        omega = [row[3] for row in section["scan"] if len(row) > 3]
        if not omega or not all(re.fullmatch(r"-?[0-9.]+ \u00B1 [0-9.e+-]+", cell.strip()) for cell in omega):
            errors.append(f"{name}: case {number}'s degree scan shows omega_e as {omega}")
    if reader.run_end is None:
        return errors + [f"{name}: no last section"]
    text = " ".join(reader.run_end["text"].split())
    if status == 1:
        number = re.search(rb"run-time error ([FM]\d{4})", stderr).group(1).decode()
        wanted = f"The run ended with an error in case {len(cases) + 1}"
        if "error" not in reader.run_end["classes"] or wanted not in text or number not in text:
            errors.append(f"{name}: the last section does not say that {number} ended case {len(cases) + 1}: {text}")
    elif "The run ended normally" not in text:
        errors.append(f"{name}: the last section does not say the run ended normally: {text}")
    return errors


def decks(examples_dir):
    texts = {name: open(os.path.join(examples_dir, name + ".deck"), "rb").read() for name in EXAMPLES}
    joined = b"3\n" + b"".join(text.split(b"\n", 1)[1] for text in texts.values())
    lines = joined.split(b"\n")
    # Cut inside the second case's points: its report never completes.
    second_title = next(i for i, line in enumerate(lines) if line.startswith(b"CO "))
    cut = b"\n".join(lines[:second_title + 10]) + b"\n"
    return list(texts.items()) + [("joined", joined), ("cut-short", cut)]


def main():
    program, examples_dir, scratch = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    os.makedirs(scratch, exist_ok=True)
    chromium = browser.find_chromium()
    if chromium is None:
        print("page_test: no chromium on this machine (tools/install-prerequisites.sh installs it)")
        return 1
    errors = []
    for name, deck in decks(examples_dir):
        plain = run(program, deck, os.path.join(scratch, name + "-plain"), [])
        page = os.path.join(scratch, name + ".html")
        with_page = run(program, deck, os.path.join(scratch, name + "-html"), ["--html", page])
        if with_page != plain:
            errors.append(f"{name}: the legacy outputs differ with --html")
        errors += check_page(chromium, name, page, plain[0], plain[1], plain[2], scratch)
    for error in errors:
        print(error)
    print(f"page_test: {len(decks(examples_dir))} runs, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
