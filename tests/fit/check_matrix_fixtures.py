#!/usr/bin/python3
"""Builds the fixtures of the matrix library with numpy, runs the C++ driver on them and compares its results
with numpy and scipy.

Usage: check_matrix_fixtures.py <matrix_driver>. Writes only into a temporary folder; exits 1 on a mismatch
and names every failing case."""
import os
import subprocess
import sys
import tempfile

import numpy as np
import scipy.linalg

RNG = np.random.default_rng(16)
TOL = 1e-12
SENTINEL = 12345.0  # the driver's start value of the outputs of eigenwerte2x2


class Fixture:
    def __init__(self, name, op, operands, args=(), check=None, **expect):
        self.name, self.op, self.operands, self.args = name, op, operands, args
        self.check, self.expect = check, expect


def random(n, m):
    return RNG.uniform(-1.0, 1.0, (n, m))


def ill_conditioned():
    """A 6 x 6 with condition number near 1e7."""
    u, _ = np.linalg.qr(random(6, 6))
    v, _ = np.linalg.qr(random(6, 6))
    return u @ np.diag(np.logspace(0, -7, 6)) @ v.T


def scale_of(expected):
    s = np.max(np.abs(expected)) if np.size(expected) else 0.0
    return s if s > 0 else 1.0


def close(actual, expected, tol, what):
    actual, expected = np.asarray(actual, float), np.asarray(expected, float)
    if actual.shape != expected.shape:
        return [f"{what}: shape {actual.shape}, expected {expected.shape}"]
    err = np.max(np.abs(actual - expected)) if actual.size else 0.0
    if not err <= tol * scale_of(expected):
        return [f"{what}: off by {err:.3g} (allowed {tol * scale_of(expected):.3g})"]
    return []


def same_rows_up_to_sign(actual, expected, tol, what):
    problems = []
    for i in range(min(expected.shape)):
        a, e = actual[i], expected[i]
        sign = 1.0 if np.abs(a - e).max() <= np.abs(a + e).max() else -1.0
        problems += close(sign * a, e, tol * scale_of(expected) / scale_of(e), f"{what} row {i + 1}")
    return problems


def condition(fx):
    return np.linalg.cond(fx.operands["A"]) if fx.expect.get("scaled_by_condition") else 1.0


# ---- checks, one per operation: (fixture, results) -> list of problems ------------------------------------

def check_arith(fx, r):
    A, B, C, v = (fx.operands[k] for k in "ABCv")
    return (close(r["sum"], A + B, TOL, "sum") + close(r["difference"], A - B, TOL, "difference")
            + close(r["product"], A @ C, TOL, "product") + close(r["transpose"], A.T, 0, "transpose")
            + close(r["scaled"], 2.5 * A, TOL, "scaled") + close(r["Av"], A @ v, TOL, "A*v"))


def check_invert(fx, r):
    return close(r["inverse"], np.linalg.inv(fx.operands["A"]), TOL * condition(fx), "inverse")


def column_order(P):
    return [int(np.argmax(row)) for row in P]


def check_qr(fx, r):
    A = fx.operands["A"]
    n, m = A.shape
    Q, R, P = r["Q"], r["R"], r["P"]
    tol = TOL * condition(fx)
    problems = close(Q @ R @ P, A, TOL, "Q*R*P") + close(Q.T @ Q, np.eye(n), TOL, "Q^T*Q")
    rank = int(r["rank"])
    if n > m and rank != np.linalg.matrix_rank(A, tol=1e-12):
        problems.append(f"rank {rank}, numpy {np.linalg.matrix_rank(A, tol=1e-12)}")
    if rank == m:
        Rn = np.linalg.qr(A[:, column_order(P)], mode="complete")[1]
        problems += same_rows_up_to_sign(R, Rn, tol, "R against numpy")
    if "pivoted" in fx.expect and bool(r["pivoted"]) != fx.expect["pivoted"]:
        problems.append(f"pivoted {bool(r['pivoted'])}, expected {fx.expect['pivoted']}")
    if "order" in fx.expect and column_order(P) != fx.expect["order"]:
        problems.append(f"column order {column_order(P)}, expected {fx.expect['order']}")
    if "rank" in fx.expect and rank != fx.expect["rank"]:
        problems.append(f"rank {rank}, expected {fx.expect['rank']}")
    return problems


