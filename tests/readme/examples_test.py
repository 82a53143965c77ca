#!/usr/bin/env python3
"""The README's examples, run as written, against what the README shows.

usage: examples_test.py README SOURCE_DIR SCRATCH_DIR NAME=PROGRAM...

A README example is a fenced code block whose info string holds the word
`example` (```sh example); its text is a shell script. The next fenced block,
when its info string holds the word `output` (```text output), is what the
script must print on standard output, whole. Other fenced and indented
blocks are left alone: an example that cannot run as written (a scan file
the reader has and the test has not) is simply not marked.

Each example runs under bash -e -o pipefail in a fresh folder laid out like
the top of a built source tree: a copy of examples/, and build/NAME for each
NAME=PROGRAM given (brevon, brevon-deck). The same programs, and python3
(this interpreter), come first on PATH. It must end with status 0 within a
minute, and its standard output must be the output block's text, to the
byte but for the final line end; a difference is shown as a diff with
carriage returns as \\r.
"""
import difflib
import os
import re
import shutil
import subprocess
import sys

FENCE = re.compile(r"^( {0,3})(`{3,}|~{3,})(.*)$")


def fenced_blocks(markdown):
    """(line of the opening fence, info words, text) of every fenced code
    block, in order.

    A fence is three or more backticks or tildes, indented by at most three
    spaces; the block closes at a fence of the same character at least as
    long with nothing after it, and its lines lose the opening fence's
    indentation."""
    blocks, lines, i = [], markdown.split("\n"), 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening or (opening.group(2)[0] == "`" and "`" in opening.group(3)):
            i += 1
            continue
        indent, fence, info = len(opening.group(1)), opening.group(2), opening.group(3).split()
        fence_line, body, i = i + 1, [], i + 1
        while i < len(lines):
            closing = FENCE.match(lines[i])
            if (closing and closing.group(2)[0] == fence[0] and len(closing.group(2)) >= len(fence)
                    and not closing.group(3).strip()):
                break
            line = lines[i]
            body.append(line[min(indent, len(line) - len(line.lstrip(" "))):])
            i += 1
        blocks.append((fence_line, info, "\n".join(body) + "\n" if body else ""))
        i += 1
    return blocks


def examples(markdown):
    """(line of the opening fence, script, expected output or None) of each
    marked example; ValueError for an output block that follows no example."""
    found, blocks = [], fenced_blocks(markdown)
    for k, (line, info, text) in enumerate(blocks):
        if "output" in info and not (k > 0 and "example" in blocks[k - 1][1]):
            raise ValueError(f"README line {line}: an output block that does not follow an example block")
        if "example" in info:
            following = blocks[k + 1] if k + 1 < len(blocks) else None
            expected = following[2] if following and "output" in following[1] else None
            found.append((line, text, expected))
    return found


def shown(text):
    return text.replace("\r", "\\r")


def run_example(script, source_dir, folder, programs):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(source_dir, "examples"), os.path.join(folder, "examples"))
    build, on_path = os.path.join(folder, "build"), os.path.join(folder, ".bin")
    os.makedirs(build)
    os.makedirs(on_path)
    for name, program in programs.items():
        os.symlink(program, os.path.join(build, name))
        os.symlink(program, os.path.join(on_path, name))
    os.symlink(sys.executable, os.path.join(on_path, "python3"))
    environment = dict(os.environ, PATH=on_path + os.pathsep + os.environ.get("PATH", ""))
    return subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script], cwd=folder, env=environment,
                          capture_output=True, timeout=60)


def main():
    readme, source_dir, scratch = (os.path.abspath(a) for a in sys.argv[1:4])
    programs = dict(argument.split("=", 1) for argument in sys.argv[4:])
    programs = {name: os.path.abspath(path) for name, path in programs.items()}
    with open(readme, encoding="utf-8") as f:
        markdown = f.read()
    try:
        marked = examples(markdown)
    except ValueError as error:
        print(f"FAIL {error}")
        return 1
    if not marked:
        print(f"FAIL no fenced block marked `example` in {readme}")
        return 1
    failures = 0
    for line, script, expected in marked:
        result = run_example(script, source_dir, os.path.join(scratch, f"line-{line}"), programs)
        output = result.stdout.decode("utf-8", errors="replace")
        if result.returncode != 0:
            failures += 1
            print(f"FAIL README line {line}: the example ends with status {result.returncode}\n"
                  f"{shown(result.stderr.decode('utf-8', errors='replace'))}")
        elif expected is not None and output.rstrip("\n") != expected.rstrip("\n"):
            failures += 1
            diff = difflib.unified_diff(shown(expected.rstrip("\n")).split("\n"), shown(output.rstrip("\n")).split("\n"),
                                        "the README shows", "the example prints", lineterm="")
            print(f"FAIL README line {line}: the example prints something else\n" + "\n".join(diff))
        else:
            print(f"ok README line {line}" + ("" if expected is not None else " (runs; it shows no output)"))
    print(f"{len(marked)} examples, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
