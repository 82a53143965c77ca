#!/usr/bin/env python3
"""Checks a --json file against the run that wrote it.

Used by run_deck.py --json and oracle/differential.py --json; also a command:

usage: json_check.py JSON_FILE STDOUT_FILE STDERR_FILE EXIT_STATUS

What a --json file must be, whatever the deck: valid UTF-8 with whole lines
only, each a JSON object with no NaN or Infinity; one case line per finished
case, numbered 1, 2, ... in order, with exactly the documented keys in their
documented order; the run line last, its exit status, case count, status
and error those of the run. The case lines' report values (coefficients,
residual table, constants) agree with the printed report to the printed
digits, and their warnings begin with the run's own warnings about the case
on standard error, as sentences.
"""
import json
import re
import sys

CASE_KEYS = ["case", "title", "npts", "norder", "nexpnd", "npert", "initial_shift_bohr",
             "expansion_point_bohr", "coefficients", "residuals", "sum_of_squares", "sigma_hartree",
             "stable_fit", "degree_scan", "warnings"]
CONSTANTS_KEYS = ["isotopes", "reduced_mass_u", "constants", "recommended", "dunham", "levels",
                  "zero_point_energy_cm", "fundamental_cm", "b0_cm", "interpolated"]
# The keys a level has on either curve; bv_error_cm is a number or null.
LEVEL_SHARED_KEYS = ["v", "energy_cm", "term_cm", "bv_cm", "dv_cm", "hv_cm", "lv_cm", "mv_cm", "bv_error_cm",
                     "inner_turning_point_bohr", "outer_turning_point_bohr", "edge_error_cm"]
LEVEL_NUMBERS = [k for k in LEVEL_SHARED_KEYS if k not in ("v", "bv_error_cm")]
LEVEL_BUDGET = ["fit_miss_cm", "degree_move_cm", "error_budget_cm"]  # numbers or null
LEVEL_KEYS = LEVEL_SHARED_KEYS + LEVEL_BUDGET + ["trusted"]
RECOMMENDED_KEYS = ["value", "uncertainty", "degrees"]
INTERPOLATED_KEYS = ["method", "minimum_bohr", "minimum_hartree", "top_cm", "extrapolation", "levels",
                     "zero_point_energy_cm", "fundamental_cm", "b0_cm", "well_depth_cm", "de_cm", "de_uncertainty_cm",
                     "d0_cm", "d0_uncertainty_cm", "band", "jmax", "jmax_given", "temperature_k", "band_cut_at_jmax",
                     "quasibound"]
INTERPOLATED_LEVEL_KEYS = LEVEL_SHARED_KEYS + ["interpolation_error_cm", "extrapolation_error_cm", "trusted",
                                               "rotational_terms_cm", "rotational_terms_trusted", "series_terms_to_j"]
EXTRAPOLATION_KEYS = ["inner", "outer", "asymptote_hartree", "asymptote_source"]
QUASIBOUND_KEYS = ["v", "j", "energy_cm", "energy_error_cm", "width_cm", "lifetime_s", "barrier_cm"]
BAND_KEYS = ["r_branch_cm", "r_branch_strengths", "p_branch_cm", "p_branch_strengths", "rotational_lines_cm"]
STABLE_FIT_KEYS = ["coefficients", "standard_errors", "condition_number", "max_relative_difference"]
SCAN_KEYS = ["norder", "sigma_hartree", "re_angstrom", "omega_e_cm", "omega_e_x_e_cm", "alpha_e_cm", "be_mhz"]
RESIDUAL_KEYS = ["r_bohr", "energy_hartree", "fitted_hartree", "residual_hartree"]
CONSTANT_NAMES = ["re_angstrom", "be_mhz", "be_cm", "alpha_e_cm", "de_khz", "omega_e_cm", "omega_e_x_e_cm"]
DUNHAM_KEYS = ["y00", "y10", "y20", "y30", "y01", "y11", "y21", "y02", "y12", "fundamental_cm",
               "second_order_fundamental_cm"]

# The report's labels of the constants and the JSON key each one prints.
REPORT_CONSTANTS = [("Bond length (Angstroms)", "re_angstrom"), ("Rotational constant (MHz)", "be_mhz"),
                    ("Vibration-rotation constant (cm-1)", "alpha_e_cm"),
                    ("Centrifugal distortion constant (kHz)", "de_khz"),
                    ("Harmonic frequency (cm-1)", "omega_e_cm"), ("Anharmonicity constant (cm-1)", "omega_e_x_e_cm")]


