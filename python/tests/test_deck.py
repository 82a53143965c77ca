"""read_scan and make_deck: brevon-deck's reading, options, refusals and warnings, from Python."""
import os
import warnings

import numpy as np
import pytest

import brevon
from conftest import SHARED_DATA, morse_lines

CO_CURVE = os.path.join(SHARED_DATA, "co-ccsdt.txt")

# Keyword options and brevon-deck's arguments for them.
OPTION_SETS = [
    ({}, []),
    ({"r_unit": "angstrom", "e_unit": "cm-1", "window": 8000, "molecule": "12C16O"},
     ["--r-unit", "angstrom", "--e-unit", "cm-1", "--window", "8000", "--molecule", "12C16O"]),
    ({"r_unit": "ANGSTROM", "e_unit": "cm-1", "r_range": (1.0, None), "norder": 6, "nexpnd": 1, "shift": 1.13},
     ["--r-unit", "ANGSTROM", "--e-unit", "cm-1", "--r-range", "1.0:", "--norder", "6", "--nexpnd", "1",
      "--shift", "1.13"]),
    ({"r_range": "0.9:1.5", "e_unit": "cm-1", "window": np.float32(2500.1), "title": "CO, 2500 cm-1",
      "molecule": "CO"},
     ["--r-range", "0.9:1.5", "--e-unit", "cm-1", "--window", "2500.10009765625", "--title", "CO, 2500 cm-1",
      "--molecule", "CO"]),
    # What the masses of an ion and of an atom the isotope table lacks are.
    ({"r_unit": "angstrom", "e_unit": "cm-1", "molecule": "CO+"}, ["--r-unit", "angstrom", "--e-unit", "cm-1",
                                                                    "--molecule", "CO+"]),
    ({"r_unit": "angstrom", "e_unit": "cm-1", "molecule": "133Cs2"}, ["--r-unit", "angstrom", "--e-unit", "cm-1",
                                                                       "--molecule", "133Cs2"]),
    ({"columns": np.array([2, 1]), "r_range": (None, np.float64(9000.0))}, ["--columns", "2,1", "--r-range", ":9000.0"]),
]


@pytest.mark.parametrize("options,arguments", OPTION_SETS)
def test_read_scan_gives_brevon_decks_case(morse_scan, brevon_deck, options, arguments):
    command = brevon_deck(*arguments, str(morse_scan))
    assert command.returncode == 0, command.stderr
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        scan = brevon.read_scan(morse_scan, **options)
    assert scan.deck.encode() == command.stdout
    told = [line.decode() for line in command.stderr.splitlines()]
    def as_told(message):  # a note keeps its word, a warning's is the category
        noted = message.startswith("note: ") or ": note: " in message
        return "brevon-deck: " + (message if noted else message.replace(": ", ": warning: ", 1))
    assert [as_told(str(w.message)) for w in caught] == told
    assert all(w.category is brevon.DeckWarning and w.filename == __file__ for w in caught)
    # The arrays are the deck's points, by increasing distance.
    r, e = scan
    assert r.dtype == np.float64 and len(r) == len(e) == len(scan)
    assert np.all(np.diff(r) > 0)


@pytest.mark.parametrize("options,arguments", OPTION_SETS[:4])
def test_make_deck_of_arrays_is_brevon_decks_deck_of_the_same_points(tmp_path, brevon_deck, options, arguments):
    points = [line.split() for line in morse_lines(header=None)[1:]]
    r = np.array([float(p[0]) for p in points])[::-1]  # any order
    e = [float(p[1]) for p in points][::-1]
    scan = tmp_path / "scan"
    scan.write_text("".join(f"{a!r} {b!r}\n" for a, b in zip(r, e)))
    command = brevon_deck(*arguments, str(scan))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", brevon.DeckWarning)
        assert brevon.make_deck(r, e, **options).encode() == command.stdout


def test_make_deck_of_scans_holds_their_cases_in_order(morse_scan, brevon_deck):
    first = brevon.read_scan(morse_scan, r_unit="angstrom", e_unit="cm-1", window=5000)
    second = brevon.read_scan(morse_scan, r_unit="angstrom", e_unit="cm-1", molecule="12C16O", title="whole")
    command = brevon_deck("--r-unit", "angstrom", "--e-unit", "cm-1", "--window", "5000", str(morse_scan))
    whole = brevon_deck("--r-unit", "angstrom", "--e-unit", "cm-1", "--molecule", "12C16O", "--title", "whole",
                        str(morse_scan))
    deck = brevon.make_deck(first, second)
    assert deck.encode() == b"2\n" + command.stdout.split(b"\n", 1)[1] + whole.stdout.split(b"\n", 1)[1]
    assert second.molecule == "12C 16O" and second.npert == 0 and first.molecule is None


