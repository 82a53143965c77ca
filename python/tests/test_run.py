"""brevon.run: the whole program in this process, byte for byte the command's, any number of times."""
import ctypes
import ctypes.util
import glob
import os
import threading
import time
import warnings

import numpy as np
import pytest

import brevon
from conftest import EXAMPLES, SOURCE, program, run_command, same_run

EXAMPLE_DECKS = sorted(glob.glob(os.path.join(EXAMPLES, "*.deck")))
# The end-to-end decks: every error report, warning and limit of the run.
END_TO_END_DECKS = sorted(glob.glob(os.path.join(SOURCE, "tests", "decks", "*", "*", "deck")))


def deck_bytes(path):
    with open(path, "rb") as file:
        return file.read()


@pytest.mark.parametrize("path", EXAMPLE_DECKS, ids=os.path.basename)
def test_an_example_deck_runs_as_the_command(path, command):
    deck = deck_bytes(path)
    result = brevon.run(deck)
    expected = command(deck)
    assert same_run(result, expected)
    assert result.exit_status == 0 and result.error is None and len(result.cases) >= 1


def test_every_end_to_end_deck_runs_as_the_command(command):
    assert len(END_TO_END_DECKS) > 50
    for path in END_TO_END_DECKS:
        deck = deck_bytes(path)
        result = brevon.run(deck)
        expected = command(deck)
        assert same_run(result, expected), path


def test_the_commands_options_are_keywords(tmp_path, command):
    """--masses for every case and for one, and the files of --json and --html beside the results."""
    deck = deck_bytes(os.path.join(SOURCE, "tests", "decks", "driver", "two-cases", "deck"))
    json_path, page_path = tmp_path / "run.json", tmp_path / "run.html"
    result = brevon.run(deck, masses={2: (1.0078, 34.96885)}, json=json_path, html=page_path)
    expected = command(deck, "--masses", "2:1.0078,34.96885")
    assert same_run(result, expected)
    assert json_path.read_bytes() == expected.json_bytes
    assert page_path.read_text(encoding="utf-8") == expected.page == result.page()


# brevon's refusals of its options, and the sentences it gives.
REFUSED_OPTIONS = [
    ({"masses": (1.0,)}, ["--masses", "1.0"]),
    ({"masses": "a,b"}, ["--masses", "a,b"]),
    ({"json": "-"}, ["--json", "-"]),
    ({"bogus": 1}, ["--bogus=1"]),
    ({"json": "same", "html": "same"}, ["--json", "same", "--html", "same"]),
]


@pytest.mark.parametrize("options,arguments", REFUSED_OPTIONS)
def test_an_option_brevon_refuses_is_a_value_error_with_its_sentence(tmp_path, monkeypatch, options, arguments):
    monkeypatch.chdir(tmp_path)
    told = run_command([program("brevon"), *arguments])
    assert told.returncode == 2
    sentence = told.stderr.decode().removeprefix("brevon: ").removesuffix("; see brevon --help\n")
    with pytest.raises(ValueError) as raised:
        brevon.run("0\n", **options)
    assert str(raised.value) == sentence
    assert os.listdir(tmp_path) == []


def test_jobs_analyse_on_threads_with_the_commands_results(tmp_path, command):
    """--jobs as a keyword: every end-to-end deck (traps with cases in flight among them) as the command gives it."""
    for path in END_TO_END_DECKS:
        deck = deck_bytes(path)
        assert same_run(brevon.run(deck, jobs=4), command(deck, "--jobs", "4")), path
    deck = deck_bytes(os.path.join(SOURCE, "tests", "decks", "driver", "two-cases", "deck"))
    json_path = tmp_path / "run.json"
    threaded = brevon.run(deck, jobs=8, json=json_path, masses={2: (1.0078, 34.96885)})
    assert json_path.read_bytes() == command(deck, "--masses", "2:1.0078,34.96885").json_bytes
    assert threaded.json_lines() == brevon.run(deck, masses={2: (1.0078, 34.96885)}).json_lines()


def test_without_jobs_the_analysis_runs_on_the_calling_thread():
    """The CPU time of the run is the calling thread's without jobs; with a worker, the worker's."""
    deck = deck_bytes(os.path.join(EXAMPLES, "h2-whole.deck"))  # its levels of the whole scan: the analysis dominates
    shares = {}
    for jobs in (None, 1):
        thread_before, process_before = time.thread_time(), time.process_time()
        brevon.run(deck, jobs=jobs)
        shares[jobs] = (time.thread_time() - thread_before) / (time.process_time() - process_before)
    assert shares[None] > 0.8
    assert shares[1] < 0.5


def test_a_run_error_is_in_the_result_not_an_exception():
    # Energies whose squares overflow: the run traps and reports it.
    deck = "1\noverflow\n3 2 0 1\n1.0\n1.0 1e300\n2.0 1e300\n3.0 -1e300\n"
    result = brevon.run(deck)
    assert result.exit_status == 1 and result.cases == []
    assert result.error == "M6104: floating-point error: overflow"
    assert b"run-time error M6104" in result.standard_error
    assert result.run.status == "error" and result.run.cases_completed == 0