# The lowest degree whose fit has the coefficients a constant's formula reads
# (alpha_e reads c3, omega_e x_e c3 and c4); below it the value is null.
LOWEST_DEGREE = {"alpha_e_cm": 3, "omega_e_x_e_cm": 4}


def reject_constant(name):
    raise ValueError("non-finite number " + name)


def printed_matches(text: str, value) -> bool:
    """Does `value` round to the printed field `text` (F or E form)?"""
    if "*" in text:
        return True  # an overflow field shows no digits
    if value is None:
        return False
    # F form, E form, or a three-digit exponent without its letter (".305898+101").
    field = re.fullmatch(r"([+-]?\d*\.(\d*))(?:E?([+-]\d+))?", text.upper())
    if field is None:
        return False
    exponent = int(field.group(3) or 0)
    unit = 10.0 ** (exponent - len(field.group(2)))
    printed = float(field.group(1)) * 10.0 ** exponent
    # A tie may round either way, whatever side of it the double lies.
    return abs(value - printed) <= 0.5 * unit * (1 + 1e-6) + 4 * 2.0 ** -52 * abs(value) + 1e-300


def case_reports(stdout: str) -> list[str]:
    """The report of each case: the text from one banner to the next."""
    return stdout.split("Program Brevon")[1:]


def check_report_values(line: dict, report: str, problems: list[str]):
    name = "case %d" % line["case"]
    lines = report.split("\n")
    try:
        start = next(i for i, text in enumerate(lines) if "The potential constants in atomic units" in text)
    except StopIteration:
        problems.append(name + ": no potential constants in the report")
        return
    printed = [text.split()[1] for text in lines[start + 1:] if len(text.split()) == 2][:len(line["coefficients"])]
    for k, (text, value) in enumerate(zip(printed, line["coefficients"])):
        if not printed_matches(text, value):
            problems.append("%s: coefficient %d is %r, the report prints %s" % (name, k, value, text))
    rule = next((i for i, text in enumerate(lines) if text.startswith("-" * 77)), None)
    if rule is not None:
        rows = lines[rule + 1:rule + 1 + len(line["residuals"])]
        for k, (text, point) in enumerate(zip(rows, line["residuals"])):
            fields = text.split()
            if len(fields) != 5:
                continue
            for field, key in zip(fields[2:], ["energy_hartree", "fitted_hartree", "residual_hartree"]):
                if not printed_matches(field, point[key]):
                    problems.append("%s: point %d %s is %r, the report prints %s" % (name, k + 1, key, point[key], field))
    if "constants" in line and line["constants"] is not None:
        block = report[report.find("Spectroscopic constants"):]
        for label, key in REPORT_CONSTANTS:
            found = re.search(re.escape(label) + r"\.* +(\S+)", block)
            value = line["constants"][key]["value"]
            if line["norder"] < LOWEST_DEGREE.get(key, 2):
                # The report's figure takes coefficients above the degree as 0.
                if line["constants"][key] != {"value": None, "standard_error": None}:
                    problems.append("%s: %s is %r at Norder %d" % (name, key, line["constants"][key],
                                                                   line["norder"]))
            elif found is None:
                problems.append("%s: no %s in the report" % (name, label))
            elif not printed_matches(found.group(1), value):
                problems.append("%s: %s is %r, the report prints %s" % (name, key, value, found.group(1)))


def run_warnings(stderr: str) -> dict[int, list[str]]:
    """The run's warnings on standard error by case, as the JSON's warnings
    carry them: begun with a capital and ended with a full stop."""
    found: dict[int, list[str]] = {}
    for case, text in re.findall(r"\r\nwarning: case (\d+): ([^\r\n]*)\r\n", stderr):
        sentence = text[:1].upper() + text[1:] if text[:1].islower() and text[:1].isascii() else text
        if not sentence.endswith((".", "?", "!")):
            sentence += "."
        found.setdefault(int(case), []).append(sentence)
    return found