def full_givens(A):
    """Qᵀ of the Givens sequence with every rotation applied to all columns of Qᵀ."""
    R = A.copy()
    n, m = R.shape
    G = np.eye(n)
    for i in range(min(m, n - 1)):
        for j in range(i + 1, n):
            a, b = R[i, i], R[j, i]
            if b == 0:
                c, s = 1.0, 0.0
            elif abs(a) > abs(b):
                t = b / a
                c = 1 / np.sqrt(1 + t * t)
                s = t * c
            else:
                t = a / b
                s = 1 / np.sqrt(1 + t * t)
                c = t * s
            rot = np.array([[c, s], [-s, c]])
            G[[i, j]] = rot @ G[[i, j]]
            R[[i, j]] = rot @ R[[i, j]]
    return G


def check_givens(fx, r):
    A, c = fx.operands["A"], fx.operands["c"]
    n, m = A.shape
    problems = same_rows_up_to_sign(r["R"], np.linalg.qr(A, mode="complete")[1], TOL, "R against numpy")
    if np.any(np.tril(r["R"], -1) != 0):
        problems.append("R has entries below the diagonal")
    difference = np.max(np.abs(r["Qtc"] - full_givens(A) @ c))
    if fx.expect["full_product"]:
        problems += close(r["Qtc"], full_givens(A) @ c, TOL, "Q^T*c against the full rotations")
    elif difference <= 1e-3:
        problems.append("Q^T*c is the full product, but only the first m columns of Q^T are rotated")
    return problems


def check_lu(fx, r):
    Ps, L, U = scipy.linalg.lu(fx.operands["A"])
    return (close(r["L"], L, TOL, "L") + close(r["U"], U, TOL, "U") + close(r["P"], Ps.T, 0, "P"))


def check_gauss(fx, r):
    A, b = fx.operands["A"], fx.operands["b"]
    return close(r["x"], np.linalg.solve(A, b), TOL * condition(fx), "x")


def check_triangular(fx, r):
    A, b = fx.operands["A"], fx.operands["b"]
    m = A.shape[1]
    x = scipy.linalg.solve_triangular(A[:m], b[:m], lower=fx.op == "udr")
    return close(r["x"], x, TOL, "x")


def check_linreg(fx, r):
    A, y = fx.operands["A"], fx.operands["y"]
    x, _, _, _ = np.linalg.lstsq(A, y, rcond=None)
    problems = close(r["x"], x, TOL, "solution")
    residual = np.linalg.norm(A @ x - y)
    if not abs(r["residual"] - residual) <= TOL * max(1.0, np.linalg.norm(y)):
        problems.append(f"residual {r['residual']}, numpy {residual}")
    if A.shape[0] == A.shape[1] and r["residual"] != 0:
        problems.append(f"a square system has residual {r['residual']}, not 0")
    return problems


def check_linreg_pivoted(fx, r):
    # The solution of the permuted triangle, mapped back through Pᵀ.
    Q, R, P = r["Q"], r["R"], r["P"]
    m = R.shape[1]
    w = scipy.linalg.solve_triangular(R[:m], (Q.T @ fx.operands["y"])[:m])
    problems = close(r["x"], P.T @ w, TOL, "solution against P^T*w")
    if not r["pivoted"]:
        problems.append("no column was swapped")
    return problems


def check_eig(fx, r):
    values = np.linalg.eigvals(fx.operands["A"])
    if np.any(np.abs(values.imag) > 0):
        ok = r["real"] == 0 and r["l1"] == SENTINEL and r["l2"] == SENTINEL
        return [] if ok else ["a complex pair must give false and leave the outputs untouched"]
    values = np.sort(values.real)[::-1]
    return ([] if r["real"] == 1 else ["real eigenvalues reported as complex"]) + \
        close([r["l1"], r["l2"]], values, TOL, "eigenvalues")


def check_diag(fx, r):
    return close(r["D"], scipy.linalg.block_diag(fx.operands["A"], fx.operands["B"]), 0, "block diagonal")


def check_pad(fx, r):
    A = fx.operands["A"]
    rows, columns = fx.args
    expected = np.pad(A, ((0, int(rows) - A.shape[0]), (0, int(columns) - A.shape[1])))
    return close(r["F"], expected, 0, "padded")


