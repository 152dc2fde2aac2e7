"""The simulator's register and flag-word model: what each setting and action command writes, the program that
"B02".."B06" start and "B00" stops as later status items show it, the probe answer at scripted addresses, and
two fluorometers on one pty, each noting its own writes."""
import os
import select
import sys
import termios
import tty
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from test_sim import Sim, read_until_cr  # noqa: E402
from tovsim import frame as fr  # noqa: E402
from tovsim.instrument import from_table  # noqa: E402

ROW = {"name": "tov", "model": "fluorometer", "address": 2}


def status_fields(reply):
    """State bytes A, B and C, program mode and progress step of a status reply."""
    return tuple(int(reply[i:i + 2], 16) for i in (13, 15, 19, 21, 23))


class Writes(unittest.TestCase):
    def test_each_command_as_a_table(self):
        rows = [  # commands in turn, the notes of the last, its state bytes (A, B, C) afterwards
            (["C5507"], ["STATE 02 r55=07"], (0x00, 0x00, 0x02)),
            (["I0b0078"], ["STATE 02 w0b=0078"], (0x00, 0x00, 0x02)),
            (["H73ff01", "H73ff04"], ["STATE 02 r73=05"], (0x00, 0x00, 0x02)),
            (["H73ff05", "H73fb00"], ["STATE 02 r73=01"], (0x00, 0x00, 0x02)),
            (["H5dfd00"], ["STATE 02 r5d=00"], (0x00, 0x00, 0x00)),
            (["H5dff10"], ["STATE 02 r5d=12"], (0x00, 0x00, 0x12)),
            (["Fff00ff02"], ["STATE 02 flag=0002"], (0x00, 0x02, 0x02)),
            (["Fff02ff00", "Fff08ff00"], ["STATE 02 flag=0a00"], (0x0a, 0x00, 0x02)),
            (["Fff02ff10", "Ffd00ef00"], ["STATE 02 flag=0000"], (0x00, 0x00, 0x02)),
            (["KI01200203e8"], ["STATE 02 m2002=03e8"], (0x00, 0x00, 0x02)),
            (["KI0111000001"], ["STATE 02 m1100=0001"], (0x00, 0x00, 0x02)),
            (["B60"], ["STATE 02 action=B60"], (0x00, 0x00, 0x02)),
            (["B61"], ["STATE 02 action=B61"], (0x00, 0x00, 0x02)),
            (["B88"], ["STATE 02 action=B88"], (0x00, 0x00, 0x02)),
            (["C55"], [], (0x00, 0x00, 0x02)),
            (["Izz0000"], [], (0x00, 0x00, 0x02)),
            (["KI0120"], [], (0x00, 0x00, 0x02)),
        ]
        for commands, notes, state in rows:
            with self.subTest(commands=commands):
                tov = from_table(dict(ROW))
                for command in commands:
                    tov.take_notes()
                    self.assertEqual(tov.answer(command), "", "acknowledged with the bare frame")
                self.assertEqual(tov.take_notes(), notes)
                self.assertEqual(status_fields(tov.answer("O"))[:3], state)
        tov = from_table(dict(ROW))
        for command in ("C5507", "I0b0078", "KI01200203e8", "B60"):
            tov.answer(command)
        self.assertEqual((tov.writes.bytes, tov.writes.words, tov.writes.modules, tov.writes.actions),
                         ({0x55: 7}, {0x0b: 0x78}, {(0x20, 0x02): 1000}, ["B60"]))

    def test_programs_run_through_later_status_items(self):
        tov = from_table(dict(ROW, program_steps=3))
        self.assertEqual(tov.answer("B03"), "")
        self.assertEqual(tov.take_notes(), ["STATE 02 mode=3"])
        fields = [status_fields(tov.answer("O"))[1:] for _ in range(4)]
        self.assertEqual(fields, [(0x08, 0x02, 3, 1), (0x08, 0x02, 3, 2), (0x00, 0x02, 0, 0), (0x00, 0x02, 0, 0)],
                         "mode and progress while it runs, then the end")
        for start in ("B02", "B04", "B05", "B06"):
            with self.subTest(start=start):
                tov.answer(start)
                mode = int(start[2])
                self.assertEqual(status_fields(tov.answer("O"))[1:], (0x08, 0x02, mode, 1))
                tov.answer("B00")
                self.assertEqual(status_fields(tov.answer("O"))[1:], (0x00, 0x02, 0, 0), "B00 stops it at once")

    def test_probe_answer_only_with_a_code(self):
        self.assertEqual(from_table(dict(ROW, code="0b", firmware="46")).answer("V"), "V0b46")
        self.assertEqual(from_table(dict(ROW, code="0b", firmware=0x123)).answer("V"), "V0b23")
        self.assertIsNone(from_table(dict(ROW)).answer("V"))


class TwoOnOnePty(unittest.TestCase):
    def test_each_address_answers_and_notes_its_own_writes(self):
        table = {"instruments": [dict(ROW, name="one", address=1), dict(ROW, name="two", address=2, code="0b")]}
        sim = Sim("--pty", table=table)
        self.addCleanup(sim.close)
        fd = os.open(sim.banner["PTY"], os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, fd)
        tty.setraw(fd)
        termios.tcflush(fd, termios.TCIOFLUSH)

        def read(timeout):
            ready, _, _ = select.select([fd], [], [], max(0.0, timeout))
            return os.read(fd, 4096) if ready else None

        def ask(address, command, timeout=2.0):
            os.write(fd, fr.bus_frame(address, command.encode()))
            return read_until_cr(read, timeout)

        self.assertEqual(ask(1, "C5507"), fr.bus_frame(1, b""))
        self.assertEqual(ask(2, "Fff00ff02"), fr.bus_frame(2, b""))
        self.assertEqual(ask(2, "V"), fr.bus_frame(2, b"V0b46"))
        self.assertEqual(ask(1, "V", 0.3), b"", "address 1 has no probe answer")
        self.assertEqual(ask(3, "O", 0.3), b"", "no instrument at address 3")
        log = []
        for line in sim.proc.stdout:
            log.append(line.strip())
            if line.startswith("RX 03"):
                break
        self.assertIn("STATE 01 r55=07", log)
        self.assertIn("STATE 02 flag=0002", log)
        self.assertNotIn("STATE 02 r55=07", log)


if __name__ == "__main__":
    unittest.main()