def check_case_line(line: dict, expected_case: int, report: str, problems: list[str],
                    warned: list[str] | None = None):
    name = "case %d" % expected_case
    if line.get("case") != expected_case:
        problems.append("%s: the line says case %r" % (name, line.get("case")))
        return
    keys = list(line)
    # The constants' keys: of the report's (Npert 0), or of --masses.
    expected = CASE_KEYS + (CONSTANTS_KEYS if line.get("npert") == 0 or "isotopes" in line else [])
    if keys != expected:
        problems.append("%s: keys %s, expected %s" % (name, keys, expected))
        return
    if line["stable_fit"] is not None and list(line["stable_fit"]) != STABLE_FIT_KEYS:
        problems.append("%s: stable_fit keys %s" % (name, list(line["stable_fit"])))
    if any(list(row) != SCAN_KEYS for row in line["degree_scan"]):
        problems.append(name + ": degree_scan keys")
    for row in line["degree_scan"]:
        for key, degree in LOWEST_DEGREE.items():
            if row.get("norder", degree) < degree and row.get(key) is not None:
                problems.append("%s: degree_scan row %d has %s %r" % (name, row["norder"], key, row[key]))
    if any(list(point) != RESIDUAL_KEYS for point in line["residuals"]):
        problems.append(name + ": residuals keys")
    if len(line["residuals"]) != max(line["npts"], 0) or len(line["coefficients"]) != line["norder"] + 1:
        problems.append(name + ": residuals or coefficients of the wrong length")
    warned = warned or []
    if not all(isinstance(w, str) and w for w in line["warnings"]):
        problems.append(name + ": a warning that is not a sentence")
    elif len(set(line["warnings"])) != len(line["warnings"]):
        problems.append("%s: a warning said twice in %r" % (name, line["warnings"]))
    elif line["warnings"][:len(warned)] != warned:
        problems.append("%s: warnings %r do not begin with the run's %r" % (name, line["warnings"], warned))
    elif any(re.search(r"\b(nan|inf|infinity)\b", w, re.IGNORECASE) for w in line["warnings"][len(warned):]):
        # (The run's own may quote the deck's text.)
        problems.append(name + ": a warning with a number that is not one")
    whole_scan = line["title"].endswith(", whole scan") and line["nexpnd"] != 0 and line["npert"] != 0
    if "isotopes" in line and whole_scan:
        # brevon-deck's whole scan: the curve through the points alone.
        if any(line[key] is not None for key in ("constants", "recommended", "dunham", "zero_point_energy_cm",
                                                  "fundamental_cm", "b0_cm")) or line["levels"] != []:
            problems.append(name + ": the whole scan has constants or polynomial levels")
        check_interpolated(line["interpolated"], name, problems)
    elif line.get("npert") == 0 or "isotopes" in line:
        if line["constants"] is None or list(line["constants"]) != CONSTANT_NAMES or any(
                list(v) != ["value", "standard_error"] for v in line["constants"].values()):
            problems.append(name + ": constants keys")
        if line["dunham"] is not None and list(line["dunham"]) != DUNHAM_KEYS:
            problems.append(name + ": dunham keys")
        if [list(i) for i in line["isotopes"]] != [["number", "label", "mass_u"]] * 2:
            problems.append(name + ": isotopes keys")
        check_levels(line, name, problems)
        check_recommended(line, name, problems)
        check_interpolated(line["interpolated"], name, problems)
    if not problems:
        check_report_values(line, report, problems)


