"""A live bus fluorometer, as the demonstration runs it: its online values drift within a small span, its chart
item carries the samples of the time since the last one at 5 a second, and the curve actions run one pulse per
step whose results make a curve; without "live" the same row keeps its fixed values and empty chart."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402
from tovsim.living import CURVES, Living  # noqa: E402

ROW = {"name": "bus1", "model": "vell2_store", "address": 1, "firmware": 144, "memory_size": 64, "files": []}


def online(reply):
    """Ft, PAR and temperature of a status reply."""
    return tuple(int(reply[i:i + 4], 16) for i in (1, 5, 9))


def run_curve(sim, action):
    """The results of every pulse of the curve, as (step, F, Fm, PAR), taking each as the program does."""
    sim.answer(action)
    results = []
    for _ in range(200):
        status = sim.answer("O")
        if int(status[15:17], 16) & 0x04:
            result = sim.answer("R")
            results.append((int(status[23:25], 16),) + tuple(int(result[i:i + 4], 16) for i in (1, 5, 13)))
            sim.answer("Fff00fb00")
        if not int(status[15:17], 16) & 0x08 and results:
            break
    return results


class Live(unittest.TestCase):
    def test_online_values_drift_a_little(self):
        sim = from_table(dict(ROW, live=True))
        values = [online(sim.answer("O")) for _ in range(50)]
        for column, (centre, span) in enumerate([(1234, 40), (400, 8), (215, 4)]):
            seen = {v[column] for v in values}
            self.assertGreater(len(seen), 2, "column %d moves" % column)
            self.assertTrue(all(abs(v - centre) <= span for v in seen), seen)
        plain = from_table(ROW)
        self.assertEqual({online(plain.answer("O")) for _ in range(5)}, {(1234, 400, 215)})

    def test_chart_item_holds_the_samples_since_the_last(self):
        now = [100.0]
        living = Living(1, clock=lambda: now[0])
        cases = [(0.0, 0), (1.0, 5), (0.3, 1), (0.1, 1), (60.0, 50)]  # seconds later, samples
        for later, count in cases:
            now[0] += later
            item = living.chart()
            self.assertEqual((item[:2], (len(item) - 2) // 4), ("KC", count), "after %s s" % later)
        self.assertEqual(from_table(ROW).answer("KC"), "KC")

    def test_curves_give_one_result_per_step(self):
        sim = from_table(dict(ROW, live=True))
        for action in ("B05", "B03"):
            steps = CURVES[action][1]
            results = run_curve(sim, action)
            self.assertEqual([r[0] for r in results], list(range(1, steps + 1)), action)
            yields = [(fm - f) / fm for _, f, fm, _ in results]
            self.assertTrue(all(a > b for a, b in zip(yields, yields[1:])), "%s: %r" % (action, yields))
        pars = [par for *_, par in run_curve(sim, "B03")]
        self.assertEqual(pars, sorted(pars), "a light curve's PAR rises")

    def test_stop_ends_a_curve(self):
        sim = from_table(dict(ROW, live=True))
        sim.answer("B05")
        sim.answer("O")
        sim.answer("B00")
        self.assertFalse(int(sim.answer("O")[15:17], 16) & 0x08)


if __name__ == "__main__":
    unittest.main()
