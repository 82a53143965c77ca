"""brevon.analyse: arrays in, the case's result out, equal to the command's JSON line for the same deck."""
import copy
import glob
import math
import os
import warnings

import numpy as np
import pytest

import brevon
from conftest import EXAMPLES, morse_lines

# The molecules of the example decks' isotope numbers, in brevon-deck's notation.
MOLECULES = {(1, 1): "H2", (12, 16): "12C16O", (1, 19): "1H19F"}


def read_deck(path):
    """The one case of an example deck: its title, control values, expansion point, points and isotopes."""
    with open(path) as file:
        lines = file.read().splitlines()
    npts, norder, nexpnd, npert = (int(field) for field in lines[2].split())
    points = np.array([[float(field) for field in line.split()] for line in lines[4:4 + npts]])
    isotopes = tuple(int(field) for field in lines[4 + npts].split()) if npert == 0 else None
    return dict(title=lines[1], norder=norder, nexpnd=nexpnd, shift=float(lines[3]),
                molecule=MOLECULES[isotopes] if isotopes else None), points[:, 0], points[:, 1]


@pytest.mark.parametrize("path", sorted(glob.glob(os.path.join(EXAMPLES, "*.deck"))), ids=os.path.basename)
def test_an_example_curve_analysed_from_arrays_is_the_commands_json_line(path, command):
    options, r, e = read_deck(path)
    with open(path) as file:
        deck = file.read()
    assert brevon.make_deck(r, e, **options) == deck
    result = brevon.analyse(r, e, **options)
    assert result.to_dict() == command(deck).json_lines[0]
    assert result.error is None and result.run.exit_status == 0


def scan_points(**options):
    lines = morse_lines(**options)[2:]
    return np.array([[float(field) for field in line.split()] for line in lines]).T


# Keyword options of analyse, and brevon-deck's and brevon's arguments for the same run.
HF_MASSES = ["--masses", "1.00782503223,18.99840316273"]
ANALYSES = [
    (dict(r_unit="angstrom", e_unit="cm-1", molecule="12C16O", window=9000),
     ["--r-unit", "angstrom", "--e-unit", "cm-1", "--molecule", "12C16O", "--window", "9000"], []),
    (dict(r_unit="angstrom", e_unit="cm-1", molecule="12C16O", window=20000, norder=6, nexpnd=1, shift=1.1),
     ["--r-unit", "angstrom", "--e-unit", "cm-1", "--molecule", "12C16O", "--window", "20000", "--norder", "6",
      "--nexpnd", "1", "--shift", "1.1"], []),
    (dict(r_unit="angstrom", e_unit="cm-1", r_range=(0.95, 1.4)),
     ["--r-unit", "angstrom", "--e-unit", "cm-1", "--r-range", "0.95:1.4"], []),
    # Masses the isotope table has no slot for, given to the analysis alone.
    (dict(r_unit="angstrom", e_unit="cm-1", window=12000, masses=(1.00782503223, 18.99840316273)),
     ["--r-unit", "angstrom", "--e-unit", "cm-1", "--window", "12000"], HF_MASSES),
    # A molecule whose 85Rb the isotope table lacks: the analysis takes its masses, as brevon-deck says.
    (dict(r_unit="angstrom", e_unit="cm-1", window=12000, molecule="85Rb2"),
     ["--r-unit", "angstrom", "--e-unit", "cm-1", "--window", "12000", "--molecule", "85Rb2"],
     ["--masses", "1:84.9117897379,84.9117897379"]),
]


@pytest.mark.filterwarnings("ignore::brevon.DeckWarning")  # a CO-shaped curve named Rb2 is told it is short
@pytest.mark.parametrize("options,deck_arguments,run_arguments", ANALYSES)
def test_arrays_in_other_units_give_the_json_line_of_brevon_decks_deck(tmp_path, brevon_deck, command, options,
                                                                       deck_arguments, run_arguments):
    r, e = scan_points()
    scan = tmp_path / "scan"
    scan.write_text("".join(f"{a!r} {b!r}\n" for a, b in zip(r, e)))
    deck = brevon_deck(*deck_arguments, "--title", "a Morse curve", str(scan)).stdout
    result = brevon.analyse(r, e, title="a Morse curve", **options)
    assert result.to_dict() == command(deck, *run_arguments).json_lines[0]
    if run_arguments:
        assert result.constants.omega_e_cm.value > 0 and result.npert == 1
        assert any("--masses" in warning for warning in result.warnings)