def check_levels(line: dict, name: str, problems: list[str]):
    """The levels' keys, numbering, order and trust rule, and the summaries
    that rest on them."""
    levels = line["levels"]
    if any(list(level) != LEVEL_KEYS for level in levels):
        problems.append(name + ": levels keys")
        return
    if [level["v"] for level in levels] != list(range(len(levels))):
        problems.append(name + ": levels not numbered v = 0, 1, ...")
        return
    for level in levels:
        if any(not isinstance(level[k], float) for k in LEVEL_NUMBERS) or any(
                level[k] is not None and not isinstance(level[k], float) for k in LEVEL_BUDGET):
            problems.append("%s: level %d has a value that is not a number" % (name, level["v"]))
            return
        check_level_budget(level, name, problems)
        check_bv_error(level, "error_budget_cm", name, problems)
        if not level["inner_turning_point_bohr"] < level["outer_turning_point_bohr"]:
            problems.append("%s: level %d turning points out of order" % (name, level["v"]))
        if abs(level["term_cm"] - (level["energy_cm"] - levels[0]["energy_cm"])) > 1e-9 * abs(level["energy_cm"]):
            problems.append("%s: level %d term_cm is not its energy above v = 0" % (name, level["v"]))
    if any(b["energy_cm"] <= a["energy_cm"] for a, b in zip(levels, levels[1:])):
        problems.append(name + ": levels not in rising order")
    ground = levels[0] if levels and levels[0]["trusted"] else None
    first = levels[1] if ground and len(levels) > 1 and levels[1]["trusted"] else None
    expected = {"zero_point_energy_cm": ground and ground["energy_cm"], "b0_cm": ground and ground["bv_cm"],
                "fundamental_cm": first and first["energy_cm"] - ground["energy_cm"]}
    for key, want in expected.items():
        got = line[key]
        if (got is None) != (want is None) or (got is not None and abs(got - want) > 1e-9 * abs(want)):
            problems.append("%s: %s is %r, the levels give %r" % (name, key, got, want))


def check_bv_error(level: dict, energy_error: str, name: str, problems: list[str]):
    """Bv's error comes from the same sources as the energy's: a
    non-negative number exactly where the energy's error is one."""
    bv_error = level["bv_error_cm"]
    if (bv_error is None) != (level[energy_error] is None) or (
            bv_error is not None and not (isinstance(bv_error, float) and bv_error >= 0)):
        problems.append("%s: level %d bv_error_cm %r with %s %r" % (name, level["v"], bv_error, energy_error,
                                                                   level[energy_error]))


def check_level_budget(level: dict, name: str, problems: list[str]):
    """The trust rule: an edge error below 0.01 cm-1, an error budget
    (edge error + the fit's miss where the level lives + its move at the
    higher degrees) below 0.01 cm-1 or 1e-5 of the level's energy, and Bv's
    error at most 1e-5 of Bv."""
    edge, miss, move, budget = (level[k] for k in ["edge_error_cm"] + LEVEL_BUDGET)
    if edge < 0 or any(x is not None and x < 0 for x in (miss, move, budget)):
        problems.append("%s: level %d has a negative error" % (name, level["v"]))
    if budget is not None:
        parts = edge + (miss if miss is not None else float("nan")) + (move or 0.0)
        if not abs(budget - parts) <= 1e-9 * max(budget, 1e-300):
            problems.append("%s: level %d error budget %r is not the sum of its parts %r" % (name, level["v"],
                                                                                          budget, parts))
    allowed = max(0.01, 1e-5 * level["energy_cm"])
    bv_held = level["bv_error_cm"] is not None and level["bv_error_cm"] <= 1e-5 * level["bv_cm"]
    if level["trusted"] != (edge < 0.01 and budget is not None and budget < allowed and bv_held):
        problems.append("%s: level %d trusted %r with edge error %r and error budget %r" % (
            name, level["v"], level["trusted"], edge, budget))


def check_recommended(line: dict, name: str, problems: list[str]):
    """Each recommended value is the scan's value at one of its degrees, and
    its uncertainty covers the scan's values at all of them."""
    recommended = line["recommended"]
    if recommended is None or list(recommended) != CONSTANT_NAMES or any(
            list(v) != RECOMMENDED_KEYS for v in recommended.values()):
        problems.append(name + ": recommended keys")
        return
    scan = {row["norder"]: row for row in line["degree_scan"]}
    for key, entry in recommended.items():
        value, uncertainty, degrees = entry["value"], entry["uncertainty"], entry["degrees"]
        if (value is None) != (uncertainty is None) or (value is None) != (degrees == []):
            problems.append("%s: recommended %s is %r" % (name, key, entry))
            continue
        if value is None:
            continue
        if degrees != sorted(set(degrees)) or any(d not in scan for d in degrees) or not uncertainty >= 0:
            problems.append("%s: recommended %s is %r" % (name, key, entry))
            continue
        if key not in SCAN_KEYS:
            continue
        values = [scan[d][key] for d in degrees]
        if None in values or value not in values or any(abs(v - value) > uncertainty for v in values):
            problems.append("%s: recommended %s %r does not cover the scan's %r at Norder %r" % (
                name, key, entry, values, degrees))


