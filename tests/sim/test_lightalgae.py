"""The simulator's light list and algae-analysis answer built from values: field positions, no-value markers,
negative values, a list shorter than 13 steps, scripted texts passed through, and the fluorometer's replies."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402
from tovsim.lightalgae import algae_text, light_list  # noqa: E402


class LightList(unittest.TestCase):
    def test_rows(self):
        rows = [("13 steps", list(range(0, 1300, 100)), "".join("%04x" % v for v in range(0, 1300, 100))),
                ("fewer steps end in 0", [1, 2], "00010002" + "0000" * 11),
                ("more steps are cut", [7] * 15, "0007" * 13),
                ("a text as it stands", "12ab", "12ab")]
        for name, lights, text in rows:
            with self.subTest(name):
                self.assertEqual(light_list(lights), text)


class Algae(unittest.TestCase):
    FIELDS = {"record": 0x0123, "cyano_ref": [1, 2, 3, 4], "green_ref": [5, -10, 7, 8],
              "brown_ref": [9, 10, None, 12], "gains": [0x11, 0x12, 0x13], "ref_chlorophyll": [70000, -5, 90000],
              "measured": [0x4001, 0x4002, 0x4003, 0xfff0], "pm_gain": 0x21, "error": 7,
              "further": [-1, 0x0602, None], "chlorophyll": [1500, None, 3500]}

    def test_positions(self):
        text = algae_text(self.FIELDS)
        self.assertEqual(len(text), 144)
        rows = [(4, 4, "0123"), (8, 4, "0001"), (24, 4, "0005"), (28, 4, "fff6"), (48, 4, "8000"),
                (56, 6, "111213"), (62, 8, "00011170"), (70, 8, "fffffffb"), (86, 4, "4001"), (98, 4, "fff0"),
                (102, 2, "21"), (104, 4, "0007"), (108, 4, "ffff"), (116, 4, "8000"), (120, 8, "000005dc"),
                (128, 8, "80000000"), (136, 8, "00000dac")]
        for at, width, digits in rows:
            with self.subTest(position=at):
                self.assertEqual(text[at:at + width], digits)

    def test_defaults_and_text(self):
        self.assertEqual(algae_text({})[120:], "80000000" * 3, "no chlorophyll unless given")
        self.assertEqual(algae_text("00ff"), "00ff")

    def test_fluorometer_replies(self):
        tov = from_table({"model": "fluorometer", "address": 2, "lights": [3] * 13, "algae": self.FIELDS})
        self.assertEqual(tov.answer("L"), "L" + "0003" * 13)
        self.assertEqual(tov.answer("XC"), "XC" + algae_text(self.FIELDS))
        scripted = from_table({"model": "fluorometer", "lights": "abcd", "algae": "0102"})
        self.assertEqual((scripted.answer("L"), scripted.answer("XC")), ("Labcd", "XC0102"))


if __name__ == "__main__":
    unittest.main()
