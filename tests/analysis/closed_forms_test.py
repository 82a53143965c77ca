#!/usr/bin/env python3
"""The numbers of --json against closed forms, computed here in exact and
50-digit arithmetic, on decks made from curves whose constants are known.

usage: closed_forms_test.py PROGRAM SCRATCH_DIR

- The Taylor polynomial of a Morse curve to degree 6, fitted at degree 6: the
  fit is the curve, so Dunham's a_n are Morse's (a1 = -beta, a2 = 7 beta^2/12,
  a3 = -beta^3/4, a4 = 31 beta^4/360) and Y10 = omega_e, Y20 = -omega_e x_e =
  -Be beta^2, Y30 = 0, Y11 = -alpha_e = 6 Be^2 (1 - beta)/omega_e,
  Y02 = -4 Be^3/omega_e^2 (Pekeris; the brackets of Y10 and Y30 vanish).
- A polynomial of degree 8 with unrelated coefficients on a curve 100 hartree
  down, fitted at degree 8: every Y against Dunham's formulas evaluated on
  the exact a_n, and the constants against the perturbation formulas.
- The same curves at degrees 2 and 3: the constants whose formulas read a
  coefficient above the degree are null, value and error bar.
- An exact Morse curve of a heavy molecule (I2-like) on a window up to 0.3 De,
  fitted at degree 12: every trusted level within 0.02 cm-1 of
  omega_e (v + 1/2) - omega_e x_e (v + 1/2)^2 and every level within its
  edge error of it, the fundamental, B0 within 1e-4 of Pekeris'
  B_e - alpha_e/2, and B_v, D_v of the low levels against Dunham's series of
  the curve (which checks Y01, Y21 and Y12 as well).

omega_e and B_e come from the physical constants the manual names:
omega_e = sqrt(E_h k / (a_0^2 mu)) / (2 pi c), B_e = h / (8 pi^2 mu r_e^2 c),
with mu the reported reduced mass (u) over N_A.
"""
import json
import math
import os
import shutil
import subprocess
import sys
from decimal import Decimal as D, getcontext
from fractions import Fraction as F

getcontext().prec = 50

NA = D("6.0221367e23")
A0_M = D("0.529177249e-10")
EH = D("4.3597482e-18")
C = D("29979245800")
H = D("6.6260755e-34")
PI = D("3.14159265358979323846264338327950288419716939937510")
HARTREE_CM = EH / (H * C)

FAILURES = []


def fail(what, message):
    FAILURES.append(f"{what}: {message}")
    print(f"FAIL {what}: {message}")


def dec(value):
    """A Fraction or a float as a Decimal, exactly."""
    value = F(value)
    return D(value.numerator) / D(value.denominator)


def harmonic(c2, mu_u):
    """omega_e (cm-1) of the quadratic coefficient c2 (hartree/bohr^2)."""
    mu_kg = D(mu_u) / (NA * 1000)
    return (EH * 2 * dec(c2) / (A0_M * A0_M) / mu_kg).sqrt() / (2 * PI * C)


def rotational(re_bohr, mu_u):
    """B_e (cm-1) at re (bohr)."""
    mu_kg = D(mu_u) / (NA * 1000)
    re_m = dec(re_bohr) * A0_M
    return H / (8 * PI * PI * mu_kg * re_m * re_m * C)


def dunham(be, we, a):
    """Dunham's Y(l,j) of the a_n (J. L. Dunham, Phys. Rev. 41, 721 (1932))."""
    a1, a2, a3, a4 = a
    return {
        "y00": be / 8 * (3 * a2 - D(7) / 4 * a1 ** 2),
        "y10": we * (1 + be ** 2 / (4 * we ** 2) * (25 * a4 - D(95) / 2 * a1 * a3 - D(67) / 4 * a2 ** 2
                                                    + D(459) / 8 * a1 ** 2 * a2 - D(1155) / 64 * a1 ** 4)),
        "y20": D(3) / 2 * be * (a2 - D(5) / 4 * a1 ** 2),
        "y30": be ** 2 / (2 * we) * (10 * a4 - 35 * a1 * a3 - D(17) / 2 * a2 ** 2 + D(225) / 4 * a1 ** 2 * a2
                                     - D(705) / 32 * a1 ** 4),
        "y01": be * (1 + be ** 2 / (2 * we ** 2) * (15 + 14 * a1 - 9 * a2 + 15 * a3 - 23 * a1 * a2
                                                    + D(21) / 2 * (a1 ** 2 + a1 ** 3))),
        "y11": 6 * be ** 2 * (1 + a1) / we,
        "y21": 6 * be ** 3 / we ** 2 * (5 + 10 * a1 - 3 * a2 + 5 * a3 - 13 * a1 * a2
                                        + D(15) / 2 * (a1 ** 2 + a1 ** 3)),
        "y02": -4 * be ** 3 / we ** 2,
        "y12": -6 * be ** 4 / we ** 3 * (19 + 18 * a1 + 9 * a1 ** 2 - 8 * a2),
    }


