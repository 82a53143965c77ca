"""What the module's tests share: the command-line programs of the same build and scan files to read."""
import json
import math
import os
import subprocess

import pytest

SOURCE = os.environ.get("BREVON_SOURCE", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
EXAMPLES = os.path.join(SOURCE, "examples")
SHARED_DATA = os.path.join(os.path.dirname(SOURCE), "shared", "data")


def program(name):
    path = os.environ.get(name.upper().replace("-", "_"))
    if not path:
        path = os.path.join(SOURCE, "build", name)
    return path


def run_command(arguments, stdin=b"", cwd=None):
    return subprocess.run(arguments, input=stdin, capture_output=True, cwd=cwd, timeout=60)


@pytest.fixture
def brevon_deck():
    return lambda *arguments, stdin=b"": run_command([program("brevon-deck"), *arguments], stdin=stdin)


def morse_lines(count=41, low=0.8, high=1.8, header="Distance (Angstrom)  Energy (cm-1)"):
    """A Morse curve of CO's size as a scan file writes it: angstrom, cm-1 above the minimum."""
    de, a, re = 90000.0, 2.3, 1.128
    lines = ["# a scan as a program writes it", header] if header else []
    for i in range(count):
        r = low + (high - low) * i / (count - 1)
        lines.append(f"{r:.4f}  {de * (1 - math.exp(-a * (r - re))) ** 2:.6f}")
    return lines


@pytest.fixture
def morse_scan(tmp_path):
    path = tmp_path / "morse.txt"
    path.write_text("\n".join(morse_lines()) + "\n")
    return path


class CommandRun:
    """What `brevon --json --html` gives for a deck in an empty working directory."""

    def __init__(self, deck, workdir, arguments=()):
        os.makedirs(workdir, exist_ok=True)
        json_path, page_path = os.path.join(workdir, "run.json"), os.path.join(workdir, "page.html")
        done = run_command([program("brevon"), "--json", json_path, "--html", page_path, *arguments], stdin=deck,
                           cwd=workdir)
        self.report, self.standard_error, self.exit_status = done.stdout, done.stderr, done.returncode
        numerov = os.path.join(workdir, "numerov.inp")
        self.numerov = open(numerov, "rb").read() if os.path.exists(numerov) else b""
        with open(json_path, "rb") as lines:
            self.json_bytes = lines.read()
        self.json_lines = [json.loads(line) for line in self.json_bytes.splitlines()]
        with open(page_path, encoding="utf-8") as page:
            self.page = page.read()


@pytest.fixture
def command(tmp_path):
    """command(deck, *arguments) runs the command on the deck's bytes, each time in a new directory."""
    count = iter(range(1_000_000))
    return lambda deck, *arguments: CommandRun(deck if isinstance(deck, bytes) else deck.encode(),
                                               str(tmp_path / f"command-{next(count)}"), arguments)


def same_run(result, command_run):
    """The module's RunResult and the command's bytes, JSON lines and page, compared whole."""
    assert result.report == command_run.report
    assert result.standard_error == command_run.standard_error
    assert result.exit_status == command_run.exit_status
    assert result.numerov == command_run.numerov
    assert result.json_lines() == command_run.json_lines
    assert result.page() == command_run.page
    return True
