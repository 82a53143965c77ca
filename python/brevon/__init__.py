"""Brevon from Python: a potential energy curve's points in, a deck, a fit and its constants out.

    scan = brevon.read_scan("co.txt", r_unit="angstrom", e_unit="cm-1", window=8000)
    deck = brevon.make_deck(scan.r, scan.e, molecule="12C16O")

The reading and the decks are brevon-deck's own code: the same options (as
keywords: ``r_unit="angstrom"`` is ``--r-unit angstrom``), the same defaults,
the same numbers to the last bit, and its refusals as ValueError with the
sentence brevon-deck writes. Its warnings are issued as DeckWarning.
"""
import numbers
import os
import warnings

import numpy as np

from . import _brevon

__all__ = ["DeckWarning", "Scan", "read_scan", "make_deck"]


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
    raise TypeError(f"an option takes a string or a number, not {type(value).__name__}")


def _option_arguments(options):
    """brevon-deck's command-line arguments for keyword options; None leaves an option out."""
    arguments = []
    for name, value in options.items():
        flag = "--" + name.replace("_", "-")
        if value is None or value is False:
            continue
        if value is True:
            arguments.append(flag)
        elif isinstance(value, (tuple, list)):
            parts = ("" if part is None else _value_text(part) for part in value)
            arguments.append(flag + "=" + _SEPARATORS.get(name, ",").join(parts))
        else:
            arguments.append(flag + "=" + _value_text(value))
    return arguments


def _issue(messages):
    for message in messages:
        warnings.warn(message, DeckWarning, stacklevel=3)


def _float_values(values, what):
    array = np.asarray(values, dtype=float)
    if array.ndim != 1:
        raise ValueError(f"the {what} are a sequence of numbers, not an array of {array.ndim} dimensions")
    return array.tolist()


class Scan:
    """One case of a deck as brevon-deck makes it of a scan.

    r and e are its points (bohr, hartree) by increasing distance, after the
    units, --r-range and --window; title, norder, nexpnd, npert, shift (bohr)
    and molecule (None without one) are the deck's. Iterating gives r and e,
    so ``r, e = brevon.read_scan(path)`` works.
    """

    def __init__(self, deck_case, messages):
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


def read_scan(path, **options):
    """The case brevon-deck makes of the scan file at path, as a Scan.

    The options are brevon-deck's, by keyword: columns=(1, 2), r_unit,
    e_unit, r_range=(lo, hi) (either may be None), window, norder, nexpnd,
    shift, molecule, title (see brevon-deck --help); each left out or None
    has brevon-deck's default. A file or option brevon-deck refuses raises
    ValueError with its sentence ("scan.txt:12: the distance ... is not a
    number"); a file that cannot be read raises OSError.
    """
    source = os.fspath(path)
    with open(source, "rb") as file:
        text = file.read()
    if isinstance(source, bytes):
        source = os.fsdecode(source)
    deck_case, messages = _brevon.case_of_text(text, source, _option_arguments(options))
    _issue(messages)
    return Scan(deck_case, messages)


def _case_of_arrays(r, e, options, source="scan"):
    deck_case, messages = _brevon.case_of_arrays(_float_values(r, "distances"), _float_values(e, "energies"),
                                                 source, _option_arguments(options))
    _issue(messages)
    return Scan(deck_case, messages)


def make_deck(*cases, **options):
    """The text of a deck, as brevon-deck writes it.

    make_deck(r, e, **options): one case of the distances r and energies e
    (arrays or sequences, in r_unit and e_unit: bohr and hartree unless
    given), with brevon-deck's options as read_scan takes them; its default
    title names the points kept ("scan, 1.9 to 2.6 bohr").
    make_deck(scan, ...): the cases of these Scans, in order.
    """
    if cases and all(isinstance(case, Scan) for case in cases):
        if options:
            raise TypeError("make_deck of Scans takes no options: they are the Scans' own")
        return _brevon.deck_text([case._case for case in cases])
    if len(cases) != 2:
        raise TypeError("make_deck takes the arrays r and e, or Scans")
    return _case_of_arrays(cases[0], cases[1], options).deck
