"""The true quasibound levels of an exact curve, to hold brevon's to: the
phase shift delta(E) of the partial wave J from an outward Numerov
integration of the exact curve (vectorised over the energies), matched at
two far points to the Riccati-Bessel functions of order J; near a resonance
delta = c0 + c1 (E - E0) + atan((Gamma/2) / (E_r - E)) (Breit-Wigner with a
linear background), fitted by Gauss-Newton after zooming in on the steepest
rise of delta (d delta/dE peaks at 2/Gamma). A method of its own: brevon
takes the width from the Lorentzian of the probability inside the barrier."""
import math
import numpy as np

def riccati(l, x):
    """j^_l(x) ~ sin(x - l pi/2), y^_l(x) ~ -cos(x - l pi/2), by upward recurrence (x > l)."""
    j0, j1 = np.sin(x), np.sin(x) / x - np.cos(x)
    y0, y1 = -np.cos(x), -np.cos(x) / x - np.sin(x)
    if l == 0:
        return j0, y0
    for n in range(1, l):
        j0, j1 = j1, (2 * n + 1) / x * j1 - j0
        y0, y1 = y1, (2 * n + 1) / x * y1 - y0
    return j1, y1

def phase_shifts(v, mu, l, energies, r0, r_match, h):
    """delta(E) (unwrapped over the energies given, hartree above the asymptote 0)."""
    r = np.arange(r0, r_match + 2 * h, h)
    veff = v(r) + l * (l + 1) / (2 * mu * r * r)
    e = np.asarray(energies, dtype=float)
    f = lambda i: 1 - h * h * 2 * mu * (veff[i] - e) / 12
    psi_prev = np.zeros_like(e)
    psi = np.full_like(e, 1e-30)
    values = {}
    n1, n2 = len(r) - 1 - int(round(0.3 / (h * math.sqrt(2 * mu * e.max())))) - 1, len(r) - 1
    for i in range(1, len(r) - 1):
        g = 2 * mu * (veff[i] - e)
        nxt = ((12 - 10 * f(i)) * psi - f(i - 1) * psi_prev) / f(i + 1)
        psi_prev, psi = psi, nxt
        big = np.abs(psi) > 1e100
        if big.any():
            psi[big] *= 1e-100; psi_prev[big] *= 1e-100
            for key in values: values[key][big] *= 1e-100
        if i + 1 == n1:
            values[1] = psi.copy()
        if i + 1 == n2:
            values[2] = psi.copy()
    k = np.sqrt(2 * mu * e)
    j1, y1 = riccati(l, k * r[n1]); j2, y2 = riccati(l, k * r[n2])
    p1, p2 = values[1], values[2]
    det = j1 * y2 - j2 * y1
    a = (p1 * y2 - p2 * y1) / det
    b = (j1 * p2 - j2 * p1) / det
    return np.unwrap(np.arctan2(-b, a))

def resonance(v, mu, l, guess, spacing, r0, r_match, h):
    """(E_r, Gamma) in hartree from the phase shift, zooming in from a guess."""
    centre, half = guess, 0.3 * spacing
    width = None
    for _ in range(8):
        es = np.linspace(max(centre - half, 0.05 * centre), centre + half, 201)
        d = phase_shifts(v, mu, l, es, r0, r_match, h)
        slope = np.gradient(d, es)
        i = int(np.argmax(slope))
        centre = es[i]
        width = 2 / slope[i]
        new_half = max(8 * width, 1e-14 * abs(centre))
        if new_half > 0.5 * half:
            break
        half = new_half
    es = np.linspace(centre - 6 * width, centre + 6 * width, 121)
    d = phase_shifts(v, mu, l, es, r0, r_match, h)
    # Gauss-Newton on delta = c0 + c1 (E - centre) + atan2(G/2, Er - E) (unwrapped to match)
    p = np.array([d[0] - math.atan2(width / 2, centre - es[0]), 0.0, centre, width])
    for _ in range(30):
        c0, c1, er, g = p
        model = c0 + c1 * (es - centre) + np.arctan2(g / 2, er - es)
        res = d - model
        den = (er - es) ** 2 + g * g / 4
        jac = np.stack([np.ones_like(es), es - centre, -(g / 2) / den, ((er - es) / 2) / den], axis=1)
        step, *_ = np.linalg.lstsq(jac, res, rcond=None)
        p = p + step
        if abs(step[3]) < 1e-10 * abs(p[3]) and abs(step[2]) < 1e-3 * abs(p[3]):
            break
    return p[2], p[3]