def check_interpolated(found, name: str, problems: list[str]):
    """The levels of the curve through the points: keys, numbering, the
    trust rule over both errors, the terms from E(v, 0) up, and the
    summaries and band lines that rest on the trusted levels."""
    if found is None:
        return
    if list(found) != INTERPOLATED_KEYS:
        problems.append("%s: interpolated keys %s" % (name, list(found)))
        return
    levels = found["levels"]
    if any(list(level) != INTERPOLATED_LEVEL_KEYS for level in levels):
        problems.append(name + ": interpolated levels keys")
        return
    if [level["v"] for level in levels] != list(range(len(levels))):
        problems.append(name + ": interpolated levels not numbered v = 0, 1, ...")
        return
    extrapolation = found["extrapolation"]
    if list(extrapolation) != EXTRAPOLATION_KEYS or any(
            list(extrapolation[end]) != ["form", "parameters"] for end in ("inner", "outer")):
        problems.append("%s: extrapolation keys %s" % (name, extrapolation))
        return
    if extrapolation["asymptote_source"] not in ("points", "given", "fitted tail", None) or (
            extrapolation["asymptote_source"] is None) != (found["de_cm"] is None):
        problems.append("%s: asymptote source %r with De %r" % (name, extrapolation["asymptote_source"], found["de_cm"]))
    for level in levels:
        check_bv_error(level, "interpolation_error_cm", name, problems)
        error, beyond = level["interpolation_error_cm"], level["extrapolation_error_cm"]
        both = error + beyond if error is not None and beyond is not None else None
        if level["trusted"] != (both is not None and both < 0.01):
            problems.append("%s: interpolated level %d trusted %r with errors %r and %r" % (
                name, level["v"], level["trusted"], error, beyond))
        terms = level["rotational_terms_cm"]
        trusted_terms = level["rotational_terms_trusted"]
        if len(trusted_terms) != len(terms) or any(t and not level["trusted"] for t in trusted_terms) or any(
                b and not a for a, b in zip(trusted_terms[1:], trusted_terms[2:])):
            problems.append("%s: interpolated level %d term trust %r" % (name, level["v"], trusted_terms))
        if not 0 <= level["series_terms_to_j"] < max(len(terms), 1):
            problems.append("%s: interpolated level %d series_terms_to_j %r" % (name, level["v"],
                                                                              level["series_terms_to_j"]))
        if not terms or terms[0] != level["energy_cm"] or any(b <= a for a, b in zip(terms, terms[1:])):
            problems.append("%s: interpolated level %d terms do not rise from its energy" % (name, level["v"]))
        if found["top_cm"] is not None and any(t >= found["top_cm"] for t in terms):
            problems.append("%s: interpolated level %d has a term above the top" % (name, level["v"]))
    ground = levels[0] if levels and levels[0]["trusted"] else None
    first = levels[1] if ground and len(levels) > 1 and levels[1]["trusted"] else None
    expected = {"zero_point_energy_cm": ground and ground["energy_cm"], "b0_cm": ground and ground["bv_cm"],
                "fundamental_cm": first and first["energy_cm"] - ground["energy_cm"],
                "d0_cm": ground and found["de_cm"] is not None and found["de_cm"] - ground["energy_cm"] or None,
                "well_depth_cm": found["de_cm"]}
    for key, want in expected.items():
        got = found[key]
        if (got is None) != (want is None) or (got is not None and abs(got - want) > 1e-9 * abs(want)):
            problems.append("%s: interpolated %s is %r, the levels give %r" % (name, key, got, want))
    for level in found["quasibound"]:
        if list(level) != QUASIBOUND_KEYS or not level["j"] >= 1 or not level["width_cm"] > 0 or abs(
                level["lifetime_s"] * level["width_cm"] / 5.308837e-12 - 1) > 1e-6:
            problems.append("%s: quasibound level %r" % (name, level))
        elif found["de_cm"] is None or not found["de_cm"] < level["energy_cm"] < level["barrier_cm"]:
            problems.append("%s: quasibound level %r not between the asymptote and its barrier" % (name, level))
    band = found["band"]
    if (band is None) != (ground is None):
        problems.append("%s: interpolated band %r with v = 0 trusted %r" % (name, band is not None, ground is not None))
        return
    if band is None:
        return
    if list(band) != BAND_KEYS:
        problems.append("%s: band keys %s" % (name, list(band)))
        return
    e0 = ground["rotational_terms_cm"]
    lines = [b - a for a, b in zip(e0, e0[1:])]
    if any(abs(a - b) > 1e-9 * abs(b) for a, b in zip(band["rotational_lines_cm"], lines)) or len(lines) != len(
            band["rotational_lines_cm"]):
        problems.append(name + ": rotational lines are not the differences of the terms of v = 0")
    if (band["r_branch_cm"] is None) != (first is None):
        problems.append(name + ": band branches without a trusted v = 1, or missing with one")
    if first is not None:
        e1 = first["rotational_terms_cm"]
        r = [e1[j + 1] - e0[j] for j in range(min(len(e0), len(e1) - 1))]
        p = [e1[j - 1] - e0[j] for j in range(1, min(len(e0), len(e1) + 1))]
        for key, want in (("r_branch_cm", r), ("p_branch_cm", p)):
            got = band[key]
            if len(got) != len(want) or any(abs(a - b) > 1e-9 * abs(b) for a, b in zip(got, want)):
                problems.append("%s: %s is not E(1, J -+ 1) - E(0, J)" % (name, key))
        strengths = band["r_branch_strengths"] + band["p_branch_strengths"]
        if strengths and (max(strengths) != 1.0 or min(strengths) <= 0.0):
            problems.append(name + ": band strengths are not relative to the strongest line")


