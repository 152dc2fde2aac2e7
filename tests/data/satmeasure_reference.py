"""Reference rows for the saturation-pulse arithmetic, worked out step by step on Python floats.

Each row is tab-separated: the case kind, a case name, the inputs, then the expected values.
  short     name f fm' par temp etrf fo'                    -> Y(II) ETR ETR-factor
  extended  name f fm' par temp etrf fo' fo fm fofm         -> Y(II) ETR ETR-factor Fv/Fm qP qN NPQ qL
                                                               Y(NO) Y(NPQ) Fo' calculated
  setfofm   the same inputs and outputs, built short first and given the pair afterwards
  etrfactor name par f fm' etr                              -> factor
"No value" is written as "-". Every rounding is to the nearest integer with halves away from zero, taken
exactly on the float (decimal.Decimal), and a result beyond the 32-bit range is no value. An ETR factor of 0
stands for 0.84 and ETR is computed with the factor as stored, none without a factor unless Y(II) x PAR is 0;
a missing ETR gives no factor; a missing Fo gives no Fv/Fm and no qN.
"""
import decimal
import random

NONE = -(2 ** 31)
INT_MIN, INT_MAX = -(2 ** 31), 2 ** 31 - 1


def nearest(x):
    if x is None or x != x or x in (float("inf"), float("-inf")):
        return NONE
    n = int(decimal.Decimal(x).to_integral_value(rounding=decimal.ROUND_HALF_UP))
    return n if INT_MIN <= n <= INT_MAX else NONE


def quotient(a, b):
    return None if b == 0 else a / b


def in_range(n):
    return n if INT_MIN <= n <= INT_MAX else NONE


def short_values(f, fmp, par, etrf):
    stored = 84 if etrf == 0 else etrf
    if f < 10 or f > fmp or fmp < 50:
        y = NONE
    else:
        y = nearest(1000 - float(f) * 1000 / fmp)
    if y == NONE:
        etr = NONE
    elif stored == NONE:
        etr = 0 if y * par == 0 else NONE
    else:
        etr = nearest(float(y) * par * 0.5 * stored / 10000)
    if par < 0:
        etr = NONE
    return y, etr, stored


def quenching(f, fmp, y, fop, fo, fm, fofm):
    """Fv/Fm, qP, qN, NPQ, qL, Y(NO), Y(NPQ) and Fo' after the estimate."""
    if fm == NONE or fm == 0 or fo == NONE:
        fvfm = NONE
    elif fo >= 10 or fm >= 50:
        fvfm = nearest(1000 - float(fo) * 1000 / fm)
    else:
        fvfm = NONE
    qp = qn = npq = ql = yno = ynpq = NONE
    if y == NONE or fm == NONE:
        return fvfm, qp, qn, npq, ql, yno, ynpq, fop
    if not fofm:
        if fop == NONE and fm >= 50 and fo >= 10 and fmp >= 50:
            t = nearest(quotient(float(fo), (float(fm) - fo) / fm + float(fo) / fmp))
            if t != NONE and t >= 10:
                fop = t
        if fop != NONE and fmp != fop:
            qp = nearest((float(fmp) - f) * 1000 / (fmp - fop))
        if fo != fm and fop != NONE and fo != NONE:
            r = nearest((float(fmp) - fop) * 1000 / (float(fm) - fo))
            qn = NONE if r == NONE else in_range(1000 - r)
        if fmp != 0:
            r = nearest(float(fm) * 1000 / fmp)
            npq = NONE if r == NONE else in_range(r - 1000)
    if f > 0 and qp != NONE and fop != NONE:
        ql = nearest(float(qp * fop) / f)
    if fo > 0 and ql != NONE:
        yno = nearest(quotient(float(f) * 1000, fm))
    if yno != NONE:
        ynpq = in_range(1000 - y - yno)
    return fvfm, qp, qn, npq, ql, yno, ynpq, fop


def etr_factor(par, f, fmp, etr):
    if fmp == 0:
        return 0
    y = nearest(1000 - float(f) * 1000 / fmp)
    if y == 0 or par == 0:
        return 0
    if etr == NONE:
        return NONE
    return nearest(float(etr) * 20000 / (y * par))


def text(n):
    return "-" if n == NONE else str(n)


def emit(*fields):
    print("\t".join(text(x) if isinstance(x, int) and not isinstance(x, bool) else str(x) for x in fields))


def pulse_rows(name, f, fmp, par, temp, etrf, fop, fo=None, fm=None, fofm=False):
    y, etr, stored = short_values(f, fmp, par, etrf)
    emit("short", name, f, fmp, par, temp, etrf, fop, y, etr, stored)
    if fo is None:
        return
    q = quenching(f, fmp, y, fop, fo, fm, fofm)
    calculated = int(fop == NONE and q[7] != NONE)
    emit("extended", name, f, fmp, par, temp, etrf, fop, fo, fm, int(fofm), y, etr, stored, *q, calculated)
    emit("setfofm", name, f, fmp, par, temp, etrf, fop, fo, fm, int(fofm), y, etr, stored, *q, calculated)


