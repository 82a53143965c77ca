#!/usr/bin/env python3
"""Whole-program soak: mutated decks run through the program, every outcome checked.

usage: soak.py [--brevon PROGRAM] [--seconds S | --runs N] [--seed SEED] [--jobs J]
               [--keep DIR] [--replay INDEX] [DECK ...]

Deck i of a soak is made from the seed and i alone, so `--seed SEED --replay I`
makes and runs the same deck again. The source decks are the end-to-end decks
(tests/decks/*/*/deck) and the example decks (examples/*.deck) unless decks
are named. Every mutated deck runs in an empty scratch directory that either
has no numerov.inp or one with a stand-in content, with the sanitizer build of
the program by default. A run passes when:

- it exits with status 0 or 1, within the time limit, killed by no signal;
- standard error is nothing but warnings ("\\r\\nwarning: case K: ...\\r\\n") and,
  when the status is 1, exactly one report after them: the run-time error
  report (CR LF, "run-time error F6501: READ(CON)", CR LF, "- message", CR LF,
  number and context of one kind, the catalogue's message for arithmetic
  errors, and for reading errors a message that begins with the catalogue's
  text and names the deck line) or the input-error report
  ("\\r\\ninput error: case K: ...\\r\\n"); an arithmetic report may be followed
  by one note ("note: case K: ...\\r\\n"); any sanitizer report fails this;
- status 0 follows the plain stop, status 1 without an error report follows
  the stop "Singular matrix in POLYFIT" and leaves its note on standard
  error, and the report ends in the bytes those stops leave; every LF of the
  report follows a CR;
- numerov.inp is untouched (absent, or the stand-in unchanged) or complete:
  the four label records, the shift, at least fifteen coefficient records
  (the fitted ones in F16.10, then zero records up to fifteen), each ending in
  CR LF; a case whose residual table was reported has written it, and the
  shift in the file is the last final shift of the report.

The soak prints how many decks it ran, how many ended in each outcome, and
each failure with the deck saved under --keep. Its exit status is 1 when any
run failed.
"""
import argparse
import concurrent.futures
import glob
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TIME_LIMIT = 60.0

# The catalogue's message of every reading and arithmetic error number, from
# the independent model of the program.
sys.path.insert(0, os.path.join(ROOT, "tests", "oracle"))
from brevon_model import ERROR_MESSAGES as MESSAGES  # noqa: E402

# The error numbers each context may carry.
CONTEXT_NUMBERS = {
    ": READ(CON)": re.compile(r"F6(1\d\d|3\d\d|407|5\d\d)$"),
    ": WRITE(CON)": re.compile(r"F642[12]$"),
    ": OPEN(numerov.inp)": re.compile(r"F641[2-7]$"),
    ": WRITE(numerov.inp)": re.compile(r"F642[12]$"),
    ": CLOSE(numerov.inp)": re.compile(r"F642[12]$"),
    ": MATH": re.compile(r"M6(10[134]|20[1235])$"),
}

WARNING = re.compile(rb"\r\nwarning: case [1-9]\d*: [^\r\n]+\r\n")
RUN_TIME_ERROR = re.compile(rb"\r\nrun-time error ([FM]\d{4})(: [A-Z]+\([A-Za-z.]+\))?(: MATH)?\r\n"
                            rb"- ([^\r\n]+)\r\n")
INPUT_ERROR = re.compile(rb"\r\ninput error: case [1-9]\d*: [^\r\n]+\r\n")
# The note that may end standard error: after an arithmetic report, or alone
# after the singular stop.
FINAL_NOTE = re.compile(rb"(?:^|(?<=\r\n))note: case [1-9]\d*: [^\r\n]+\r\n\Z")
SINGULAR_NOTE = re.compile(rb"note: case [1-9]\d*: the normal equations are singular \(\d+ coefficients? "
                           rb"from \d+ points?\)\r\n")
DECK_LINE = re.compile(r" at deck line [1-9]\d*[ ,]")

PLAIN_STOP = b"Stop - Program terminated.\r\n"
SINGULAR_STOP = b"Singular matrix in POLYFIT\r\n"

