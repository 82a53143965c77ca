#!/usr/bin/env python3
"""Every write and every open of a run made to fail, one at a time.

usage: fault_loop.py SEAM_PROGRAM PROGRAM SCRATCH_DIR

SEAM_PROGRAM is the program linked with fault_seam.cpp. Over a deck of two
cases, with --json and --html, the loop makes the Nth write fail (no space
left on the device) for N = 1, 2, ... until a run goes through untouched,
then every write from the Nth on (a disk full from then on), the Nth open
(access denied) and the Nth close (an input/output error) the same way. Each
faulted run must

- report the failure on standard error with its error number (F6421/F6422
  for the report and numerov.inp, "lost output: FILE: reason" for the extra
  outputs, the refusal of a --json or --html file that cannot be created);
- exit with status 1 (2 for that refusal, which comes before the deck is read);
- keep everything written before the failure: each file open for writing at
  that moment (the report, numerov.inp, the JSON lines, the page) still starts
  with what it held then, and that is what a run without the fault had written
  by then (numerov.inp: the content one of the cases left);
- when the fault is in an extra output, leave the report, numerov.inp and
  standard error as a run without it does, but for the one line of the loss;
- when the fault is in the report or numerov.inp, close the JSON lines and
  the page with a run line and a last section that say the run ended in error.

Every write from the Nth on failing, the run must report the first failure
with its number and every extra output it lost, exit with status 1, and leave
each file a beginning of what a run without the fault writes (numerov.inp: of
a content one of the cases left), so that no file ends as a complete one does
(a run line, a closed page) unless it is the whole of it.

The untouched run, and the seam program without a fault, must give the same
bytes as PROGRAM.
"""
import json
import os
import re
import shutil
import subprocess
import sys

PARABOLA = "Test parabola\n5 2 0 0\n1.5\n1.3 0.04\n1.4 0.01\n1.5 0.0\n1.6 0.01\n1.7 0.04\n1 1\n"
CO_DECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "co.deck")
OUTPUTS = ["report", "numerov.inp", "out.json", "out.html"]
EXTRA = {"out.json", "out.html"}
LIMIT = 5000  # a run of this deck makes a few hundred writes

FAILURES = []


def fail(what, message):
    FAILURES.append(f"{what}: {message}")
    print(f"FAIL {what}: {message}")


def read(path):
    return open(path, "rb").read() if os.path.exists(path) else None


def run(program, scratch, deck, environment=None):
    """The outcome of one run: status, stderr, every output file, the seam's record."""
    shutil.rmtree(scratch, ignore_errors=True)
    work, log = os.path.join(scratch, "work"), os.path.join(scratch, "log")
    os.makedirs(work)
    os.makedirs(log)
    env = dict(os.environ, BREVON_FAULT_LOG=log, **(environment or {}))
    with open(os.path.join(work, "report"), "wb") as report:
        result = subprocess.run([program, "--json", "out.json", "--html", "out.html"], input=deck, stdout=report,
                                stderr=subprocess.PIPE, cwd=work, env=env, timeout=60)
    files = {name: read(os.path.join(work, name)) for name in OUTPUTS}
    fault = read(os.path.join(log, "fault"))
    kept = {name: read(os.path.join(log, name)) for name in OUTPUTS}
    return result.returncode, result.stderr, files, fault.decode().split() if fault else None, kept


def check_reported(what, target, status, stderr):
    text = stderr.decode("utf-8", "replace")
    if target in EXTRA and what.startswith("open"):
        expected, reported = 2, re.search(rf"brevon: --(json|html): cannot create {re.escape(target)}: ", text)
    elif target in EXTRA:
        expected, reported = 1, re.search(rf"brevon: lost output: {re.escape(target)}: ", text)
    else:
        unit = "CON" if target == "report" else "numerov.inp"
        expected = 1
        reported = re.search(rf"run-time error F64\d\d: (WRITE|OPEN|CLOSE)\({re.escape(unit)}\)", text)
    if not reported:
        fail(what, f"the failure is not reported: {text[-300:]!r}")
    if status != expected:
        fail(what, f"exit status {status}, expected {expected}")
    return bool(reported) and status == expected


def check_kept(what, files, kept, clean, numerov_states):
    """What each file held when the fault struck is still there, and is what
    a run without the fault had written by then."""
    intact = True
    for name in OUTPUTS:
        before = kept[name]
        if before is None:
            continue
        after = files[name] or b""
        if name == "numerov.inp":
            good = before in numerov_states and (after == before or after in numerov_states)
        else:
            good = after.startswith(before) and clean[name].startswith(before)
        if not good:
            fail(what, f"{name}: {len(before)} bytes before the fault, {len(after)} after, not kept as written")
            intact = False
    return intact


def check_closed(what, files, stderr, clean):
    text = (files["out.json"] or b"").decode("utf-8", "replace")
    lines = text.split("\n")
    try:
        run_line = json.loads(lines[-2])["run"] if text.endswith("\n") and len(lines) >= 2 else None
    except (ValueError, KeyError):
        run_line = None
    if not run_line or run_line["status"] != "error" or run_line["exit_status"] != 1:
        fail(what, f"the JSON lines do not end with a run line of the error: {lines[-2:]!r}")
    if not (files["out.html"] or b"").endswith(b"</html>\n"):
        fail(what, "the page is not closed")