def expected_end(stdout: str, stderr: str):
    """(status, error) of the run line, from the legacy outputs."""
    numbered = re.search(r"run-time error ([FM]\d{4}): [^\r\n]*\r\n- ([^\r\n]*)", stderr)
    if numbered:
        return "error", "%s: %s" % (numbered.group(1), numbered.group(2))
    sentence = re.search(r"input error: ([^\r\n]*)", stderr)
    if sentence:
        return "error", sentence.group(1)
    if stdout.endswith("Singular matrix in POLYFIT\r\n\r\n") or stdout.endswith("Singular matrix in POLYFIT\r\n"):
        return "error", "Singular matrix in POLYFIT"
    return "normal", None


def case_lines(json_bytes: bytes) -> list[dict]:
    """The case lines of a --json file that check() found sound."""
    return [json.loads(t) for t in json_bytes.decode("utf-8")[:-1].split("\n")][:-1]


def check(json_bytes: bytes, stdout: bytes, stderr: bytes, status: int) -> list[str]:
    problems: list[str] = []
    try:
        text = json_bytes.decode("utf-8")
    except UnicodeDecodeError as error:
        return ["not UTF-8: %s" % error]
    if not text.endswith("\n"):
        return ["the file does not end with a whole line"]
    try:
        lines = [json.loads(t, parse_constant=reject_constant) for t in text[:-1].split("\n")]
    except ValueError as error:
        return ["a line is not JSON: %s" % error]
    *cases, run = lines
    if list(run) != ["run"] or list(run["run"]) != ["status", "exit_status", "cases_completed", "error"]:
        return ["the last line is not the run line: %r" % run]
    report = stdout.decode("latin-1")
    reports = case_reports(report)
    warned = run_warnings(stderr.decode("utf-8", errors="replace"))
    for k, line in enumerate(cases, start=1):
        check_case_line(line, k, reports[k - 1] if k <= len(reports) else "", problems, warned.get(k, []))
    run = run["run"]
    # Standard error is UTF-8 text: a message shows deck bytes of no UTF-8
    # character escaped.
    want_status, want_error = expected_end(report, stderr.decode("utf-8"))
    if run["exit_status"] != status:
        problems.append("run line exit_status %r, the run's %d" % (run["exit_status"], status))
    if run["cases_completed"] != len(cases):
        problems.append("run line cases_completed %r, %d case lines" % (run["cases_completed"], len(cases)))
    if (run["status"], run["error"]) != (want_status, want_error):
        problems.append("run line ends %r %r, the run %r %r" % (run["status"], run["error"], want_status, want_error))
    return problems


def main() -> int:
    json_path, out_path, err_path, status = sys.argv[1:5]
    with open(json_path, "rb") as j, open(out_path, "rb") as o, open(err_path, "rb") as e:
        problems = check(j.read(), o.read(), e.read(), int(status))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