def check_svd(fx, r):
    A = fx.operands["A"]
    tol = fx.args[0]
    S, U, V = r["S"], r["U"], r["V"]
    m = A.shape[1]
    Un, sn, _ = np.linalg.svd(A, full_matrices=False)
    sigma = np.diag(S)
    smax = sn[0] if sn[0] > 0 else 1.0
    accuracy = (1e-10 if tol <= 1e-12 else 1e-6) * condition(fx)
    problems = []
    if np.any(S - np.diag(sigma) != 0) or np.any(sigma < 0):
        problems.append("Sigma is not diagonal with non-negative entries")
    order = np.argsort(-sigma, kind="stable")
    problems += close(sigma[order], sn, accuracy * smax / scale_of(sn), "sorted Sigma against numpy")
    problems += close(U.T @ U, np.eye(m), 1e-10, "U^T*U")
    # a split drops a superdiagonal element up to tol times its neighbours, so A is met to the tolerance
    problems += close(U @ S @ V.T, A, accuracy * smax / scale_of(A), "U*Sigma*V^T")
    if tol <= 1e-12:
        for k, j in enumerate(order):
            gaps = np.abs(np.delete(sn, k) - sn[k])
            gap = gaps.min() if gaps.size else smax
            if sn[k] <= 1e-8 * smax or gap <= 1e-6 * smax:
                continue
            u = U[:, j] * np.sign(U[:, j] @ Un[:, k])
            allowed = 1e-12 * condition(fx) * smax / gap
            problems += close(u, Un[:, k], allowed, f"U column for sigma {sn[k]:.6g}")
    if "sigma" in fx.expect:
        problems += close(sigma[order], fx.expect["sigma"], 1e-10, "sorted Sigma against the known values")
    return problems


def check_error(fx, r):
    kind, etype, function, error, history = fx.expect["error"]
    if "error" not in r:
        return [f"expected {kind} from {function}, got a result"]
    got = r["error"]
    expected = [kind, etype, function, error, history]
    return [] if got == expected else [f"exception {got}, expected {expected}"]


CHECKS = {"arith": check_arith, "invert": check_invert, "invtri": check_invert, "qr": check_qr,
          "givens": check_givens, "lu": check_lu, "gauss": check_gauss, "odr": check_triangular,
          "udr": check_triangular, "linreg": check_linreg, "eig": check_eig, "diag": check_diag,
          "pad": check_pad, "svd": check_svd}


# ---- the fixture set -------------------------------------------------------------------------------------

def upper(n, m):
    R = np.triu(random(n, m))
    R[np.arange(m), np.arange(m)] = RNG.uniform(0.5, 2.0, m) * RNG.choice([-1.0, 1.0], m)
    return R


def with_columns(n, columns):
    """A random n x len(columns) matrix, then column k set by columns[k](A) when it is not None."""
    A = random(n, len(columns))
    for k, make in enumerate(columns):
        if make is not None:
            A[:, k] = make(A)
    return A


ZERO_LAST_PIVOT = np.array([[1.0, 1, 1], [2, 1, 1], [4, 2, 2]])
ZERO_PIVOT = np.array([[0.0, 1, 2], [0, 3, 4], [0, 5, 7]])
NEGATIVE_FIRST_COLUMN = np.array([[-3.0, 1, 2], [-1, 4, 1], [-2, 2, 5]])
PIVOT_TIE = np.array([[2.0, 1, 0], [-2, 3, 1], [1, 1, 4]])
ZERO_COLUMN = with_columns(13, [None, lambda A: 0.0, None])
EQUAL_COLUMNS = with_columns(13, [None, lambda A: A[:, 0], None])
SUM_COLUMN = with_columns(13, [None, None, lambda A: A[:, 0] + A[:, 1]])
FIRST_ZERO = with_columns(13, [lambda A: 0.0, None, None])
FIRST_ZERO[0, 1:] = [0.5, -0.8]
FIRST_TINY = with_columns(13, [lambda A: RNG.uniform(-1e-13, 1e-13, 13), None, None])
FIRST_TINY[0, 1:] = [0.9, 0.3]
ALL_NEGATIVE = with_columns(13, [lambda A: 0.0, None, None])
ALL_NEGATIVE[0, 1:] = [-5.0, -2.0]
ORTHONORMAL = np.linalg.qr(random(10, 3))[0]
ZERO_ON_DIAGONAL = np.array([[2.0, 1, 0], [0, 0, 3], [0, 0, 1], [0, 0, 0]])
ZERO_DIAGONAL_PAIR = np.array([[0.0, 1, 0], [0, 1, 0], [0, 0, 0], [0, 0, 0]])
STALLED_10X3 = np.zeros((10, 3))
STALLED_10X3[:2] = [[1, 2, 0], [0, 0, 3]]
STALLED_4X3 = np.array([[0.0, -1, 2], [-1, 3, 0], [0, 0, -1], [1, -2, -2]])
ILL = ill_conditioned()

