#!/usr/bin/env python3
"""The map of tests/README.md is complete: every source of the program has
its row, and every row names files that exist.

usage: map_check.py SOURCE_DIR

The sources are every .cpp of the program's rooms but the tests, fuzz
targets and benchmarks, and every header without a .cpp of its own. A row
is "| `path` | unit test files | suites |"; each backquoted path with a
slash and a file suffix in it must exist.
"""
import os
import re
import sys

ROOMS = ["app", "driver", "fit", "spectro", "textio", "analysis", "outputs", "deckmaker", "scan", "python"]
NOT_SOURCES = re.compile(r"(_test|_fuzz|_bench)\.cpp$")


def sources(top):
    found = set()
    for room in ROOMS:
        for folder, folders, files in os.walk(os.path.join(top, room)):
            folders[:] = [f for f in folders if f not in ("tests", "brevon", "__pycache__")]
            for name in files:
                path = os.path.relpath(os.path.join(folder, name), top)
                if name.endswith(".cpp") and not NOT_SOURCES.search(name):
                    found.add(path)
                elif name.endswith(".h") and not os.path.exists(os.path.join(folder, name[:-2] + ".cpp")):
                    found.add(path)
    return found


def main():
    top = os.path.abspath(sys.argv[1])
    rows = {}
    with open(os.path.join(top, "tests", "README.md"), encoding="utf-8") as f:
        for line in f:
            row = re.match(r"^\| `([^`]+)` \|(.*)\|\s*$", line)
            if row and row.group(1) in rows:
                print(f"FAIL {row.group(1)}: two rows")
            if row and "/" in row.group(1) and re.search(r"\.(cpp|h)$", row.group(1)):
                rows[row.group(1)] = row.group(2)
    problems = []
    wanted = sources(top)
    problems += [f"{path}: a source with no row in tests/README.md" for path in sorted(wanted - rows.keys())]
    problems += [f"{path}: a row for a source that is gone" for path in sorted(rows.keys() - wanted)]
    for path, cells in rows.items():
        for named in re.findall(r"`([^`*]+\.(?:cpp|py|h))`", cells):
            if not os.path.exists(os.path.join(top, named)):
                problems.append(f"{path}: its row names {named}, which does not exist")
    for problem in problems:
        print(f"FAIL {problem}")
    print(f"{len(wanted)} sources, {len(rows)} rows; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