LABEL_RECORDS = [b" R1(Angs),R2(Angs),Step number", b" J0", b" E0(cm-1),THRESHOLD", b" Reduced Mass"]
F16_10_RECORD = re.compile(rb" ( *-?\d*\.\d{10}|\*{16})$")
ZERO_RECORD = b"   0.000000000000000E+000"
FINAL_SHIFT = re.compile(rb"\r\nThe final shift is \(bohr\) :\r\n\r\n {19}([ \d.*-]{10})\r\n")

STAND_IN = b"numerov.inp as it was before the run\r\n"


# ---------------------------------------------------------------------------
# Checking one run


def split_warnings(err: bytes) -> tuple[int, bytes]:
    """The number of leading warnings and what follows them."""
    count = 0
    while True:
        match = WARNING.match(err)
        if not match:
            return count, err
        count += 1
        err = err[match.end():]


def check_stderr(status: int, out: bytes, err: bytes) -> tuple[str, list[str]]:
    """The outcome's name and the problems of standard error and the status."""
    problems = []
    _, rest = split_warnings(err)
    if status == 0:
        if rest:
            problems.append("status 0 with more than warnings on standard error")
        return "stop", problems
    if status != 1:
        return f"status {status}", [f"exit status {status}"]
    note_match = FINAL_NOTE.search(rest)
    note = note_match.group(0) if note_match else None
    if note is not None:
        rest = rest[:note_match.start()]
    if not rest:
        if not out.endswith(SINGULAR_STOP + b"\r\n") and out != SINGULAR_STOP:
            problems.append("status 1 without an error report and without the singular-matrix stop")
        if note is None or not SINGULAR_NOTE.fullmatch(note):
            problems.append("the singular-matrix stop without its note on standard error")
        return "singular", problems
    match = INPUT_ERROR.fullmatch(rest)
    if match:
        if note is not None:
            problems.append("a note after an input-error report")
        return "input error", problems
    match = RUN_TIME_ERROR.fullmatch(rest)
    if not match:
        return "bad report", ["standard error is no single well-formed report after its warnings"]
    number = match.group(1).decode()
    context = (match.group(2) or match.group(3) or b"").decode()
    message = match.group(4).decode("latin-1")
    if context not in CONTEXT_NUMBERS or (match.group(2) and match.group(3)):
        problems.append(f"unknown context {context!r}")
    elif not CONTEXT_NUMBERS[context].match(number):
        problems.append(f"error number {number} with the context {context}")
    if note is not None and context != ": MATH":
        problems.append(f"a note after the report {number}{context}")
    if number in MESSAGES and context == ": MATH" and message != MESSAGES[number]:
        problems.append(f"{number} with the message {message!r}, not {MESSAGES[number]!r}")
    if number in MESSAGES and context == ": READ(CON)" and (
            not message.startswith(MESSAGES[number] + " ") or not DECK_LINE.search(message)):
        problems.append(f"{number} with the message {message!r}: not {MESSAGES[number]!r} and the deck line")
    return f"{number}{context}", problems


def check_stdout(outcome: str, out: bytes) -> list[str]:
    problems = []
    if re.search(rb"(?<!\r)\n", out):
        problems.append("a line feed without its carriage return in the report")
    stops = out.count(PLAIN_STOP) + out.count(SINGULAR_STOP)
    if outcome == "stop":
        if out != PLAIN_STOP and not out.endswith(b"\r\n" + PLAIN_STOP + b"\r\n"):
            problems.append("the report does not end in the plain stop")
        if stops != 1:
            problems.append("more than one stop line")
    elif outcome == "singular":
        if stops != 1:
            problems.append("more than one stop line")
    else:
        if stops:
            problems.append("a stop line in a run that ended with an error report")
        if out and not out.endswith(b"\r\n"):
            problems.append("the report's last line has no line end after the error report")
    return problems


