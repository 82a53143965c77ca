"""Brevon from Python: a potential energy curve's points in; a fit, its constants, levels and charts out.

    scan = brevon.read_scan("co.txt", r_unit="angstrom", e_unit="cm-1", window=8000)
    result = brevon.analyse(scan.r, scan.e, molecule="12C16O")
    whole = brevon.scan("co.txt", molecule="CO")  # brevon-scan's answer: whole.recommended, whole.curve
    result.constants.omega_e_cm.value, result.constants.omega_e_cm.standard_error
    result                      # in a notebook: the --html page's section for the case
    run = brevon.run(deck_text)  # the whole program: report, numerov.inp, stderr, exit status

This is the programs' own code in this process: brevon-deck's reading and
decks (its options as keywords: ``r_unit="angstrom"`` is ``--r-unit
angstrom``, with its defaults), the legacy run and the analysis of --json and
--html, with the same numbers to the last bit. A refusal of brevon-deck is a
ValueError with its sentence, and its warnings are DeckWarnings; an error of
the legacy run is part of the run's result. Every call computes in round to
nearest with the command's traps, whatever the caller's floating-point
environment, and leaves the caller's environment as it was.
"""
import functools
import numbers
import os
import warnings

import numpy as np

from . import _brevon
from ._results import Record, Result, RunResult, ScanResult, Table

__version__ = _brevon.__version__

# The seven spectroscopic constants, in the order of the results: each a
# Record of key (as result.constants, result.recommended and the degree-scan
# rows name it), name, symbol, unit, printed_decimals (of the report's figure;
# None where it prints none) and lowest_degree (of the fit that gives it).
#     for c in brevon.CONSTANTS: print(c.symbol, result.constants[c.key].value, c.unit)
CONSTANTS = tuple(Record(dict(row)) for row in _brevon.constants)

__all__ = ["DeckWarning", "Scan", "read_scan", "make_deck", "run", "analyse", "scan", "Result", "RunResult",
           "ScanResult", "Record", "Table", "CONSTANTS"]


def _keeping_fp_environment(function):
    """The call in the command's floating-point environment; the caller's, flags included, as it was after it."""
    @functools.wraps(function)
    def kept(*arguments, **options):
        with _brevon.CommandFpEnvironment():
            return function(*arguments, **options)
    return kept


class DeckWarning(UserWarning):
    """A remark of brevon-deck about a case that does not stop it."""


# The separator between the parts of an option's value given as a sequence
# (columns=(1, 3) is --columns 1,3; r_range=(2.0, None) is --r-range 2.0:).
_SEPARATORS = {"r_range": ":"}


def _value_text(value):
    if isinstance(value, str):
        return value
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))  # the shortest text that reads back as the same double
    if isinstance(value, os.PathLike):
        return os.fsdecode(os.fspath(value))
    raise TypeError(f"an option takes a string or a number, not {type(value).__name__}")


def _option_arguments(options):
    """The command-line arguments (brevon-deck's or brevon's) of keyword options; None leaves an option out."""
    arguments = []
    for name, value in options.items():
        flag = "--" + name.replace("_", "-")
        if value is None or value is False:
            continue
        if value is True:
            arguments.append(flag)
        elif isinstance(value, dict):  # one option a key: masses={2: (1.008, 35.0)} is --masses 2:1.008,35.0
            arguments.extend(f"{flag}={_value_text(key)}:{_joined(name, part)}" for key, part in value.items())
        elif isinstance(value, (tuple, list, np.ndarray)):
            arguments.append(flag + "=" + _joined(name, value))
        else:
            arguments.append(flag + "=" + _value_text(value))
    return arguments


def _joined(name, value):
    if not isinstance(value, (tuple, list, np.ndarray)):
        return _value_text(value)
    return _SEPARATORS.get(name, ",").join("" if part is None else _value_text(part) for part in value)


def _issue(messages, stacklevel):
    """The warnings, as from the line of the caller `stacklevel` frames up (1: the function calling _issue)."""
    for message in messages:
        warnings.warn(message, DeckWarning, stacklevel=stacklevel + 1)


def _float_values(values, what):
    array = np.asarray(values, dtype=float)
    if array.ndim != 1:
        raise ValueError(f"the {what} are a sequence of numbers, not an array of {array.ndim} dimensions")
    return array.tolist()