ODR = "Calc::oDrMGauss(const Matrix&, const Vektor&)"
SINGULAR_IN_SOLVER = ("MException", "MatrixSingularException", ODR, "")


def fixtures():
    out = []
    for n, m in [(4, 2), (13, 3), (5, 5), (7, 3)]:
        operands = {"A": random(n, m), "B": random(n, m), "C": random(m, 3), "v": random(m, 1)[:, 0]}
        out.append(Fixture(f"arith_{n}x{m}", "arith", operands))
    for n in (1, 3, 4, 5):
        out.append(Fixture(f"invert_{n}", "invert", {"A": random(n, n)}))
    out += [
        Fixture("invert_ill_6", "invert", {"A": ILL}, scaled_by_condition=True),
        Fixture("invert_negative_first_column", "invert", {"A": NEGATIVE_FIRST_COLUMN}),
        Fixture("invert_pivot_tie", "invert", {"A": PIVOT_TIE}),
        Fixture("invert_zero_pivot", "invert", {"A": ZERO_PIVOT}, error=(
            "MatrixSingularException", "MatrixSingularException", "LRDec::LRDec(const Matrix&)", "",
            "Matrix::invert()...")),
        Fixture("invert_zero_last_pivot", "invert", {"A": ZERO_LAST_PIVOT}, error=SINGULAR_IN_SOLVER + (
            "Calc::lrGauss(const LRDec&, const Vektor&)...Matrix::invert()...",)),
        Fixture("invtri_4", "invtri", {"A": upper(4, 4)}),
        Fixture("invtri_zero_diagonal", "invtri", {"A": np.triu(np.ones((3, 3))) - np.diag([0, 1, 0])},
                error=("MatrixSingularException", "MatrixSingularException", ODR, "",
                       "Matrix::invert_Dreiecksmatrix()...")),
    ]
    for n, m in [(13, 3), (10, 3), (7, 2), (4, 2), (5, 3), (3, 3), (5, 5)]:
        out.append(Fixture(f"qr_{n}x{m}", "qr", {"A": random(n, m)}, args=(1,), pivoted=False))
    out += [
        Fixture("qr_ill_6", "qr", {"A": ILL}, args=(1,), scaled_by_condition=True),
        Fixture("qr_1x1", "qr", {"A": np.array([[-2.5]])}, args=(1,), rank=1, pivoted=False),
        Fixture("qr_1x3", "qr", {"A": random(1, 3)}, args=(1,), error=(
            "MException", "DimensionException", "QRDec::zerlege()", "Zeilenanzahl < Spaltenanzahl",
            "QRDec::QRDec(const Matrix&, bool)...")),
        Fixture("qr_zero_column", "qr", {"A": ZERO_COLUMN}, args=(0,), rank=2, pivoted=False),
        Fixture("qr_zero_column_pivot", "qr", {"A": ZERO_COLUMN}, args=(1,), rank=2, pivoted=True,
                order=[0, 2, 1]),
        Fixture("qr_equal_columns", "qr", {"A": EQUAL_COLUMNS}, args=(0,), rank=2, pivoted=False),
        Fixture("qr_equal_columns_pivot", "qr", {"A": EQUAL_COLUMNS}, args=(1,), rank=2, pivoted=True,
                order=[0, 2, 1]),
        Fixture("qr_sum_column", "qr", {"A": SUM_COLUMN}, args=(1,), rank=2, pivoted=False),
        Fixture("qr_first_zero", "qr", {"A": FIRST_ZERO}, args=(0,), rank=2, pivoted=False, order=[0, 1, 2]),
        Fixture("qr_first_zero_pivot", "qr", {"A": FIRST_ZERO}, args=(1,), rank=2, pivoted=True,
                order=[2, 1, 0]),
        Fixture("qr_first_tiny", "qr", {"A": FIRST_TINY}, args=(0,), rank=2, pivoted=False),
        # The vanished column is swapped on again at step 2, where row 2 of the third column is larger.
        Fixture("qr_first_tiny_pivot", "qr", {"A": FIRST_TINY}, args=(1,), rank=2, pivoted=True,
                order=[1, 2, 0]),
        Fixture("qr_all_negative_pivot", "qr", {"A": ALL_NEGATIVE}, args=(1,), rank=2, pivoted=True,
                order=[1, 2, 0]),
    ]
    Rk = np.linalg.qr(random(13, 3), mode="complete")[1]
    augmented = np.vstack([Rk, np.diag(RNG.uniform(0.1, 2.0, 3))])
    out += [
        Fixture("givens_13x3", "givens", {"A": random(13, 3), "c": random(13, 1)[:, 0]}, full_product=False),
        Fixture("givens_16x3_augmented", "givens",
                {"A": augmented, "c": np.concatenate([random(13, 1)[:, 0], np.zeros(3)])}, full_product=True),
        Fixture("givens_4x4", "givens", {"A": random(4, 4), "c": random(4, 1)[:, 0]}, full_product=True),
        Fixture("givens_5x2", "givens", {"A": random(5, 2), "c": random(5, 1)[:, 0]}, full_product=False),
    ]
    for name, A in [("1x1", np.array([[-0.4]])), ("3", random(3, 3)), ("5", random(5, 5)),
                    ("negative_first_column", NEGATIVE_FIRST_COLUMN),
                    ("pivot_tie", PIVOT_TIE), ("zero_last_pivot", ZERO_LAST_PIVOT)]:
        out.append(Fixture(f"lu_{name}", "lu", {"A": A}))
    out += [
        Fixture("lu_zero_pivot", "lu", {"A": ZERO_PIVOT}, error=(
            "MatrixSingularException", "MatrixSingularException", "LRDec::LRDec(const Matrix&)", "", "")),
        Fixture("lu_2x3", "lu", {"A": random(2, 3)}, error=(
            "DimensionException", "DimensionException", "LRDec::LRDec(const Matrix&)",
            "Matrix nicht quadratisch", "")),
    ]
    for name, A in [("4", random(4, 4)), ("negative_first_column", NEGATIVE_FIRST_COLUMN),
                    ("pivot_tie", PIVOT_TIE)]:
        out.append(Fixture(f"gauss_{name}", "gauss", {"A": A, "b": random(len(A), 1)[:, 0]}))
    out += [
        Fixture("gauss_ill_6", "gauss", {"A": ILL, "b": random(6, 1)[:, 0]}, scaled_by_condition=True),
        Fixture("gauss_zero_last_pivot", "gauss", {"A": ZERO_LAST_PIVOT, "b": random(3, 1)[:, 0]}, error=(
            "MatrixSingularException", "MatrixSingularException", "Calc::gauss(Matrix, Vektor)", "", "")),
    ]
    # rows below the triangle are ignored
    tall_upper = upper(5, 3) + np.vstack([np.zeros((3, 3)), random(2, 3)])
    out += [
        Fixture("odr_3x3", "odr", {"A": upper(3, 3), "b": random(3, 1)[:, 0]}),
        Fixture("odr_5x3", "odr", {"A": tall_upper, "b": random(5, 1)[:, 0]}),
        Fixture("udr_4x4", "udr", {"A": upper(4, 4).T, "b": random(4, 1)[:, 0]}),
    ]
    for n, m in [(13, 3), (7, 2), (4, 2), (3, 3)]:
        out.append(Fixture(f"linreg_{n}x{m}", "linreg", {"A": random(n, m), "y": random(n, 1)[:, 0]}))
    out.append(Fixture("linreg_pivoted", "linreg", {"A": FIRST_TINY, "y": random(13, 1)[:, 0]},
                       check=check_linreg_pivoted))
    symmetric = random(2, 2)
    for name, A in [("symmetric", symmetric + symmetric.T), ("real", [[4.0, 1], [2, 3]]),
                    ("double", [[2.0, 0], [0, 2]]), ("complex", [[0.0, -1], [1, 0]])]:
        out.append(Fixture(f"eig_{name}", "eig", {"A": np.array(A)}))
    out += [
        Fixture("diag_2_3", "diag", {"A": random(2, 2), "B": random(3, 3)}),
        Fixture("diag_1_2", "diag", {"A": random(1, 1), "B": random(2, 2)}),
        Fixture("pad_3x2_to_5x4", "pad", {"A": random(3, 2)}, args=(5, 4)),
        Fixture("pad_same_size", "pad", {"A": random(2, 2)}, args=(2, 2)),
    ]
    svd = [(f"random_{n}x{m}", random(n, m), {}) for n, m in [(4, 2), (4, 3), (7, 2), (9, 3), (13, 3), (2, 2),
                                                              (3, 3), (7, 4), (6, 5)]]
    svd += [("ill_6", ILL, {"scaled_by_condition": True}), ("1x1", np.array([[-0.7]]), {}),
            ("zero_column", ZERO_COLUMN, {}), ("equal_columns", EQUAL_COLUMNS, {}),
            ("sum_column", SUM_COLUMN, {}), ("orthonormal_10x3", ORTHONORMAL, {"sigma": [1.0, 1.0, 1.0]}),
            ("zero_on_diagonal", ZERO_ON_DIAGONAL, {}), ("zero_diagonal_pair", ZERO_DIAGONAL_PAIR, {}),
            ("stalled_10x3", STALLED_10X3, {"sigma": [3.0, np.sqrt(5.0), 0.0]}),
            ("stalled_4x3", STALLED_4X3, {})]
    svd += [(f"random{k}_{n}x3", random(n, 3), {}) for n in (10, 13) for k in range(40)]
    for tol in (1e-12, 1e-6):
        for name, A, expect in svd:
            out.append(Fixture(f"svd_{name}_tol{tol:g}", "svd", {"A": A}, args=(tol,), **expect))
    out.append(Fixture("svd_2x3", "svd", {"A": random(2, 3)}, args=(1e-12,), error=(
        "DimensionException", "DimensionException", "Vektor::Vektor(int)", "", "")))
    return out