def numerov_structure(data: bytes) -> list[str]:
    """What keeps `data` from being a complete numerov.inp (nothing when it is one)."""
    if not data.endswith(b"\r\n"):
        return ["numerov.inp does not end in CR LF"]
    records = data[:-2].split(b"\r\n")
    if any(b"\r" in r or b"\n" in r for r in records):
        return ["numerov.inp has a record with a stray CR or LF"]
    if records[:4] != LABEL_RECORDS:
        return ["numerov.inp lacks its four label records"]
    if len(records) < 5 or not F16_10_RECORD.match(records[4]):
        return ["numerov.inp lacks its shift record"]
    coefficients = records[5:]
    fitted = 0
    while fitted < len(coefficients) and F16_10_RECORD.match(coefficients[fitted]):
        fitted += 1
    zeros = coefficients[fitted:]
    if fitted == 0:
        return ["numerov.inp has no fitted coefficient"]
    if any(r != ZERO_RECORD for r in zeros):
        return ["numerov.inp has a coefficient record of neither form"]
    if len(coefficients) != max(fitted, 15):
        return [f"numerov.inp has {fitted} fitted and {len(zeros)} zero records"]
    return []


def check_numerov(before: bytes | None, after: bytes | None, out: bytes, outcome: str) -> list[str]:
    reported_table = b"-" * 77 in out  # the residual table comes after the file
    if after == before:
        if reported_table:
            return ["a case reported its residual table but numerov.inp is untouched"]
        return []
    if after is None:
        return ["numerov.inp was removed"]
    problems = numerov_structure(after)
    if problems:
        return problems
    shifts = FINAL_SHIFT.findall(out)
    if not shifts:
        return ["numerov.inp was written, but the report has no final shift"]
    reported = shifts[-1].strip()
    in_file = after.split(b"\r\n")[4].strip()
    if b"*" not in reported and b"*" not in in_file:
        if abs(float(reported) - float(in_file)) > 5.000001e-7:
            return [f"numerov.inp has the shift {in_file!r}, the report {reported!r}"]
    return []


def run_deck(program: str, deck: bytes, stand_in: bool) -> dict:
    scratch = tempfile.mkdtemp(prefix="brevon-soak-")
    try:
        path = os.path.join(scratch, "numerov.inp")
        before = STAND_IN if stand_in else None
        if stand_in:
            with open(path, "wb") as f:
                f.write(STAND_IN)
        env = dict(os.environ)
        # A sanitizer report must not pass for the program's own status 1.
        env["ASAN_OPTIONS"] = "exitcode=86:detect_leaks=1"
        env["UBSAN_OPTIONS"] = "exitcode=87:print_stacktrace=1"
        with tempfile.TemporaryFile() as stdin:
            stdin.write(deck)
            stdin.seek(0)
            try:
                run = subprocess.run([program], stdin=stdin, capture_output=True, cwd=scratch,
                                     timeout=TIME_LIMIT, env=env)
            except subprocess.TimeoutExpired:
                return {"outcome": "timeout", "problems": [f"no end within {TIME_LIMIT:.0f} s"]}
        after = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                after = f.read()
        others = sorted(set(os.listdir(scratch)) - {"numerov.inp"})
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    status, out, err = run.returncode, run.stdout, run.stderr
    if status < 0:
        name = signal.Signals(-status).name
        return {"outcome": f"signal {name}", "problems": [f"killed by {name}"], "stderr": err}
    problems = []
    if b"Sanitizer" in err or b"runtime error:" in err:
        problems.append("sanitizer report")
    outcome, stderr_problems = check_stderr(status, out, err)
    problems += stderr_problems
    problems += check_stdout(outcome, out)
    problems += check_numerov(before, after, out, outcome)
    if others:
        problems.append(f"files left in the working directory: {others}")
    return {"outcome": outcome, "problems": problems, "stderr": err}


# ---------------------------------------------------------------------------
# Making decks