def test_numerov_inp_is_written_only_where_asked(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    deck = deck_bytes(EXAMPLE_DECKS[0])
    kept = brevon.run(deck)
    assert os.listdir(tmp_path) == [] and kept.numerov.startswith(b" R1(Angs)")
    written = brevon.run(deck, numerov_path=tmp_path / "fit.inp")
    assert (tmp_path / "fit.inp").read_bytes() == written.numerov == kept.numerov


def test_a_numerov_inp_that_cannot_be_opened_is_the_commands_error(tmp_path):
    result = brevon.run(deck_bytes(EXAMPLE_DECKS[0]), numerov_path=tmp_path / "no" / "such" / "dir.inp")
    assert result.exit_status == 1 and result.error


def test_runs_one_after_another_and_side_by_side_are_alike():
    decks = [deck_bytes(path) for path in EXAMPLE_DECKS]
    first = [brevon.run(deck) for deck in decks]
    again = [brevon.run(deck) for deck in decks]
    assert [r.json_lines() for r in first] == [r.json_lines() for r in again]
    side_by_side = {}

    def run_all(name):
        side_by_side[name] = [brevon.run(deck).report for deck in decks * 3]

    threads = [threading.Thread(target=run_all, args=(n,)) for n in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(reports == [r.report for r in first] * 3 for reports in side_by_side.values())


@pytest.mark.parametrize("deck", [b"", "1\nonly a title\n", b"\xff\xfe\x00garbage", "2\n" + "x" * 1000])
def test_decks_that_end_early_or_are_not_text_run_as_the_command(deck, command):
    assert same_run(brevon.run(deck), command(deck))


def test_a_deck_is_text_or_bytes():
    with pytest.raises(TypeError):
        brevon.run(12)


def test_the_version_is_the_programs(command):
    told = run_command([program("brevon"), "--version"]).stdout.decode()
    assert told == f"brevon {brevon.__version__}\n"


# The C library's floating-point environment, as the caller sees it.
libm = ctypes.CDLL(ctypes.util.find_library("m"))
FE_DIVBYZERO, FE_INEXACT, FE_INVALID, FE_OVERFLOW = 0x04, 0x20, 0x01, 0x08
FE_ALL_EXCEPT = 0x3D
TRAPPING_DECK = "1\noverflow\n3 2 0 1\n1.0\n1.0 1e300\n2.0 1e300\n3.0 -1e300\n"


def environment():
    buffer = ctypes.create_string_buffer(64)
    assert libm.fegetenv(buffer) == 0
    return buffer.raw


@pytest.mark.parametrize("call", [
    lambda: brevon.run(TRAPPING_DECK),
    lambda: brevon.run(deck_bytes(EXAMPLE_DECKS[0]), masses=(1.0078, 1.0078)).page(),
    lambda: brevon.analyse([1.9, 2.0, 2.1, 2.2, 2.3], [0.1, 0.01, 0.0, 0.02, 0.09], r_unit="angstrom", window=0.5),
    lambda: brevon.make_deck([1.0, 2.0, 3.0], [0.1, 0.0, 0.1], e_unit="ev", shift=2.1),
    lambda: brevon.read_scan(EXAMPLE_DECKS[0]),  # refused: a deck is no scan
], ids=["trapping run", "run and page", "analyse", "make_deck", "read_scan refused"])
def test_every_call_leaves_the_floating_point_environment_as_it_was(call):
    libm.feclearexcept(FE_ALL_EXCEPT)
    before = environment()
    try:
        call()
    except ValueError:
        pass
    assert environment() == before


FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO = 0x000, 0x400, 0x800, 0xC00


@pytest.mark.parametrize("rounding", [FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO],
                         ids=["nearest", "downward", "upward", "toward zero"])
def test_a_run_computes_in_round_to_nearest_whatever_the_callers_rounding(rounding, command):
    """The command's numbers with and without jobs, and the caller's mode back after each call."""
    deck = deck_bytes(os.path.join(EXAMPLES, "co.deck"))
    expected = command(deck)
    distances, energies = scan_of_deck(deck)
    results = []
    assert libm.fesetround(rounding) == 0
    try:
        results.append(brevon.run(deck))
        assert libm.fegetround() == rounding
        results.append(brevon.run(deck, jobs=1))
        assert libm.fegetround() == rounding
        results.append(brevon.analyse(distances, energies, r_unit="bohr", e_unit="hartree", molecule="12C16O"))
        assert libm.fegetround() == rounding
    finally:
        libm.fesetround(FE_TONEAREST)
    plain, threaded, analysed = results
    assert same_run(plain, expected)
    assert same_run(threaded, expected)
    nearest = brevon.analyse(distances, energies, r_unit="bohr", e_unit="hartree", molecule="12C16O")
    assert analysed.to_dict() == nearest.to_dict()


def scan_of_deck(deck):
    """The distances and energies of a one-case deck's points (title, counts line, masses line, points)."""
    lines = deck.decode().splitlines()
    points = [line.split() for line in lines[4:] if line.strip()]
    return [float(p[0]) for p in points], [float(p[1]) for p in points]


def test_the_callers_floating_point_environment_survives_a_trapping_run():
    # Raised flags and enabled traps are the caller's, whatever the run did.
    libm.feclearexcept(FE_ALL_EXCEPT)
    libm.feraiseexcept(FE_DIVBYZERO)
    traps = libm.fegetexcept()
    result = brevon.run(TRAPPING_DECK)
    assert result.exit_status == 1
    assert libm.fetestexcept(FE_ALL_EXCEPT) & ~FE_INEXACT == FE_DIVBYZERO
    assert libm.fegetexcept() == traps
    libm.feclearexcept(FE_ALL_EXCEPT)
    # numpy's own division by zero still gives inf, with its warning.
    with warnings.catch_warnings(record=True) as caught, np.errstate(divide="warn"):
        warnings.simplefilter("always")
        quotient = np.array([1.0]) / np.array([0.0])
    assert quotient[0] == np.inf
    assert any(issubclass(w.category, RuntimeWarning) and "divide by zero" in str(w.message) for w in caught)
