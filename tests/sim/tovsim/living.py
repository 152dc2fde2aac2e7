"""What makes a simulated bus fluorometer look alive (a "live" row, as in the demonstration): online values that
drift a little from poll to poll, a chart item that carries the samples since the last one at 5 a second, and
light and induction curves that run their steps, one saturation pulse each, with values that give a curve.

Drifts are seeded by the bus address, so that two runs of the same table show the same values.
"""
import random
import time

CHART_INTERVAL = 0.2     # seconds between chart samples: the program's default 5/s
CHART_MOST = 50          # samples one chart item carries at most
STEP_POLLS = 5           # status replies between two pulses of a curve
# Curve actions: program mode in the status item, and the number of steps (pulses).
CURVES = {"B03": (3, 8), "B04": (4, 12), "B05": (5, 10), "B06": (6, 14)}
LIGHT_MODES = (3, 4)


class Drift:
    """A value that wanders by small steps within span of its centre."""

    def __init__(self, rng, centre, step, span):
        self.rng, self.centre, self.step, self.span = rng, centre, step, span
        self.value = centre

    def next(self):
        self.value += self.rng.randint(-self.step, self.step)
        self.value = max(self.centre - self.span, min(self.centre + self.span, self.value))
        return self.value


class Living:
    def __init__(self, address, clock=time.monotonic, ft=1234):
        rng = random.Random(address)
        self.rng = rng
        self.clock = clock
        self.ft = Drift(rng, ft, 6, 40)
        self.par = Drift(rng, 400, 2, 8)
        self.temperature = Drift(rng, 215, 1, 4)
        self.chart_from = None
        self.mode = 0            # program mode of the running curve, 0 for none
        self.steps = 0
        self.step = 0            # pulses given so far
        self.wait = 0            # status replies until the next pulse
        self.mode_of_pulse = 0   # the curve whose step the latest pulse was, 0 for a pulse of its own
        self.step_of_pulse = 0

    def online(self):
        """Ft, PAR and temperature (tenths of a degree) for one status reply."""
        return self.ft.next(), self.par.next(), self.temperature.next()

    def chart(self):
        """The chart item: the Ft samples since the last one, as words."""
        now = self.clock()
        if self.chart_from is None:
            self.chart_from = now
        count = min(CHART_MOST, int((now - self.chart_from) / CHART_INTERVAL + 1e-6))
        self.chart_from = max(self.chart_from + count * CHART_INTERVAL, now - CHART_MOST * CHART_INTERVAL)
        return "KC" + "".join("%04x" % (self.ft.next() & 0x7fff) for _ in range(count))

    def start_curve(self, action):
        self.mode, self.steps = CURVES[action]
        self.step, self.wait = 0, 1

    def stop_curve(self):
        self.mode = 0

    def running(self):
        return self.mode != 0

    def poll(self):
        """One status reply of a running curve: True when the next pulse of the curve starts now."""
        if not self.mode:
            return False
        self.wait -= 1
        if self.wait > 0:
            return False
        if self.step == self.steps:
            self.mode = 0
            return False
        self.step += 1
        self.wait = STEP_POLLS
        self.mode_of_pulse, self.step_of_pulse = self.mode, self.step
        return True

    def pulse(self, fo, fm, par):
        """Fo (or F'), Fm (or Fm') and PAR of the curve's latest pulse: a light curve's PAR rises step by step
        and its Fm' falls with it; an induction curve starts dark and its Fm' falls as the actinic light acts."""
        if not self.mode_of_pulse:
            return fo, fm, par
        k, n = self.step_of_pulse, max(1, self.steps)
        if self.mode_of_pulse in LIGHT_MODES:
            return fo + 15 * k, fm - (fm - fo) * 6 * k // (10 * n), 50 * k * k + par // 10
        if k <= 1:
            return fo, fm, 0
        return fo + 300 - 10 * k, fm - (fm - fo) * (k + 2) // (2 * n + 4), par