# Reals the reader takes, at the edges of the double range and of the fields.
EXTREME_REALS = [
    "0", "-0", "0.0", "1e308", "-1e308", "1.7976931348623157e308", "1d-308", "2.2250738585072014e-308",
    "4.9e-324", "2e-324", "1e-400", "-1e-330", "1+300", "1-300", "9.999999999999999e22",
    "123456789012345678901234567890", "1e22", "1e-22", "0.1", "1e15", "-1e15", "3.0e10", "-3.0e-10",
    "." + "0" * 300 + "1", "1" * 300, "1.0d+00", "1.5-3", "1.5+3", "1e-8", "-1e-8", "1e8", "99999.95",
    "9.9995", "-9.9999999", "1e-100", "1e100", "-1e100", "0.5", "2.5e-16", "1.00000000000001",
]
# Texts the reader refuses, or takes in a way of its own.
MALFORMED_REALS = [
    "1.7976931348623159e308", "1e309", "-1e400", "9" * 519, "1" * 520, "1e", "1.5E+", "--1", "+-1",
    "1..2", "1.2.3", ".", "-", "+", "e5", "1e5.5", "nan", "inf", "-inf", "0x10", "1_000", "1,5",
    "1 5", "1/", "/", ",", ",,", "2*", "3*1.5", "0*1", "-1*2", "2*3*4", "'1.5'", '"x"', "(1,2)", "1#2",
    "\t1\t", "1\x1a",
]
EXTREME_INTEGERS = [
    "0", "-0", "1", "-1", "2", "13", "14", "20", "21", "200", "201", "923", "1000", "65535",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "-02147483648", "99999999999",
    "16#FFFFFFFF", "16#100000000", "#7FFFFFFF", "2#1111", "36#zz", "37#1", "1#1", "0#10", "16#1#2",
    "10#2147483648", "8#9", "1.0", "1e3", "+", "-", "", ",", "/", "2*", "2*0", "3*-1", "0*0",
    "'a'", "(1)", "\x1a", "1\x1a9", "5/",
]
# Counts made large or negative, for the values that say how much follows.
COUNT_VALUES = ["-2147483648", "-100", "-1", "0", "1", "2", "3", "50", "199", "200", "201", "1000",
                "2147483647"]
ORDER_VALUES = ["-2147483648", "-2", "-1", "0", "1", "2", "3", "8", "12", "13", "14", "15", "19", "20",
                "21", "29", "30", "99", "2147483647"]
SWITCH_VALUES = ["0", "1", "-1", "2147483647", "", ","]
ISOTOPE_VALUES = ["-1", "0", "1", "2", "6", "12", "16", "40", "100", "299", "300", "301", "2147483647",
                  "-2147483648", ""]
INTERESTING_BYTES = b"0123456789+-.eEdD,/* \t\r\n#'\"()\x1a\x00\xff"

TOKEN = re.compile(rb"[^ \t,/\r\n]+")


def records_of(deck: bytes) -> list[bytes]:
    """The deck's records, each with its line end."""
    return deck.splitlines(keepends=True)


def structure(records: list[bytes]):
    """Roles of the records of a deck laid out one group per record: a list of
    (record index, role), or None when the deck is laid out otherwise."""
    roles = []

    def tokens(i):
        return TOKEN.findall(records[i]) if i < len(records) else []

    try:
        count = int(tokens(0)[0])
        roles.append((0, "count"))
        i = 1
        for _ in range(count):
            if i >= len(records):
                return None
            roles.append((i, "title"))
            control = [int(t) for t in tokens(i + 1)[:4]]
            if len(control) < 4:
                return None
            roles.append((i + 1, "control"))
            roles.append((i + 2, "shift"))
            i += 3
            if i + control[0] > len(records):
                return None
            for _ in range(control[0]):
                roles.append((i, "point"))
                i += 1
            if control[3] == 0:
                roles.append((i, "isotopes"))
                i += 1
        return roles if i <= len(records) else None
    except (ValueError, IndexError):
        return None


def replace_token(rng: random.Random, record: bytes, index: int | None, text: str) -> bytes:
    spans = [m.span() for m in TOKEN.finditer(record)]
    if not spans:
        return text.encode("latin-1") + record
    if index is None or index >= len(spans):
        index = rng.randrange(len(spans))
    start, end = spans[index]
    return record[:start] + text.encode("latin-1") + record[end:]