class Scan:
    """One case of a deck as brevon-deck makes it of a scan.

    r and e are its points (bohr, hartree) by increasing distance, after the
    units, --r-range and --window; title, norder, nexpnd, npert, shift (bohr)
    and molecule (None without one) are the deck's, isotope_numbers the
    report's isotopes (None when npert is 1) and masses_u the atomic masses
    (u) of the molecule named (None without one), which the analysis takes
    where the report has no constants (an atom its isotope table lacks, the
    whole scan's case). Iterating gives r and e,
    so ``r, e = brevon.read_scan(path)`` works.
    """

    def __init__(self, deck_case, messages, masses_u):
        self._case = deck_case
        self.r = np.array(deck_case.distance_bohr)
        self.e = np.array(deck_case.energy_hartree)
        self.title = deck_case.title
        self.norder = deck_case.norder
        self.nexpnd = deck_case.nexpnd
        self.npert = deck_case.npert
        self.shift = deck_case.shift_bohr
        self.molecule = deck_case.molecule
        self.isotope_numbers = deck_case.isotope_numbers
        self.masses_u = masses_u
        self.warnings = list(messages)
        self.r.flags.writeable = False
        self.e.flags.writeable = False

    def __iter__(self):
        return iter((self.r, self.e))

    def __len__(self):
        return len(self.r)

    @property
    def deck(self):
        """The deck of this one case."""
        return _brevon.deck_text([self._case])

    def __repr__(self):
        return f"<brevon.Scan {self.title.strip()!r}: {len(self.r)} points, Norder {self.norder}>"


@_keeping_fp_environment
def read_scan(path, **options):
    """The case brevon-deck makes of the scan file at path, as a Scan.

    The options are brevon-deck's, by keyword: columns=(1, 2), r_unit,
    e_unit, r_range=(lo, hi) (either may be None), window, norder, nexpnd,
    shift, molecule, title (see brevon-deck --help); each left out or None
    has brevon-deck's default, units named by the file's header included.
    An option that makes brevon-deck write more than one case of the file
    gives the list of their Scans. A file or option brevon-deck refuses
    raises ValueError with its sentence ("scan.txt:12: the distance ... is
    not a number"); a file that cannot be read raises OSError.
    """
    source = os.fspath(path)
    with open(source, "rb") as file:
        text = file.read()
    if isinstance(source, bytes):
        source = os.fsdecode(source)
    cases, messages, masses_u = _brevon.cases_of_text(text, source, _option_arguments(options))
    _issue(messages, 3)  # from the caller of read_scan, past the wrapper
    scans = [Scan(case, messages, masses_u) for case in cases]
    return scans[0] if len(scans) == 1 else scans


def _cases_of_arrays(r, e, options, source="scan"):
    cases, messages, masses_u = _brevon.cases_of_arrays(_float_values(r, "distances"), _float_values(e, "energies"),
                                                        source, _option_arguments(options))
    _issue(messages, 4)  # from the caller of make_deck or analyse, past the wrapper
    return [Scan(case, messages, masses_u) for case in cases]


@_keeping_fp_environment
def make_deck(*cases, **options):
    """The text of a deck, as brevon-deck writes it.

    make_deck(r, e, **options): the case of the distances r and energies e
    (arrays or sequences, in r_unit and e_unit: bohr and hartree unless
    given) with brevon-deck's options as read_scan takes them, read as the
    scan file of one "r e" line a point (its line K is the K-th point, in
    brevon-deck's sentences); its default title names the points kept
    ("scan, 1.9 to 2.6 bohr"). make_deck(scan, ...): the cases of these
    Scans, in order.
    """
    if cases and all(isinstance(case, Scan) for case in cases):
        if options:
            raise TypeError("make_deck of Scans takes no options: they are the Scans' own")
        return _brevon.deck_text([case._case for case in cases])
    if len(cases) != 2:
        raise TypeError("make_deck takes the arrays r and e, or Scans")
    return make_deck(*_cases_of_arrays(cases[0], cases[1], options))


@_keeping_fp_environment
def run(deck, *, numerov_path=None, **options):
    """Runs the deck (its text, str or bytes) as the command would, in this process: a RunResult.

    Its report, numerov and standard_error are the command's bytes, and
    exit_status its status; cases holds each finished case as a Result, as
    `brevon --json` writes its line. numerov.inp is kept in memory only
    unless numerov_path names a file to write it to, as the command writes
    it. The options are brevon's, by keyword: masses=(A, B) (or {K: (A, B)}
    for case K) gives the analysis atomic masses for cases without isotopes;
    json=FILE and html=FILE write those files as well; jobs=N analyses the
    cases on N threads beside the run (without it, on the calling thread),
    with the same results for every N. An option brevon
    refuses raises ValueError with its sentence. An error of the run (a deck
    it cannot read, a singular fit, an overflow) is in the result (error,
    standard_error, exit_status), not an exception.
    """
    if isinstance(deck, str):
        deck = deck.encode()
    elif not isinstance(deck, (bytes, bytearray, memoryview)):
        raise TypeError(f"run takes the deck's text, str or bytes, not {type(deck).__name__}")
    if numerov_path is not None:
        numerov_path = os.fsdecode(os.fspath(numerov_path))
    return RunResult(_brevon.run(bytes(deck), numerov_path, _option_arguments(options)))