def threshold_cases():
    # Y(II) and ETR around their thresholds, with the ETR factor and PAR forms that matter.
    for f in (9, 10, 11, 499, 500, 1000, 1001):
        for fmp in (49, 50, 51, 1000):
            pulse_rows(f"yield f={f} fm'={fmp}", f, fmp, 250, 235, 84, NONE, 300, 1500)
    for etrf in (0, 84, 100, NONE):
        for par in (-1, 0, 10, 39, 40, 250, NONE):
            pulse_rows(f"etr factor={text(etrf)} par={text(par)}", 500, 1000, par, 235, etrf, NONE, 300, 1500)
    # Fv/Fm around its thresholds.
    for fo in (NONE, 0, 9, 10):
        for fm in (NONE, 0, 49, 50):
            pulse_rows(f"fvfm fo={text(fo)} fm={text(fm)}", 500, 1000, 250, 235, 84, 400, fo, fm)
    # The Fo' estimate: needs Fm >= 50, Fo >= 10 and Fm' >= 50, and keeps only estimates of 10 or more.
    for fo, fm in ((10, 49), (10, 50), (9, 1500), (300, 1500), (10, 10000), (12, 60)):
        pulse_rows(f"estimate fo={fo} fm={fm}", 500, 1000, 250, 235, 84, NONE, fo, fm)
    # qP, qN, qL, Y(NO) and Y(NPQ) at their special cases.
    pulse_rows("fo' equals fm'", 500, 1000, 250, 235, 84, 1000, 300, 1500)
    pulse_rows("fo equals fm", 500, 1000, 250, 235, 84, 400, 800, 800)
    pulse_rows("fo above fm", 500, 1000, 250, 235, 84, 400, 900, 800)
    pulse_rows("fo' measured", 500, 1000, 250, 235, 84, 400, 300, 1500)
    pulse_rows("fm below fo'", 500, 1000, 250, 235, 84, 400, 300, 200)
    for fofm in (False, True):
        pulse_rows(f"fofm flag {int(fofm)}", 500, 1000, 250, 235, 84, NONE, 300, 1500, fofm)
        pulse_rows(f"fofm flag {int(fofm)} fo' measured", 500, 1000, 250, 235, 84, 400, 300, 1500, fofm)
    # The edge cases of the record's description.
    pulse_rows("f=9", 9, 1000, 250, 235, 84, NONE, 300, 1500)
    pulse_rows("f above fm'", 1001, 1000, 250, 235, 84, NONE, 300, 1500)
    pulse_rows("fm'=49", 40, 49, 250, 235, 84, NONE, 300, 1500)
    pulse_rows("etr 525", 500, 1000, 250, 235, 84, NONE, 300, 1500)
    pulse_rows("fvfm 820", 500, 1000, 250, 235, 84, NONE, 9, 50)
    pulse_rows("fvfm none", 500, 1000, 250, 235, 84, NONE, 9, 49)
    # Results that land on a half go away from zero: Y(II) 999.5, ETR 2.5, Fv/Fm -0.5.
    pulse_rows("yield half", 10, 20000, 250, 235, 84, NONE, 300, 1500)
    pulse_rows("etr half", 500, 1000, 1, 235, 100, NONE, 300, 1500)
    pulse_rows("fvfm negative half", 500, 1000, 250, 235, 84, NONE, 2001, 2000)
    pulse_rows("negative temperature", 500, 1000, 250, -55, 84, NONE, 300, 1500)


def random_cases(rng, count):
    def maybe_none(value, chance=0.05):
        return NONE if rng.random() < chance else value

    for i in range(count):
        fm = maybe_none(rng.randrange(0, 4000))
        fo = maybe_none(rng.randrange(0, 2000) if fm == NONE else rng.randrange(0, max(fm, 1) + 200))
        fmp = maybe_none(rng.randrange(0, 4000))
        f = maybe_none(rng.randrange(0, 4000))
        par = maybe_none(rng.randrange(-20, 3000))
        etrf = maybe_none(rng.choice([0, 84, rng.randrange(1, 200)]))
        fop = NONE if rng.random() < 0.5 else rng.randrange(0, 2000)
        pulse_rows(f"random {i}", f, fmp, par, rng.randrange(-100, 400), etrf, fop, fo, fm, rng.random() < 0.1)


def etr_factor_rows(rng):
    cases = [("fm' zero", 250, 500, 0, 525), ("yield zero", 250, 1000, 1000, 525), ("par zero", 0, 500, 1000, 525),
             ("round trip 84", 250, 500, 1000, 525), ("round trip 0.5", 1000, 300, 900, 3333),
             ("negative etr", 250, 500, 1000, -100), ("etr none", 250, 500, 1000, NONE)]
    for i in range(300):
        fmp = rng.randrange(1, 4000)
        cases.append((f"random {i}", rng.randrange(-10, 3000), rng.randrange(0, 4000), fmp, rng.randrange(0, 6000)))
    for name, par, f, fmp, etr in cases:
        emit("etrfactor", name, par, f, fmp, etr, etr_factor(par, f, fmp, etr))


def main():
    rng = random.Random(104)
    threshold_cases()
    random_cases(rng, 1500)
    etr_factor_rows(rng)


if __name__ == "__main__":
    main()