def deck(title, points, norder, shift, isotopes, nexpnd=0):
    lines = ["1", title, f"{len(points)} {norder} {nexpnd} 0", repr(shift)]
    lines += [f"{r!r} {e!r}" for r, e in points]
    lines.append(isotopes)
    return ("\n".join(lines) + "\n").encode()


def run(program, scratch, deck_bytes):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    result = subprocess.run([program, "--json", "out.json"], input=deck_bytes, capture_output=True, cwd=scratch,
                            timeout=120)
    if result.returncode != 0:
        raise RuntimeError(f"exit status {result.returncode}: {result.stderr[-300:]!r}")
    with open(os.path.join(scratch, "out.json")) as f:
        return json.loads(f.readline())


def close(what, got, want, tolerance):
    if got is None or abs(D(got) - D(want)) > D(tolerance):
        fail(what, f"{got!r}, expected {float(want)!r} within {tolerance}")


def polynomial_points(c, re, offset, rs):
    """(r, E) with E = offset + sum c_k (r - re)^k, exact then rounded."""
    out = []
    for r in rs:
        y = F(r) - F(re)
        out.append((r, float(F(offset) + sum(F(ck) * y ** k for k, ck in enumerate(c)))))
    return out


def spread(first, last, count):
    return [first + (last - first) * k / (count - 1) for k in range(count)]


def check_morse_taylor(program, scratch):
    """Dunham's identities on Morse's Taylor polynomial."""
    depth, a, re = F(41, 100), F(121, 100), F(2132, 1000)
    c = [0, 0, depth * a ** 2, -depth * a ** 3, F(7, 12) * depth * a ** 4, -F(1, 4) * depth * a ** 5,
         F(31, 360) * depth * a ** 6]
    points = polynomial_points(c, re, 0, spread(1.93, 2.43, 26))
    line = run(program, scratch, deck("Morse Taylor polynomial", points, 6, 2.14, "12 16"))
    mu = line["reduced_mass_u"]
    we, be = harmonic(c[2], mu), rotational(re, mu)
    beta = dec(a) * dec(re)
    wexe = be * beta ** 2
    alpha = 6 * be ** 2 * (beta - 1) / we
    y = line["dunham"]
    what = "Morse Taylor"
    close(what + " y10 = omega_e", y["y10"], we, 1e-7)
    close(what + " y20 = -omega_e x_e", y["y20"], -wexe, 1e-8)
    close(what + " y30 = 0", y["y30"], 0, 1e-7)  # 56.125 for 225/4 would make it 2.8e-3
    close(what + " y11 = -alpha_e", y["y11"], -alpha, 1e-10)
    close(what + " y02", y["y02"], -4 * be ** 3 / we ** 2, 1e-14)
    exact = dunham(be, we, [-beta, D(7) / 12 * beta ** 2, -beta ** 3 / 4, D(31) / 360 * beta ** 4])
    close(what + " y00 = 0", y["y00"], 0, 1e-10)  # 3 a2 - 7 a1^2 / 4 = 0 for Morse
    for key in ["y01", "y21", "y12"]:
        close(what + " " + key, y[key], exact[key], abs(exact[key]) * D("1e-8"))
    close(what + " fundamental", y["fundamental_cm"], we - 2 * wexe, 1e-7)
    close(what + " second-order fundamental", y["second_order_fundamental_cm"], we - 2 * wexe, 1e-7)
    k = line["constants"]
    for key, want, tolerance in [("omega_e_cm", we, 1e-7), ("omega_e_x_e_cm", wexe, 1e-8),
                                 ("alpha_e_cm", alpha, 1e-10), ("be_cm", be, 1e-11),
                                 ("re_angstrom", dec(re) * D("0.5291772484779358"), 1e-12)]:
        close(what + " " + key, k[key]["value"], want, tolerance)
    # The points lie on the curve: the scatter, and so every error bar, is rounding.
    if not all(e["standard_error"] is not None and e["standard_error"] < 1e-6 * max(abs(e["value"]), 1)
               for e in k.values()):
        fail(what, f"error bars of an exact curve: {k}")


