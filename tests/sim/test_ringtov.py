"""The simulator's ring-memory fluorometers: records of each model around the ring end, the memory limits and
the commands that change them, the clock, the model fields of the result, settings and status replies, and
switch writes that show one status poll late."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402


def ring(family, **row):
    return from_table(dict({"model": "ring_tov", "family": family, "address": 3}, **row))


class Memory(unittest.TestCase):
    def test_records_of_each_model_around_the_ring_end(self):
        rows = [("wolde", 16384, "MR3ffe", 26, 0, [0x3ffe, 0x3fff, 0, 1]),
                ("wolde", 16384, "MR0064", 32, 32, [100, 101, 102, 103]),
                ("nemb", 4096, "MR0ffe", 34, 0, [0xffe, 0xfff, 0, 1]),
                ("nemb", 16384, "MR0064", 36, 36, [100, 101, 102, 103]),
                ("oldtarvik", 16384, "MR0010", 54, 0, [0x10, 0x11, 0x12, 0x13])]
        for family, size, command, width, longer, indices in rows:
            with self.subTest(family=family, width=width):
                reply = ring(family, ring_size=size, record_chars=longer).answer(command)
                self.assertEqual(reply[:6], command)
                records = [reply[6 + k * width:6 + (k + 1) * width] for k in range(4)]
                self.assertEqual(len(reply), 6 + 4 * width)
                self.assertEqual([int(r[10:14], 16) for r in records], indices, "F is the ring index")
                self.assertEqual([int(r[2:10], 16) - 0x5f000000 for r in records], [60 * i for i in indices])
        tarvik = ring("oldtarvik", statuses={"5": 0x83}, fo_primes={"5": 0x0123}).answer("MR0005")[6:60]
        self.assertEqual(tarvik[36:38], "83")
        self.assertEqual(tarvik[50:54], "0123")
        self.assertEqual(ring("nemb").record(7)[26:], "fe0cc805")
        self.assertEqual(ring("wolde", record_chars=32).record(7)[26:], "a5a5a5")

    def test_limits_and_the_commands_that_change_them(self):
        sim = ring("wolde", end=0x20, start=0x10, datasets=0x11)
        self.assertEqual(sim.answer("ML"), "ML00200010001100")
        self.assertEqual(sim.answer("MS123401"), "")
        self.assertEqual(sim.answer("ML"), "ML00201234001101")
        self.assertEqual(sim.answer("MC"), "")
        self.assertEqual(sim.answer("ML"), "MLffff0000000000")
        self.assertEqual(ring("wolde", start=None).answer("ML")[6:10], "ffff")
        self.assertIn("STATE 03 memstart=123401", sim.take_notes())

    def test_clock_and_cut_replies(self):
        self.assertEqual(ring("wolde").answer("AR"), "AR78563412")
        sim = ring("wolde", cut_chars=30, cut_count=1)
        self.assertEqual(len(sim.answer("MR0000")), 6 + 104 - 30)
        self.assertEqual(len(sim.answer("MR0000")), 6 + 104)


class ModelFields(unittest.TestCase):
    def test_result_and_settings_fields(self):
        tarvik = ring("oldtarvik")
        for command in ("C007f", "I40fed4", "C0105", "I41012c"):
            self.assertEqual(tarvik.answer(command), "")
        settings = "03" + tarvik.answer("S")
        self.assertEqual(settings[75:87], "7f" "fed4" "05" "012c")
        result = "03" + tarvik.answer("R")
        self.assertEqual((result[35:37], result[45:49], result[49:53]), ("c8", "00e1", "0258"))
        nemb = ring("nemb")
        for command in ("C6afe", "C711e", "C1114", "C130a", "I45fed4"):
            nemb.answer(command)
        settings = "03" + nemb.answer("S")
        self.assertEqual((settings[57:59], settings[59:61], settings[87:89], settings[89:91], settings[91:95]),
                         ("fe", "1e", "14", "0a", "fed4"))
        result = "03" + nemb.answer("R")
        self.assertEqual(result[35:43], "c805fe0c")

    def test_switch_writes_show_one_status_poll_late(self):
        nemb = ring("nemb")
        rows = [("H5dff40", 21, 0x40), ("H12ff01", 41, 0x01), ("Fff00ff40", 17, 0x40)]
        for command, at, bit in rows:
            with self.subTest(command=command):
                self.assertEqual(nemb.answer(command), "")
                first, second = ("03" + nemb.answer("O"), "03" + nemb.answer("O"))
                self.assertFalse(int(first[at:at + 2], 16) & bit, "the next poll still shows the old state")
                self.assertTrue(int(second[at:at + 2], 16) & bit)
        status = "03" + nemb.answer("O")
        self.assertEqual((status[35:39], status[39:41]), ("fe0c", "2a"))


if __name__ == "__main__":
    unittest.main()