def mutate_counts(rng, records, roles):
    """A count, order, switch or isotope number made large, negative or odd."""
    choices = [(i, role) for i, role in roles if role in ("count", "control", "isotopes", "shift")]
    i, role = rng.choice(choices)
    if role == "count":
        records[i] = replace_token(rng, records[i], 0, rng.choice(COUNT_VALUES))
        return f"case count in record {i + 1}"
    if role == "control":
        which = rng.randrange(4)
        values = [COUNT_VALUES, ORDER_VALUES, SWITCH_VALUES, SWITCH_VALUES][which]
        records[i] = replace_token(rng, records[i], which, rng.choice(values))
        return f"control value {which + 1} in record {i + 1}"
    if role == "isotopes":
        records[i] = replace_token(rng, records[i], rng.randrange(2), rng.choice(ISOTOPE_VALUES))
        return f"isotope number in record {i + 1}"
    records[i] = replace_token(rng, records[i], 0, rng.choice(EXTREME_REALS))
    return f"shift in record {i + 1}"



def mutate_value(rng, records, roles):
    i = rng.randrange(len(records))
    role = dict(roles).get(i) if roles else None
    if role == "title":
        return None
    if role in ("count", "control", "isotopes"):
        pool = EXTREME_INTEGERS
    else:
        pool = EXTREME_REALS if rng.random() < 0.7 else MALFORMED_REALS
    if rng.random() < 0.1:
        pool = EXTREME_INTEGERS + EXTREME_REALS + MALFORMED_REALS
    records[i] = replace_token(rng, records[i], None, rng.choice(pool))
    return f"value in record {i + 1}"


def mutate_record(rng, records, roles):
    kind = rng.randrange(6)
    i = rng.randrange(len(records))
    if kind == 0:
        del records[i]
        return f"record {i + 1} removed"
    if kind == 1:
        records.insert(i, records[i])
        return f"record {i + 1} doubled"
    if kind == 2:
        j = rng.randrange(len(records))
        records[i], records[j] = records[j], records[i]
        return f"records {i + 1} and {j + 1} swapped"
    if kind == 3:
        body = records[i].rstrip(b"\r\n")
        end = records[i][len(body):]
        records[i] = body + rng.choice([b"\n", b"\r\n", b"\r", b"\r\r\n", b"", b"\n\n", b" \r\n"]) \
            if end else body
        return f"line end of record {i + 1} changed"
    if kind == 4:
        records.insert(i, rng.choice([b"\r\n", b"   \r\n", b",\r\n", b"/\r\n", b"1\r\n", b"x" * 200 + b"\r\n",
                                      b"2*\r\n", b"\x1a\r\n"]))
        return f"record inserted before record {i + 1}"
    del records[i:]
    return f"deck cut after record {i}"


def mutate_bytes(rng, deck: bytes) -> tuple[bytes, str]:
    data = bytearray(deck)
    kind = rng.randrange(5)
    pos = rng.randrange(len(data)) if data else 0
    if kind == 0 and data:
        data[pos] = rng.choice(INTERESTING_BYTES) if rng.random() < 0.7 else rng.randrange(256)
        return bytes(data), f"byte {pos} replaced"
    if kind == 1 and data:
        data[pos] ^= 1 << rng.randrange(8)
        return bytes(data), f"bit flipped in byte {pos}"
    if kind == 2:
        n = rng.randint(1, 8)
        del data[pos:pos + n]
        return bytes(data), f"bytes {pos} to {pos + n} removed"
    if kind == 3:
        insert = bytes(rng.choice(INTERESTING_BYTES) for _ in range(rng.randint(1, 6)))
        data[pos:pos] = insert
        return bytes(data), f"bytes inserted at {pos}"
    return bytes(data[:pos]), f"deck cut at byte {pos}"