def check_general_polynomial(program, scratch):
    """Every Y on a polynomial of degree 8 whose a_n are unrelated."""
    re = F(1733, 1000)
    c = [0, 0, F(31, 100), -F(47, 100), F(53, 100), -F(41, 100), F(29, 100), -F(13, 100), F(7, 100)]
    points = polynomial_points(c, re, -100, spread(1.45, 2.15, 36))
    line = run(program, scratch, deck("Degree 8 polynomial", points, 8, 1.74, "1 19"))
    mu = line["reduced_mass_u"]
    we, be = harmonic(c[2], mu), rotational(re, mu)
    a = [dec(c[n + 2]) / dec(c[2]) * dec(re) ** n for n in range(1, 5)]
    exact = dunham(be, we, a)
    what = "degree 8 polynomial"
    for key, want in exact.items():
        close(what + " " + key, line["dunham"][key], want, abs(want) * D("1e-8") + D("1e-12"))
    close(what + " fundamental", line["dunham"]["fundamental_cm"],
          exact["y10"] + 2 * exact["y20"] + D(13) / 4 * exact["y30"], 1e-6)
    # The constants are the report's, from its normal equations on energies
    # 100 hartree down: right to about 1e-10 here.
    k = line["constants"]
    close(what + " omega_e", k["omega_e_cm"]["value"], we, we * D("1e-8"))
    close(what + " omega_e x_e", k["omega_e_x_e_cm"]["value"], -exact["y20"], abs(exact["y20"]) * D("1e-6"))
    close(what + " alpha_e", k["alpha_e_cm"]["value"], -exact["y11"], abs(exact["y11"]) * D("1e-6"))
    close(what + " D_e", k["de_khz"]["value"], -exact["y02"] * C / 1000, abs(exact["y02"] * C) * D("1e-11"))
    close(what + " B_e MHz", k["be_mhz"]["value"], be * C / 10 ** 6, be * C * D("1e-15"))
    # Y11 = -alpha_e and Y20 = -omega_e x_e hold at the refit's own minimum.
    close(what + " stable alpha_e", -D(line["dunham"]["y11"]), -exact["y11"], abs(exact["y11"]) * D("1e-8"))


def check_low_degrees(program, scratch):
    """Degrees 2 and 3: no alpha_e at 2, no omega_e x_e below 4, anywhere."""
    depth, a, re = F(41, 100), F(121, 100), F(2132, 1000)
    c = [0, 0, depth * a ** 2, -depth * a ** 3, F(7, 12) * depth * a ** 4]
    points = polynomial_points(c, re, 0, spread(1.93, 2.43, 9))
    for norder in (2, 3):
        what = f"Norder {norder}"
        line = run(program, scratch, deck("Low degree", points, norder, 2.14, "12 16"))
        k = line["constants"]
        nulls = {"value": None, "standard_error": None}
        if (k["alpha_e_cm"] == nulls) != (norder < 3) or k["omega_e_x_e_cm"] != nulls:
            fail(what, f"alpha_e {k['alpha_e_cm']}, omega_e x_e {k['omega_e_x_e_cm']}")
        if any(v["value"] is None for key, v in k.items() if key not in ("alpha_e_cm", "omega_e_x_e_cm")):
            fail(what, f"a constant that needs only c2 is null: {k}")
        if line["dunham"]["second_order_fundamental_cm"] is not None:
            fail(what, "second_order_fundamental_cm made from omega_e x_e")
        for row in line["degree_scan"]:
            if (row["alpha_e_cm"] is None) != (row["norder"] < 3) or (row["omega_e_x_e_cm"] is None) != (
                    row["norder"] < 4):
                fail(what, f"degree scan row {row}")
        if not any("report's figure" in w for w in line["warnings"]):
            fail(what, f"no warning about the report's figure: {line['warnings']}")