def test_the_fields_are_attributes_with_numpy_arrays_for_lists_of_numbers():
    options, r, e = read_deck(os.path.join(EXAMPLES, "co.deck"))
    result = brevon.analyse(list(r), tuple(e), **options)  # any sequence
    data = result.to_dict()
    assert result.npts == data["npts"] == len(r)
    assert isinstance(result.coefficients, np.ndarray) and result.coefficients.dtype == np.float64
    assert result.coefficients.tolist() == data["coefficients"]
    omega_e = result.constants.omega_e_cm
    assert (omega_e.value, omega_e.standard_error) == (data["constants"]["omega_e_cm"]["value"],
                                                       data["constants"]["omega_e_cm"]["standard_error"])
    # A list of objects is a table: rows by index, columns as arrays (null as nan).
    assert len(result.residuals) == len(r)
    assert result.residuals.r_bohr.tolist() == [row["r_bohr"] for row in data["residuals"]]
    assert result.residuals[3].energy_hartree == data["residuals"][3]["energy_hartree"]
    scan_omega = result.degree_scan.omega_e_x_e_cm
    assert [None if np.isnan(v) else v for v in scan_omega] == [row["omega_e_x_e_cm"] for row in data["degree_scan"]]
    assert result.levels.v.dtype == np.int64 and result.levels.trusted.dtype == bool
    assert result.warnings == data["warnings"] and isinstance(result.warnings, list)
    assert "constants" in dir(result)
    with pytest.raises(AttributeError, match="no 'omega'"):
        result.omega
    # to_dict() is a copy: changing it changes nothing of the result.
    data["npts"] = -1
    assert result.to_dict()["npts"] == len(r)
    assert copy.copy(result).to_dict() == result.to_dict()
    assert copy.deepcopy(result.constants) == result.constants


def test_a_case_the_legacy_run_does_not_finish_carries_its_error():
    with pytest.warns(brevon.DeckWarning, match="^scan:3: the lowest point is the last") as told:
        result = brevon.analyse([1.0, 2.0, 3.0], [1e300, 1e300, -1e300], norder=2)
    assert told[0].filename == __file__  # told where the user called it
    assert result.error == "M6104: floating-point error: overflow"
    assert result.run.exit_status == 1 and b"M6104" in result.run.standard_error
    assert result.to_dict() == {}
    with pytest.raises(AttributeError, match="the run ended before it was complete"):
        result.constants


@pytest.mark.parametrize("r,e,options,sentence", [
    ([1.0, 2.0], [0.1, 0.0], {}, "scan: 2 points are kept (lines 1 to 2); the default degree 2 needs at least 3"),
    ([1.0, 2.0, 3.0], [0.1, 0.0, 0.1], {"molecule": "Zz2"}, "--molecule 'Zz2': 'Zz' is not an element symbol"),
    ([1.0, 2.0, 3.0], [0.1, 0.0, 0.1], {"r_unit": "nm"}, "--r-unit 'nm' is not a unit it knows (bohr, angstrom)"),
    ([1.0, 2.0, 3.0], [0.1, 0.0, 0.1], {"masses": (1.0, -2.0)},
     "'--masses' takes two atomic masses in u, A,B (or K:A,B for case K), not '1.0,-2.0'"),
])
def test_input_brevon_deck_refuses_is_a_value_error_with_its_sentence(r, e, options, sentence):
    with pytest.raises(ValueError) as raised:
        brevon.analyse(r, e, **options)
    assert str(raised.value) == sentence


def test_in_a_notebook_a_result_shows_the_pages_section_for_its_case(command):
    options, r, e = read_deck(os.path.join(EXAMPLES, "hf.deck"))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        result = brevon.analyse(r, e, **options)
    with open(os.path.join(EXAMPLES, "hf.deck")) as file:
        page = command(file.read()).page
    start = page.index('<section class="case"')
    section = page[start:page.index("</section>", start) + len("</section>")]
    assert section in result.page()
    shown = result._repr_html_()
    assert shown.startswith("<iframe") and "srcdoc=" in shown
    import html
    assert html.escape(section, quote=True) in shown