@_keeping_fp_environment
def analyse(r, e, *, norder=None, nexpnd=0, shift=None, molecule=None, masses=None, r_unit="bohr",
            e_unit="hartree", **options):
    """Fits and analyses the curve through the distances r and energies e: the case's Result.

    The deck is brevon-deck's of these points (in r_unit and e_unit) with
    these options and its defaults (norder None: two points a coefficient,
    at most 8; nexpnd 0: the expansion point moves to the minimum; shift
    None: the lowest point's distance; molecule, e.g. "12C16O", asks for the
    spectroscopic constants, in the analysis with the molecule's own masses
    where the report's isotope table lacks an atom); masses=(A, B), atomic
    masses in u, gives the analysis the constants and levels of those atoms
    for a deck without a molecule (as brevon --masses). Other options go to brevon-deck (window, r_range,
    title) or to brevon, whichever takes them. The result is the case's JSON
    line with attribute access; result.run is the whole run (report,
    standard error). When the legacy run ends before the case is complete,
    result.error says why and the case's fields are absent. An option that
    makes brevon-deck write more than one case gives the list of their
    Results.
    """
    run_options = {"masses": masses}
    deck_options = dict(norder=norder, nexpnd=nexpnd, shift=shift, molecule=molecule, r_unit=r_unit, e_unit=e_unit)
    for name, value in options.items():
        taken_by_run = all(_brevon.is_run_option(argument) for argument in _option_arguments({name: value}))
        (run_options if taken_by_run and value is not None else deck_options)[name] = value
    scans = _cases_of_arrays(r, e, deck_options)
    if masses is None:
        # The cases whose report has no constants of the molecule named (an
        # atom the isotope table lacks, the whole scan): its masses for the
        # analysis, as brevon-deck tells a user to give brevon.
        run_options["masses"] = {number: scan.masses_u for number, scan in enumerate(scans, 1)
                                 if scan.npert != 0 and scan.masses_u} or None
    outcome = run(make_deck(*scans), **run_options)
    results = outcome.cases + [Result(None, outcome)] * (len(scans) - len(outcome.cases))
    return results[0] if len(results) == 1 else results


@_keeping_fp_environment
def scan(path_or_arrays, e=None, **options):
    """The scan analysed as brevon-scan analyses it, in this process: a ScanResult.

    scan(path, **options) reads the scan file at path; scan(r, e, **options) or scan((r, e), **options) the
    distances r and energies e (in r_unit and e_unit: bohr and hartree unless given, or a header's), read as
    the scan file of one "r e" line a point, named "scan". The options are brevon-scan's, by keyword:
    molecule="CsI", masses=(A, B), window=CM, r_unit, e_unit, columns=(1, 2), r_range=(lo, hi), norder,
    jmax, temperature, jobs (see brevon-scan --help); each left out or None has the command's default, but
    jobs: without it the analysis runs on the calling thread. The result's to_dict() is, key for key and
    double for double, the object of the line `brevon-scan --json` writes for the same file and options,
    and its json_line that line's bytes. A scan or an option brevon-scan refuses raises ValueError with its
    sentence ("co.txt:12: the distance ... is not a number"); a file that cannot be read raises OSError.
    """
    arguments = _option_arguments(options)
    if e is None and isinstance(path_or_arrays, (tuple, list)) and len(path_or_arrays) == 2 \
            and not isinstance(path_or_arrays[0], numbers.Real):
        path_or_arrays, e = path_or_arrays
    if e is not None:
        return ScanResult(_brevon.scan_arrays(_float_values(path_or_arrays, "distances"), _float_values(e, "energies"),
                                              "scan", arguments))
    source = path_or_arrays
    if isinstance(source, os.PathLike) or isinstance(source, (str, bytes)):
        source = os.fspath(source)
    else:
        raise TypeError(f"scan takes a path or the arrays r and e, not {type(path_or_arrays).__name__}")
    with open(source, "rb") as file:
        text = file.read()
    if isinstance(source, bytes):
        source = os.fsdecode(source)
    return ScanResult(_brevon.scan_text(text, source, arguments))
