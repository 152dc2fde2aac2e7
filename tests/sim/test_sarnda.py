"""The simulator's data logger: its replies at the positions the program reads, the writes it keeps and
the next read shows, its clock set by "AW", and an upload rebuilt by the logger model."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402


def make(**row):
    return from_table(dict({"model": "sarnda", "address": 5}, **row))


def framed(answer):
    """Positions as the program counts them: two address digits first."""
    return "00" + answer


class Replies(unittest.TestCase):
    def test_layouts(self):
        m = make(clock=0x01020304, flags=1, temperature=None, humidity=None, file_size=None, cw=60)
        self.assertEqual(m.address, 0, "the logger answers only at address 0")
        o = framed(m.answer("O"))
        self.assertEqual(len(o), 31)
        self.assertEqual(o[3:5], "01")
        self.assertEqual(o[5:13], "04030201")
        self.assertTrue(0 < int(o[13:17], 16) <= 60)
        self.assertEqual(o[17:19], "7e")
        self.assertEqual(o[25:29], "8000")
        self.assertEqual(o[29:31], "80")
        sr = framed(m.answer("SR"))
        self.assertEqual((sr[8:10], sr[18:22], sr[22:24]), ("01", "003c", "04"))
        t = m.answer("T")
        self.assertEqual(len(t), 1 + 4 * 40)
        self.assertEqual(bytes.fromhex(t[121:161]).rstrip(b"\0"), b"meadow")
        ar = framed(m.answer("AR"))
        self.assertEqual(ar[4:12], "80000000")
        self.assertEqual(bytes.fromhex(ar[12:36]), b"LOG00001.CSV")
        self.assertEqual(m.answer("X00"), "X00")
        self.assertEqual(m.answer("SY03"), "SY03")
        self.assertIsNone(m.answer("KX"))

    def test_pulse_request_until_taken(self):
        m = make(pulses=1)
        self.assertEqual(int(m.answer("O")[1:3], 16) & 8, 8)
        self.assertEqual(m.answer("Ff700"), "")
        self.assertEqual(int(m.answer("O")[1:3], 16) & 8, 0)


class Writes(unittest.TestCase):
    def test_writes_show_in_the_next_read(self):
        m = make()
        rows = (("SC3840", "SR", 18, 22, "3840"), ("SW07d0", "SR", 22, 24, "d0"), ("SW0200", "SR", 8, 10, "00"),
                ("SX006162", "SY00", 6, 10, "6162"), ("SX017077", "SY01", 6, 10, "7077"),
                ("Fff01", "O", 3, 5, "01"), ("Ffe00", "O", 3, 5, "00"))
        for command, read, start, end, digits in rows:
            with self.subTest(command=command):
                self.assertEqual(m.answer(command), "")
                self.assertEqual(framed(m.answer(read))[start:end], digits)
        self.assertEqual(m.answer("Z" + "41" + "00" * 19), "")
        self.assertEqual(m.comment_bytes[:2], "41")
        notes = m.take_notes()
        self.assertIn("STATE 00 CW=14400", notes)
        self.assertIn("STATE 00 TIMEOFF=-48", notes)
        self.assertIn("STATE 00 SX01=2 characters", notes, "the password is noted only by its length")

    def test_aw_sets_the_clock(self):
        m = make()
        self.assertEqual(m.answer("AW3c000000"), "")
        self.assertIn(framed(m.answer("O"))[5:13], ("3c000000", "3d000000"))

    def test_upload_is_rebuilt(self):
        m = make()
        lines = ["IW00020000" + "00fe" + "0" * 24 + "0001" + "00ff" + "0" * 24 + "0002", "IC0000004869", "SW0401"]
        for line in lines:
            self.assertEqual(m.answer(line), "")
        notes = m.take_notes()
        self.assertIn("STATE 00 upload=3", notes)
        self.assertIn("STATE 00 program=2/1", notes)
        self.assertEqual(m.upload, lines)


if __name__ == "__main__":
    unittest.main()
