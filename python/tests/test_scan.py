"""brevon.scan: the JSON line of brevon-scan, from a file or from arrays, and its refusals."""
import json
import math
import subprocess

import numpy as np
import pytest

import brevon
from conftest import EXAMPLES, morse_lines, program


def command_lines(tmp_path, *arguments):
    out = tmp_path / "scan.json"
    ran = subprocess.run([program("brevon-scan"), "--json", str(out), *arguments], capture_output=True, timeout=60)
    return ran, out.read_text().splitlines()


@pytest.mark.parametrize("options, arguments", [
    ({}, []),
    ({"molecule": "CO", "window": 6000, "jmax": 12, "temperature": 77.5, "jobs": 2},
     ["--molecule", "CO", "--window", "6000", "--jmax", "12", "--temperature", "77.5"]),
])
def test_a_scan_file_gives_the_commands_line_byte_for_byte(tmp_path, morse_scan, options, arguments):
    ran, lines = command_lines(tmp_path, *arguments, str(morse_scan))
    result = brevon.scan(str(morse_scan), **options)
    assert ran.returncode == 0
    assert result.json_line == lines[0] + "\n"
    assert result.to_dict() == json.loads(lines[0])
    assert result.summary.encode() == ran.stdout


def test_the_bundled_scan_and_arrays_read_as_the_same_points(tmp_path):
    path = f"{EXAMPLES}/h2-scan.txt"
    ran, lines = command_lines(tmp_path, path)
    from_file = brevon.scan(path)
    assert from_file.to_dict() == json.loads(lines[0])
    assert from_file.scan.molecule == "1H1H" and all(from_file.curve.levels.trusted)
    r = [float(line.split()[0]) for line in open(path) if line.strip() and not line.startswith("#")]
    e = [float(line.split()[1]) for line in open(path) if line.strip() and not line.startswith("#")]
    from_arrays = brevon.scan(np.array(r), e, molecule="H2")
    assert from_arrays.scan.file == "scan" and brevon.scan((r, e), molecule="H2").to_dict() == from_arrays.to_dict()
    assert from_arrays.curve == from_file.curve and from_arrays.fit.constants == from_file.fit.constants
    assert "<section" in from_file.page()


def test_refusals_are_value_errors_with_the_commands_sentence(tmp_path):
    bad = tmp_path / "bad.txt"
    bad.write_text("\n".join(morse_lines()[:5] + ["1.0 x"]) + "\n")
    with pytest.raises(ValueError, match=r"bad.txt:6: the energy 'x' \(column 2\) is not a number"):
        brevon.scan(bad)
    with pytest.raises(ValueError, match="unknown option '--bogus'"):
        brevon.scan(bad, bogus=1)
    with pytest.raises(ValueError, match="--json"):
        brevon.scan(bad, json="out.json")
    with pytest.raises(ValueError, match="a point takes one of each"):
        brevon.scan([1.0, 2.0], [0.0])
    with pytest.raises(OSError):
        brevon.scan(tmp_path / "absent.txt")


def test_a_dipole_column_gives_transitions_with_numpy_columns(tmp_path):
    lines = morse_lines(header="Distance (Angstrom)  Energy (cm-1)  mu (D)")
    with_dipole = [lines[0], lines[1]] + [f"{line}  {0.1 + 2.5 * (float(line.split()[0]) - 1.128):.6f}"
                                          for line in lines[2:]]
    path = tmp_path / "co.txt"
    path.write_text("\n".join(with_dipole) + "\n")
    ran, command = command_lines(tmp_path, "--molecule", "CO", "--vmax", "2", "--jmax", "3", str(path))
    result = brevon.scan(str(path), molecule="CO", vmax=2, jmax=3)
    assert ran.returncode == 0 and result.to_dict() == json.loads(command[0])
    transitions = result.transitions
    assert transitions.dipole_unit == "debye" and transitions.temperature_k == 296.0
    nu = transitions.lines.wavenumber_cm
    assert isinstance(nu, np.ndarray) and nu.dtype == float and len(nu) == 27 and np.all(np.diff(nu) >= 0)
    assert isinstance(transitions.lines.v_upper, np.ndarray) and transitions.lines.v_upper.dtype == np.int64
    assert np.isnan(transitions.lifetimes_s.lifetime_s[0]) and np.all(transitions.lifetimes_s.lifetime_s[1:] > 0)
    with pytest.raises(ValueError, match="--exomol"):
        brevon.scan(str(path), molecule="CO", exomol=str(tmp_path / "co"))


def test_an_upper_curve_gives_the_franck_condon_factors(tmp_path, morse_scan):
    upper = tmp_path / "upper.txt"
    upper.write_text("\n".join(morse_lines(low=0.85, high=1.9, header="Distance (Angstrom)  Energy (cm-1)")
                               ).replace("# a scan", "# an upper scan") + "\n")
    result = brevon.scan(str(morse_scan), molecule="CO", jmax=0, upper=str(upper), te=40000)
    ran, command = command_lines(tmp_path, "--molecule", "CO", "--jmax", "0", "--upper", str(upper), "--te", "40000",
                                 str(morse_scan))
    assert ran.returncode == 0 and result.to_dict() == json.loads(command[0])
    bands = result.franck_condon
    factors = np.array(bands["factors"])
    assert factors.shape == (len(bands.upper_levels), len(bands.lower_levels)) and bands.te_cm == 40000.0
    assert abs(factors[0, 0] - 1.0) < 1e-6  # the same curve: the identity
    assert result.transitions is None  # no dipole column
