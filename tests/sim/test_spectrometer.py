"""The simulator's spectrometer record built from values: field positions, the coefficients as single
precision, no-value markers, a scripted text passed through, and the ready flag of the status's "KO" item that
"Ha1fd00" acknowledges."""
import os
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402
from tovsim.spectrometer import spectrum_record  # noqa: E402


class Record(unittest.TestCase):
    FIELDS = {"kind": 2, "coefficients": [1.0, -3.14159274, 0.5, 0.0, 2.0, 123.456], "reference_time": 0x0064,
              "integration_time": 0x00c8, "unit": 1, "averaging": 4, "offset": 5, "par": 120, "depth": -25,
              "temperature": None, "samples": [1, 0xfffe, None, 0x1234]}

    def test_positions(self):
        text = spectrum_record(self.FIELDS)
        self.assertEqual(len(text), 82 + 16)
        rows = [(0, 2, "02"), (2, 2, "4e"), (4, 8, "3f800000"), (12, 8, "c0490fdb"), (44, 8, "42f6e979"),
                (52, 4, "0064"), (56, 4, "00c8"), (60, 2, "01"), (62, 2, "04"), (64, 2, "05"), (66, 4, "0000"),
                (70, 4, "0078"), (74, 4, "ffe7"), (78, 4, "8000"), (82, 16, "0001fffeffff1234")]
        for at, width, digits in rows:
            with self.subTest(position=at):
                self.assertEqual(text[at:at + width], digits)
        for k in range(6):
            with self.subTest(coefficient=k):
                value = struct.unpack(">f", bytes.fromhex(text[4 + 8 * k:12 + 8 * k]))[0]
                self.assertAlmostEqual(value, self.FIELDS["coefficients"][k], places=5)

    def test_defaults_and_text(self):
        self.assertEqual(len(spectrum_record({})), 82, "no samples unless given")
        self.assertEqual(spectrum_record("01ab"), "01ab")

    def test_ready_flag_until_acknowledged(self):
        tov = from_table({"model": "fluorometer", "address": 2, "spectrum": {"samples": [7]}})
        self.assertTrue(tov.answer("O").endswith("KO500202"))
        self.assertEqual(tov.answer("XS"), "XS" + spectrum_record({"samples": [7]}))
        self.assertEqual(tov.answer("Ha1fd00"), "")
        self.assertTrue(tov.answer("O").endswith("KO500200"))
        vell2 = from_table({"model": "vell2", "address": 3, "spectrum": {}})
        self.assertTrue(vell2.answer("O").endswith("KO500202"))
        revision = vell2.answer("O")[53:55]
        self.assertEqual(vell2.answer("Ha1fd00"), "")
        self.assertEqual(vell2.answer("O")[53:], revision + "000KO500200", "a flag: no new settings revision")
        self.assertEqual(vell2.answer("XS"), "XS" + spectrum_record({}))
        scripted = from_table({"model": "fluorometer", "spectrum": "0102"})
        self.assertEqual(scripted.answer("XS"), "XS0102")
        self.assertNotIn("KO", scripted.answer("O"))


if __name__ == "__main__":
    unittest.main()
