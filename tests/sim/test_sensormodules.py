"""The simulator's pH module, weather station and Dov module: answer layouts at the positions the program
reads, the writes that the next read shows, and the measurement that "B01" starts."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402


def make(model, **row):
    return from_table(dict({"model": model, "address": 7}, **row))


def framed(answer):
    """Positions as the program counts them: two address digits first."""
    return "07" + answer


class PhModule(unittest.TestCase):
    def test_layouts(self):
        m = make("ph_module", readings=[800, 1000, -200, 700, 0x7FFF, -32768, 1, 200, 201, 202, -1], flags=5)
        o = framed(m.answer("O"))
        self.assertEqual(len(o), 53)
        self.assertEqual(o[3:5], "05")
        self.assertEqual(int(o[5:11], 16), 800)
        self.assertEqual(int(o[11:17], 16), 1000)
        self.assertEqual(o[17:21], "ff38")
        self.assertEqual(o[29:33], "8000")
        self.assertEqual(o[49:53], "ffff")
        self.assertEqual(framed(m.answer("O"))[3:5], "00", "flags are asked once")
        r = framed(m.answer("R"))
        self.assertEqual(r[7:], o[5:], "the stored measurement carries the readings from character 7")
        tr = m.answer("TR")
        self.assertEqual(len(tr), 2 + 4 * 40)
        self.assertEqual(bytes.fromhex(tr[2:42]).rstrip(b"\0"), b"PEX-485pH")
        self.assertEqual(m.answer("XR01"), "XR01002710")

    def test_writes_show_in_the_next_read(self):
        m = make("ph_module")
        for command, echo in (("SW090a", "SW"), ("SW14f6", "SW"), ("XW01002711", "XW"), ("Ffd00", ""),
                              ("D00", ""), ("D01", ""), ("Z" + "e4" + "00" * 19, "")):
            with self.subTest(command=command):
                self.assertEqual(m.answer(command), echo)
        sr = framed(m.answer("SR"))
        self.assertEqual(len(sr), 4 + 42)
        self.assertEqual(sr[4 + 2 * 9:6 + 2 * 9], "0a")
        self.assertEqual(sr[4 + 2 * 0x14:6 + 2 * 0x14], "f6")
        self.assertEqual(m.answer("XR01"), "XR01002711")
        self.assertEqual(m.comment_bytes[:2], "e4")

    def test_b01_raises_the_measurement_flag_once(self):
        m = make("ph_module")
        self.assertEqual(m.answer("B01"), "")
        self.assertEqual(int(m.answer("O")[1:3], 16) & 2, 2)
        self.assertEqual(int(m.answer("O")[1:3], 16) & 2, 0)


class Station(unittest.TestCase):
    def test_three_four_digit_fields(self):
        s = make("weather_station", temperature=-200)
        self.assertEqual(s.answer("O"), "Off3801f4005a")
        self.assertIsNone(s.answer("SR"))


class Dov(unittest.TestCase):
    def test_channels_follow_level_and_switch(self):
        d = make("dov_module")
        self.assertEqual(d.answer("LR02"), "LR02000037")
        self.assertEqual(d.answer("LV020082"), "")
        self.assertEqual(d.answer("LS0201"), "")
        self.assertEqual(d.answer("LS0501"), "")
        self.assertEqual(d.answer("LR02"), "LR02010082")
        self.assertEqual(d.answer("LR05")[4:6], "01")
        self.assertIsNone(d.answer("LR08"))


if __name__ == "__main__":
    unittest.main()