def make_deck(sources: list[tuple[str, bytes]], seed: int, index: int) -> tuple[bytes, list[str]]:
    rng = random.Random(f"{seed}:{index}")
    name, deck = rng.choice(sources)
    history = [f"from {name}"]
    if rng.random() < 0.05:
        other_name, other = rng.choice(sources)
        records = records_of(other)
        deck = deck + b"".join(records[1:])
        history.append(f"cases of {other_name} appended")
    for _ in range(rng.choice([1, 1, 1, 2, 2, 3, 5])):
        records = records_of(deck)
        if not records:
            break
        roles = structure(records)
        kind = rng.random()
        note = None
        if kind < 0.25 and roles:
            note = mutate_counts(rng, records, roles)
        elif kind < 0.5:
            note = mutate_value(rng, records, roles)
        elif kind < 0.7:
            note = mutate_record(rng, records, roles)
        if note is not None:
            deck = b"".join(records)
        else:
            deck, note = mutate_bytes(rng, deck)
        history.append(note)
    return deck, history


def source_decks(paths: list[str]) -> list[tuple[str, bytes]]:
    if not paths:
        paths = sorted(glob.glob(os.path.join(ROOT, "tests", "decks", "*", "*", "deck")))
        paths += sorted(glob.glob(os.path.join(ROOT, "examples", "*.deck")))
    decks = []
    for path in paths:
        with open(path, "rb") as f:
            decks.append((os.path.relpath(path, ROOT), f.read()))
    return decks


# ---------------------------------------------------------------------------


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--brevon", default=os.path.join(ROOT, "build-asan", "brevon"))
    parser.add_argument("--seconds", type=float, default=None, help="run for this long")
    parser.add_argument("--runs", type=int, default=None, help="run this many decks")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--keep", default=os.path.join(ROOT, "build-asan", "soak-failures"),
                        help="where the decks of failed runs are saved")
    parser.add_argument("--replay", type=int, default=None, help="run deck INDEX of the seed only")
    parser.add_argument("decks", nargs="*", help="source decks")
    args = parser.parse_args()

    program = os.path.abspath(args.brevon)
    if not os.access(program, os.X_OK):
        print(f"soak: no program at {program}")
        return 2
    seed = args.seed if args.seed is not None else int(time.time())
    sources = source_decks(args.decks)
    if args.replay is not None:
        indices = iter([args.replay])
    elif args.runs is not None:
        indices = iter(range(args.runs))
    else:
        indices = iter(range(10**12))
    deadline = None if args.runs is not None or args.replay is not None else \
        time.monotonic() + (args.seconds if args.seconds is not None else 60.0)

    outcomes = Counter()
    failures = []
    lock = threading.Lock()
    start = time.monotonic()

    def one(index):
        deck, history = make_deck(sources, seed, index)
        stand_in = random.Random(f"{seed}:{index}:file").random() < 0.5
        result = run_deck(program, deck, stand_in)
        with lock:
            outcomes[result["outcome"]] += 1
            if result["problems"]:
                failures.append((index, deck, history, stand_in, result))

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        running = set()
        for index in indices:
            if deadline is not None and time.monotonic() >= deadline:
                break
            running.add(pool.submit(one, index))
            if len(running) >= 2 * args.jobs:
                done, running = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    future.result()
        for future in concurrent.futures.as_completed(running):
            future.result()

    elapsed = time.monotonic() - start
    total = sum(outcomes.values())
    print(f"soak: {total} decks in {elapsed:.1f} s, seed {seed}, program {program}")
    for outcome, count in sorted(outcomes.items(), key=lambda item: (-item[1], item[0])):
        print(f"  {count:8d}  {outcome}")
    if failures:
        os.makedirs(args.keep, exist_ok=True)
    for index, deck, history, stand_in, result in sorted(failures, key=lambda f: f[0]):
        path = os.path.join(args.keep, f"seed{seed}-deck{index}")
        with open(path, "wb") as f:
            f.write(deck)
        print(f"FAILED deck {index} ({'; '.join(history)}; numerov.inp "
              f"{'present' if stand_in else 'absent'} before): {'; '.join(result['problems'])}")
        print(f"  saved as {path}; again with --seed {seed} --replay {index}")
        err = result.get("stderr", b"")
        if err:
            print("  standard error: " + err[:2000].decode("latin-1").replace("\r", "\\r").replace("\n", "\\n"))
    print(f"soak: {total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