def test_a_window_and_its_whole_scan_are_two_results_with_the_levels_of_both(tmp_path, brevon_deck, command):
    r, e = scan_points()
    scan = tmp_path / "scan"
    scan.write_text("".join(f"{a!r} {b!r}\n" for a, b in zip(r, e)))
    options = dict(r_unit="angstrom", e_unit="cm-1", window=6000, molecule="12C16O")
    deck = brevon_deck(*brevon._option_arguments(options), "--whole-scan", str(scan)).stdout
    # The whole scan's case has no constants in the report: its levels take the masses brevon-deck names.
    expected = command(deck, "--masses", "2:12.0,15.99491461957").json_lines
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", brevon.DeckWarning)
        window, whole = brevon.analyse(r, e, whole_scan=True, title=None, **options)
    assert [window.to_dict(), whole.to_dict()] == expected[:2]
    # The whole scan has the curve through the points' levels, and no polynomial carried over it.
    case = whole.to_dict()
    assert whole.npert == 1 and case["constants"] is None and case["levels"] == []
    assert len(case["interpolated"]["levels"]) > 0


def test_the_table_of_constants_names_the_keys_of_the_results_and_the_reports_figures():
    with open(os.path.join(EXAMPLES, "co.deck"), "rb") as deck:
        run = brevon.run(deck.read())
    result = run.cases[0]
    keys = [c.key for c in brevon.CONSTANTS]
    assert keys == list(result.constants) == list(result.recommended)
    assert set(result.degree_scan.columns) >= set(keys) - {"be_cm", "de_khz"}
    # The report's edit list: F9.5, F9.1, F9.5, F9.2, F9.2, F9.2, and no B_e in cm-1.
    assert [c.printed_decimals for c in brevon.CONSTANTS] == [5, 1, None, 5, 2, 2, 2]
    assert [c.lowest_degree for c in brevon.CONSTANTS] == [0, 0, 0, 3, 2, 2, 4]
    report = run.report.decode()
    labels = {"re_angstrom": "Bond length (Angstroms)", "be_mhz": "Rotational constant (MHz)",
              "alpha_e_cm": "Vibration-rotation constant (cm-1)", "de_khz": "Centrifugal distortion constant (kHz)",
              "omega_e_cm": "Harmonic frequency (cm-1)", "omega_e_x_e_cm": "Anharmonicity constant (cm-1)"}
    for c in brevon.CONSTANTS:
        if c.printed_decimals is None:
            continue
        line = next(line for line in report.splitlines() if labels[c.key] in line)
        printed = float(line.split()[-1])
        assert printed == round(result.constants[c.key].value, c.printed_decimals), c.key
        assert labels[c.key].startswith(c.name)


def test_jmax_and_temperature_reach_the_analysis_and_a_cut_band_says_so():
    # An HF-like Morse curve; B0 about 20 cm-1: at 77 K v = 0 falls below 1e-3 of J = 0's by J = 4
    # (20.5 x 4 x 5 = 410 cm-1 > 53.5 x ln 1000 = 370 cm-1; J = 3 gives 246), by J = 8 at 296 K
    # (20.5 x 8 x 9 = 1476 > 205.75 x ln 1000 = 1421; J = 7 gives 1148).
    r = [1.2 + 0.02 * i for i in range(60)]
    e = [0.225 * (1 - math.exp(-1.17 * (x - 1.733))) ** 2 for x in r]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", brevon.DeckWarning)
        default, cold, given = (brevon.analyse(r, e, molecule="HF", **options).to_dict()["interpolated"]
                                for options in ({}, {"jmax": "auto", "temperature": 77}, {"jmax": 5}))
    assert (default["jmax"], default["jmax_given"], default["temperature_k"]) == (8, False, 296.0)
    assert (cold["jmax"], cold["temperature_k"], cold["band_cut_at_jmax"]) == (4, 77.0, False)
    assert (given["jmax"], given["jmax_given"], given["band_cut_at_jmax"]) == (5, True, True)
