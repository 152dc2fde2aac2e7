"""A live bus fluorometer, as the demonstration runs it: its online values drift within a small span, its chart
item carries the samples of the time since the last one at 5 a second, and the curve actions run one pulse per
step whose results make a curve; without "live" the same row keeps its fixed values and empty chart. The
demonstration's own script (scripts/demo-instruments.json) measures inside the chart page's default scale and
its clock reads the computer's time."""
import json
import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO_SCRIPT = os.path.join(HERE, "..", "..", "scripts", "demo-instruments.json")
# The chart page's Ft axis before any autoscale: 0 to 1000.
DEFAULT_SCALE = range(0, 1001)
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


def demo_instrument(**changes):
    with open(DEMO_SCRIPT) as f:
        rows = json.load(f)["instruments"]
    return from_table(dict(rows[0], **changes))


def clock_reply(sim):
    return int.from_bytes(bytes.fromhex(sim.answer("AR")[2:]), "little")


class Demonstration(unittest.TestCase):
    def test_what_it_measures_lies_inside_the_default_scale(self):
        sim = demo_instrument()
        seen = {"online Ft": [online(sim.answer("O"))[0] for _ in range(200)]}
        now = [0.0]
        sim.living.clock = lambda: now[0]
        sim.living.chart()
        now[0] += 10
        chart = sim.answer("KC")[2:]
        seen["chart"] = [int(chart[i:i + 4], 16) for i in range(0, len(chart), 4)]
        sim.answer("B01")
        for _ in range(5):
            sim.answer("O")
        result = sim.answer("R")
        seen["pulse F, Fm"] = [int(result[i:i + 4], 16) for i in (1, 5)]
        seen["pulse trace"] = [int(sim.answer("KP")[2 + 4 * k:6 + 4 * k], 16) for k in range(8)]
        for action in ("B03", "B05"):
            seen[action + " F, Fm"] = [v for _, f, fm, _ in run_curve(sim, action) for v in (f, fm)]
        for what, values in seen.items():
            self.assertTrue(values, what)
            self.assertTrue(all(v in DEFAULT_SCALE for v in values), "%s: %r" % (what, values))

    def test_its_clock_reads_the_computers_time(self):
        before = int(time.time())
        reading = clock_reply(demo_instrument())
        self.assertTrue(before <= reading <= time.time() + 1, "%d against %d" % (reading, before))
        wall = [1800000000.5]
        sim = demo_instrument()
        sim.wall = lambda: wall[0]
        first = clock_reply(sim)
        wall[0] += 90
        self.assertEqual((first, clock_reply(sim)), (1800000000, 1800000090), "it runs with the computer's time")
        self.assertEqual(clock_reply(demo_instrument(clock=0x12345678)), 0x12345678, "a set clock stands")


if __name__ == "__main__":
    unittest.main()