@pytest.mark.skipif(not os.path.exists(CO_CURVE), reason="the shared CO curve is not beside the repository")
def test_the_shared_co_curve_reads_as_the_co_example():
    scan = brevon.read_scan(CO_CURVE, r_unit="angstrom", e_unit="cm-1", window=5000, molecule="12C16O")
    assert scan.molecule == "12C 16O" and len(scan) > 20


# Refusals: the options, the file's text and the sentence brevon-deck gives.
REFUSALS = [
    ({"window": -1}, "1 2\n", "--window takes an energy of 0 or more, not '-1'"),
    ({"r_unit": "furlong"}, "1 2\n", "--r-unit 'furlong' is not a unit it knows (bohr, angstrom)"),
    ({"columns": (1, 3)}, "1 2\n", "{path}:1: the line has 2 columns; the energy is taken from column 3"),
    ({"bogus": 1}, "1 2\n", "unknown option '--bogus'"),
    ({"molecule": "Xx2"}, "1 2\n", None),
    ({}, "1 2\n1 3\n", "{path}:2: the distance 1 is already on line 1"),
    ({}, "1.0 0.1\n2.0 oops\n", None),
    ({}, "", "{path}: the file holds no points"),
    ({"norder": 9}, "\n".join(morse_lines(count=8)) + "\n", None),
]


@pytest.mark.parametrize("options,text,sentence", REFUSALS)
def test_a_refusal_is_a_value_error_with_brevon_decks_sentence(tmp_path, brevon_deck, options, text, sentence):
    path = tmp_path / "scan.txt"
    path.write_text(text)
    command = brevon_deck(*brevon._option_arguments(options), str(path))
    assert command.returncode in (1, 2)
    told = command.stderr.decode().splitlines()[0].removeprefix("brevon-deck: ").removesuffix(
        "; see brevon-deck --help")
    if sentence is not None:
        assert told == sentence.format(path=path)
    with pytest.raises(ValueError) as raised:
        brevon.read_scan(path, **options)
    assert str(raised.value) == told


@pytest.mark.parametrize("r,e,options,sentence", [
    ([1.0, 2.0, float("nan")], [1, 2, 3], {}, "scan:3: the distance nan is not a number"),
    ([1.0, 2.0, 3.0], [1, -np.inf, 3], {}, "scan:2: the energy -inf is not a number"),
    ([1.0, 2.0, 3.0, 4.0], [1, 2, 3], {}, "4 distances but 3 energies: a point takes one of each"),
    ([[1.0, 2.0], [3.0, 4.0]], [1, 2], {}, "the distances are a sequence of numbers, not an array of 2 dimensions"),
    ([3.0, 2.0, 1.0, 2.0], [1, 2, 3, 4], {}, "scan:4: the distance 2 is already on line 2"),
    ([1.0, 2.0, 3.0], [1, 0, 1], {"columns": (2, 1)},
     "--columns chooses the columns of a scan file; arrays are the distances and the energies"),
])
def test_arrays_brevon_deck_cannot_take_are_refused(r, e, options, sentence):
    with pytest.raises(ValueError) as raised:
        brevon.make_deck(r, e, **options)
    assert str(raised.value) == sentence


def test_a_file_that_cannot_be_read_raises_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        brevon.read_scan(tmp_path / "missing.txt")


@pytest.mark.parametrize("value", [object(), b"8000", {1: object()}])
def test_an_option_value_that_is_neither_text_nor_number_is_a_type_error(morse_scan, value):
    with pytest.raises(TypeError):
        brevon.read_scan(morse_scan, window=value)


def test_a_window_and_its_whole_scan_are_two_scans_of_brevon_decks_deck(morse_scan, brevon_deck):
    options = dict(r_unit="angstrom", e_unit="cm-1", window=6000, molecule="12C16O", whole_scan=True)
    command = brevon_deck(*brevon._option_arguments(options), str(morse_scan))
    assert command.returncode == 0, command.stderr
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        window, whole = brevon.read_scan(morse_scan, **options)
    assert brevon.make_deck(window, whole).encode() == command.stdout
    assert len(whole) > len(window) and whole.npert == 1 and whole.molecule is None
    assert window.masses_u == whole.masses_u == (12.0, 15.99491461957)
    told = command.stderr.decode()
    assert all(str(w.message).split(": ", 1)[1] in told for w in caught)
