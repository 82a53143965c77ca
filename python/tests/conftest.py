"""What the module's tests share: the command-line programs of the same build and scan files to read."""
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
