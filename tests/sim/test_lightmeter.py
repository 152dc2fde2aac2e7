"""The simulator's light meter: answer lengths and fields, the ring of 40000 places around its end, empty
blocks on demand, its clock and interval clock following "AW" and "CS", and the echoed writes."""
import os
import sys
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402


def meter(**row):
    return from_table(dict({"model": "light_meter", "address": 5}, **row))


class Answers(unittest.TestCase):
    def test_lengths_and_fields(self):
        m = meter(settings={"4": 2, "38": 18}, profiles={"2": [12345, "Quantum", 1]}, kx="0000010000020",
                  kc="2123")
        sr = m.answer("SR")
        self.assertEqual(len(sr), 76)
        self.assertEqual(sr[2:4], "02")
        self.assertEqual(sr[36:38], "12")
        tr = m.answer("TR")
        self.assertEqual(len(tr), 2 + 160)
        self.assertEqual(bytes.fromhex(tr[2:42]).rstrip(b"\0"), b"PEX-500")
        self.assertEqual(m.answer("XR02"), "XR02" + "003039" + b"Quantum ".hex() + "01")
        self.assertEqual(m.answer("XR0b")[:4], "XR0b")
        r = m.answer("R")
        self.assertEqual(len(r), 73)
        self.assertEqual(r[69:73], "012c", "the age at 71 of the framed answer")
        o = m.answer("O")
        self.assertEqual(len(o), 1 + 8 + 2 + 4 + 4 + 12 + 20)
        self.assertEqual(o[19:25], "%06x" % 800)
        self.assertEqual(m.answer("KX"), "KX0000010000020")
        self.assertEqual(m.answer("KC"), "KC2123")
        self.assertEqual(m.answer("ML"), "MLffff0000000000")

    def test_ring_of_40000_places(self):
        m = meter(empty_blocks=1)
        self.assertEqual(m.answer("MR9c3f"), "MR9c3f", "an empty block on demand")
        block = m.answer("MR9c3f")
        self.assertEqual(len(block), 6 + 4 * 64)
        places = [int(block[6 + 64 * j + 10:6 + 64 * j + 16], 16) for j in range(4)]
        self.assertEqual(places, [39999, 40000, 1, 2])

    def test_echoes_and_bare_acknowledgements(self):
        m = meter()
        for command in ("MC", "MS012c00", "SW0201", "XW03003039", "XU0301", "XD0253756e2020202020", "CS00",
                        "AW00015180"):
            with self.subTest(command=command):
                self.assertEqual(m.answer(command), command[:2])
        for command in ("D00", "D01", "B01", "Z4c65616600", "Ffd00"):
            with self.subTest(command=command):
                self.assertEqual(m.answer(command), "")
        self.assertEqual(m.profiles[2][1], "Sun")
        self.assertEqual(m.start, 300)

    def test_clock_and_interval_clock(self):
        with mock.patch("tovsim.lightmeter.time.monotonic", return_value=100.0):
            m = meter()
            m.answer("AW00015180")
            m.answer("SW1103")
            self.assertEqual(int(m.answer("O")[1:9], 16), 0x15180)
            self.assertEqual(int(m.answer("O")[9:11], 16) & 0x80, 0)
            m.answer("CS01")
        with mock.patch("tovsim.lightmeter.time.monotonic", return_value=112.0):
            o = m.answer("O")
            self.assertEqual(int(o[1:9], 16), 0x15180 + 12)
            self.assertEqual(int(o[9:11], 16) & 0x80, 0x80)
            self.assertEqual(int(o[11:15], 16), 18)
            m.answer("CS00")
            self.assertEqual(int(m.answer("O")[9:11], 16) & 0x80, 0)

    def test_new_measurement_flag_once(self):
        m = meter()
        m.answer("B01")
        self.assertEqual(int(m.answer("O")[9:11], 16) & 0x02, 0x02)
        self.assertEqual(int(m.answer("O")[9:11], 16) & 0x02, 0)


if __name__ == "__main__":
    unittest.main()