# ---- fixture file, driver and comparison -------------------------------------------------------------------

def write_fixtures(path, cases):
    with open(path, "w") as f:
        for fx in cases:
            f.write(" ".join(["case", fx.name, fx.op] + [repr(float(a)) for a in fx.args]) + "\n")
            for label, value in fx.operands.items():
                value = np.asarray(value, float)
                if value.ndim == 1:
                    f.write(f"V {label} {len(value)}\n" + " ".join(repr(float(x)) for x in value) + "\n")
                else:
                    f.write(f"M {label} {value.shape[0]} {value.shape[1]}\n")
                    for row in value:
                        f.write(" ".join(repr(float(x)) for x in row) + "\n")
            f.write("end\n")


def read_results(path):
    results, current, lines = {}, None, iter(open(path).read().split("\n"))
    for line in lines:
        if line.startswith("case "):
            current = results.setdefault(line[5:], {})
        elif line.startswith("E\t"):
            current["error"] = line.split("\t")[1:]
        elif line.startswith("S "):
            _, label, value = line.split(" ")
            current[label] = float(value)
        elif line.startswith("V "):
            _, label, _ = line.split(" ")
            current[label] = np.array([float(x) for x in next(lines).split()])
        elif line.startswith("M "):
            _, label, rows, columns = line.split(" ")
            current[label] = np.array([[float(x) for x in next(lines).split()] for _ in range(int(rows))])
            current[label] = current[label].reshape(int(rows), int(columns))
    return results


def main():
    driver = sys.argv[1]
    cases = fixtures()
    with tempfile.TemporaryDirectory() as folder:
        fixture_file, result_file = os.path.join(folder, "fixtures.txt"), os.path.join(folder, "results.txt")
        write_fixtures(fixture_file, cases)
        run = subprocess.run([driver, fixture_file, result_file], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        if run.returncode != 0:
            print(run.stderr.decode(), file=sys.stderr)
            return 1
        results = read_results(result_file)
    failures = 0
    for fx in cases:
        r = results.get(fx.name)
        if r is None:
            problems = ["no result"]
        elif "error" in fx.expect:
            problems = check_error(fx, r)
        elif "error" in r:
            problems = [f"unexpected exception {r['error']}"]
        else:
            try:
                problems = (fx.check or CHECKS[fx.op])(fx, r)
            except (KeyError, ValueError) as e:
                problems = [f"malformed result: {e!r}"]
        for p in problems:
            print(f"FAIL {fx.name}: {p}")
        failures += bool(problems)
    print(f"{len(cases) - failures} of {len(cases)} fixture cases agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