def morse_levels_and_b0(mu_u, depth, a, re, v_max):
    """Morse levels and B_v = Be - alpha_e (v + 1/2) + gamma (v+1/2)^2 in the
    closed forms of the curve: E(v) = we (v + 1/2) - wexe (v + 1/2)^2 with
    we = a sqrt(2 De / mu), wexe = a^2 / (2 mu) in atomic units."""
    mu_me = D(mu_u) * D(1) / (NA * 1000) * EH * A0_M * A0_M * (2 * PI / H) ** 2
    we = D(a) * (2 * D(depth) / mu_me).sqrt() * HARTREE_CM
    wexe = D(a) ** 2 / (2 * mu_me) * HARTREE_CM
    return we, wexe, [we * (v + D("0.5")) - wexe * (v + D("0.5")) ** 2 for v in range(v_max + 1)]


def check_heavy_morse_levels(program, scratch):
    """The levels of an exact I2-like Morse curve on a window up to 0.3 De."""
    depth, a, re = 0.05667, 0.9843, 5.0385  # hartree, 1/bohr, bohr

    def energy(r):
        decay = 1.0 - math.exp(-a * (r - re))
        return depth * decay * decay

    # Up to 0.3 De on both sides: 1 - e^(-a (r - re)) = -sqrt(0.3) inside, +sqrt(0.3) outside.
    inner = re - math.log(1 + math.sqrt(0.3)) / a
    outer = re - math.log(1 - math.sqrt(0.3)) / a
    rs = spread(inner, outer, 60)
    points = [(r, energy(r)) for r in rs]
    line = run(program, scratch, deck("I2-like Morse curve", points, 12, re + 0.01, "127 127"))
    mu = line["reduced_mass_u"]
    we, wexe, closed = morse_levels_and_b0(mu, depth, a, re, 200)
    what = "I2-like Morse levels"
    trusted = [level for level in line["levels"] if level["trusted"]]
    # Levels up to about 0.14 De; above, the wavefunctions reach the ends.
    if len(trusted) < 6:
        fail(what, f"only {len(trusted)} trusted levels on a window up to 0.3 De")
    for level in line["levels"]:
        error = abs(D(level["energy_cm"]) - closed[level["v"]])
        if level["trusted"] and error > D("0.02"):
            fail(what, f"v = {level['v']}: {level['energy_cm']!r}, closed form {float(closed[level['v']])!r}")
        # The edge error bounds what the curve beyond the window does; the
        # degree-12 fit itself is right to 1e-3 cm-1 here.
        if error > D(level["edge_error_cm"]) + D("0.001"):
            fail(what, f"v = {level['v']}: off by {float(error)}, edge error {level['edge_error_cm']}")
    close(what + " fundamental", line["fundamental_cm"], closed[1] - closed[0], 0.02)
    close(what + " zero-point energy", line["zero_point_energy_cm"], closed[0], 0.02)
    # B0 of the Morse curve (Pekeris): Be - alpha_e / 2 with
    # alpha_e = 6 Be^2 (beta - 1) / we, plus the second-order Dunham terms
    # Y21/4 (and Y01's correction), which are below 1e-4 relative here.
    be = rotational(re, mu)
    beta = D(a) * D(re)
    alpha = 6 * be ** 2 * (beta - 1) / we
    b0 = be - alpha / 2
    if line["b0_cm"] is None or abs(D(line["b0_cm"]) - b0) > D("1e-4") * b0:
        fail(what, f"B0 {line['b0_cm']!r}, Pekeris {float(b0)!r}")
    # B_v and D_v of the low levels against Dunham's series of the curve,
    # Y01 + Y11 (v + 1/2) + Y21 (v + 1/2)^2 and -(Y02 + Y12 (v + 1/2)), whose
    # next terms are below 1e-6 and 1e-3 of them here.
    y = dunham(be, we, [-beta, D(7) / 12 * beta ** 2, -beta ** 3 / 4, D(31) / 360 * beta ** 4])
    for level in line["levels"][:3]:
        half = level["v"] + D("0.5")
        bv = y["y01"] + y["y11"] * half + y["y21"] * half ** 2
        dv = -(y["y02"] + y["y12"] * half)
        close(f"{what} B_{level['v']}", level["bv_cm"], bv, bv * D("1e-6"))
        close(f"{what} D_{level['v']}", level["dv_cm"], dv, dv * D("1e-3"))


def main():
    program, scratch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    for check in (check_morse_taylor, check_general_polynomial, check_low_degrees, check_heavy_morse_levels):
        try:
            check(program, scratch)
        except (RuntimeError, KeyError, TypeError, ValueError) as error:
            fail(check.__name__, repr(error))
    print(f"{len(FAILURES)} failed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