def check_run_line_status(what, files, status):
    """The JSON lines, when they end with a run line, give the exit status the
    program gave: a page lost at its end is not a run line of success."""
    text = (files["out.json"] or b"").decode("utf-8", "replace")
    lines = text.split("\n")
    try:
        run_line = json.loads(lines[-2]).get("run") if text.endswith("\n") and len(lines) >= 2 else None
    except ValueError:
        run_line = None
    if run_line is not None and run_line.get("exit_status") != status:
        fail(what, f"the JSON's run line says exit status {run_line.get('exit_status')}, the program {status}")


# The seam's variable and the reason the system gives, for each kind of fault.
KINDS = {"write": ("BREVON_FAULT_WRITE", "No space left on device"),
         "write-from": ("BREVON_FAULT_WRITE_FROM", "No space left on device"),
         "open": ("BREVON_FAULT_OPEN", "Permission denied"),
         "close": ("BREVON_FAULT_CLOSE", "Input/output error")}


def check_full_disk(what, status, stderr, files, clean, numerov_states):
    """Every write from the fault on failed: each loss reported, status 1, and
    each file a beginning of the clean run's, complete only when whole."""
    text = stderr.decode("utf-8", "replace")
    good = status == 1
    if status != 1:
        fail(what, f"exit status {status}, expected 1")
    for name in OUTPUTS:
        after, whole = files[name] or b"", clean["files"][name]
        if name == "numerov.inp":
            prefix = any(state.startswith(after) for state in numerov_states)
        else:
            prefix = whole.startswith(after)
        if not prefix:
            fail(what, f"{name}: {len(after)} bytes that are not the beginning of the clean run's")
            good = False
        if after == whole or (name == "numerov.inp" and after in numerov_states):
            continue
        if name in EXTRA and not re.search(rf"brevon: lost output: (.*; )?{re.escape(name)}: No space left", text):
            fail(what, f"{name} is cut short without a word: {text[-300:]!r}")
            good = False
        if name not in EXTRA and not re.search(r"run-time error F64\d\d: WRITE", text):
            fail(what, f"{name} is cut short without an error report: {text[-300:]!r}")
            good = False
    return good


def walk(kind, seam, scratch, deck, clean, numerov_states):
    injected = reported = kept = 0
    variable, reason = KINDS[kind]
    for number in range(1, LIMIT):
        what = f"{kind} {number}"
        status, stderr, files, fault, before = run(seam, scratch, deck, {variable: str(number)})
        if fault is None:
            if (status, stderr, files) != (clean["status"], clean["stderr"], clean["files"]):
                fail(what, "no fault left to inject, yet the run differs from one without the seam")
            return injected, reported, kept
        injected += 1
        target = os.path.basename(fault[2])
        if target not in OUTPUTS:
            fail(what, f"the fault struck {fault[2]}, which is none of the run's outputs")
            continue
        if kind == "write-from":
            full_disk = check_full_disk(what, status, stderr, files, clean, numerov_states)
            reported += full_disk
            kept += full_disk
            continue
        reported += check_reported(what, target, status, stderr)
        kept += check_kept(what, files, before, clean["files"], numerov_states)
        if status == 2:
            continue
        if target in EXTRA:
            for name in ("report", "numerov.inp"):
                if files[name] != clean["files"][name]:
                    fail(what, f"{name} differs from the run without the fault")
            if target != "out.json":
                check_run_line_status(what, files, status)
            lost_line = f"brevon: lost output: {target}: {reason}\n".encode()
            if stderr != clean["stderr"] + lost_line:
                fail(what, f"standard error {stderr[-200:]!r}, expected the clean one and {lost_line!r}")
        else:
            check_closed(what, files, stderr, clean)
    fail(kind, f"still faulting after {LIMIT} {kind}s")
    return injected, reported, kept


def main():
    seam, program, scratch = (os.path.abspath(a) for a in sys.argv[1:4])
    co_case = open(CO_DECK, encoding="ascii").read().split("\n", 1)[1]
    deck = ("2\n" + PARABOLA + co_case).encode()

    status, stderr, files, _, _ = run(program, os.path.join(scratch, "clean"), deck)
    clean = {"status": status, "stderr": stderr, "files": files}
    if status != 0 or any(files[name] is None for name in OUTPUTS):
        fail("clean run", f"exit status {status}, files {[n for n in OUTPUTS if files[n] is None]} missing")
        return 1
    seam_status, seam_stderr, seam_files, fault, _ = run(seam, os.path.join(scratch, "seam"), deck)
    if fault or (seam_status, seam_stderr, seam_files) != (status, stderr, files):
        fail("seam without a fault", "the run differs from the program's")
    first_case = run(program, os.path.join(scratch, "first"), ("1\n" + PARABOLA).encode())[2]["numerov.inp"]
    numerov_states = [b"", first_case, files["numerov.inp"]]

    totals = {}
    for kind in KINDS:
        totals[kind] = walk(kind, seam, os.path.join(scratch, kind), deck, clean, numerov_states)
    injected = sum(t[0] for t in totals.values())
    reported = sum(t[1] for t in totals.values())
    kept = sum(t[2] for t in totals.values())
    print(f"{injected} faults injected ({totals['write'][0]} writes, {totals['write-from'][0]} full disks from a "
          f"write on, {totals['open'][0]} opens, {totals['close'][0]} closes): "
          f"{reported} reported with their number and exit status, {kept} with everything written before "
          f"them kept; {len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
