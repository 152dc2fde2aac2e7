"""The simulator's algae fluorometer: what its setting commands write comes back in "S" at the family's
positions, "R" and "O" carry the model's values, "AR" the clock, and the calibrations are acknowledged."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim import frame as fr  # noqa: E402
from tovsim.instrument import from_table  # noqa: E402
from tovsim.line import LineHandler  # noqa: E402


def algae(**row):
    return [from_table(dict({"name": "a", "model": "algae", "address": 3}, **row))]


def reply(line, text):
    sent = [data for kind, _, data in line.feed(fr.bus_frame(3, text.encode())) if kind == "send"]
    address, body = fr.parse_bus_frame(sent[0])
    assert address == 3
    return "%02x" % address + body.decode()


class Algae(unittest.TestCase):
    def test_writes_come_back_in_the_state_reply(self):
        line = LineHandler(algae(oxygen_status=0x41), lambda _: None)
        for command in ("H12ff01", "H12ff08", "H12fe00", "H1aff81", "C1428", "C151e", "C1614", "C170a", "C180a",
                        "C1964", "If4022b", "Id004e2", "Id1012c"):
            self.assertEqual(reply(line, command), "03", command)
        state = reply(line, "S")
        rows = [(59, "0a"), (67, "64"), (69, "04e2"), (73, "08"), (75, "41"), (77, "28"), (79, "1e"), (81, "14"),
                (83, "0a"), (85, "022b"), (89, "012c"), (93, "81")]
        for at, digits in rows:
            with self.subTest(at=at):
                self.assertEqual(state[at:at + len(digits)], digits)

    def test_preset_registers(self):
        state = reply(LineHandler(algae(preset={"b12": 0x2b, "wf4": 555}), lambda _: None), "S")
        self.assertEqual((state[73:75], state[85:89]), ("2b", "022b"))

    def test_result_online_clock_and_calibrations(self):
        line = LineHandler(algae(results=[1, 2, 3, -1], online=[16, 32, 48, 64], clock=0x12345678), lambda _: None)
        self.assertEqual(reply(line, "R")[45:61], "000100020003ffff")
        self.assertEqual(reply(line, "O")[3:][32:48], "0010002000300040")
        self.assertEqual(reply(line, "AR")[2:12], "AR78563412")
        for command in ("B80", "B81", "B82", "B83", "B84", "B85"):
            self.assertEqual(reply(line, command), "03", command)
        self.assertEqual(line.instruments[0].writes.actions, ["B80", "B81", "B82", "B83", "B84", "B85"])


if __name__ == "__main__":
    unittest.main()
