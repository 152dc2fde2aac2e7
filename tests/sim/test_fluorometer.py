"""The simulator's bus fluorometer: its replies, the bits that stay until acknowledged, the pulse it runs,
and, over loopback TCP, framed replies with a checked CRC and no reply to a frame with a wrong one."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim import frame as fr  # noqa: E402
from tovsim.instrument import from_table  # noqa: E402

ROW = {"name": "tov", "model": "fluorometer", "address": 2, "settings": "0003", "ks": "2302" + "27",
       "result": "01f407d0", "kr": "04108000", "kp": "00640190", "kc": "0001", "identity": ["3", "S-1", "X", None],
       "sensors": {"31": "abcd"}}


def status_bits(reply):
    """State bytes A, B and C of a status reply."""
    return int(reply[13:15], 16), int(reply[15:17], 16), int(reply[19:21], 16)


class Replies(unittest.TestCase):
    def setUp(self):
        self.tov = from_table(dict(ROW))

    def test_each_poll(self):
        rows = [("KC", "KC0001"), ("R", "R01f407d0KR04108000KP00640190"), ("KP", "KP00640190"),
                ("S", "S0003KS230227"), ("AK31", "AK31abcd"), ("G", "G0000"), ("Fff00fb00", ""),
                ("Qunknown", None)]
        for command, reply in rows:
            with self.subTest(command=command):
                self.assertEqual(self.tov.answer(command), reply)
        identity = self.tov.answer("T")
        self.assertEqual(len(identity), 1 + 4 * 40)
        self.assertEqual(identity[1:3], "33")
        self.assertEqual(identity[-40:], "ff" * 20, "a text given as None is all 0xff")
        self.assertEqual(len(self.tov.answer("O")), 1 + 32)

    def test_bits_stay_until_acknowledged(self):
        self.tov.state.update(b=0x04, c=0x02 | 0x04 | 0x01)
        for _ in range(2):
            self.assertEqual(status_bits(self.tov.answer("O"))[1:], (0x04, 0x07))
        self.tov.answer("Fff00fb00")
        self.tov.answer("H5dfb00")
        self.assertEqual(status_bits(self.tov.answer("O"))[1:], (0x00, 0x03))
        self.tov.answer("H5dfe00")
        self.assertEqual(status_bits(self.tov.answer("O"))[2], 0x02)

    def test_pulse_runs_then_reports_its_result(self):
        self.tov.answer("B01")
        bits = [status_bits(self.tov.answer("O"))[:2] for _ in range(5)]
        self.assertEqual(bits, [(1, 0), (1, 0), (1, 0), (0, 4), (0, 4)])
        started = from_table(dict(ROW, pulse_after=1, pulse_items=2))
        bits = [status_bits(started.answer("O"))[:2] for _ in range(4)]
        self.assertEqual(bits, [(0, 0), (1, 0), (1, 0), (0, 4)], "a pulse of the instrument's own")

    def test_status_with_chart_and_sensor_blocks_and_extra_items(self):
        tov = from_table(dict(ROW, status_chart=True, ko="10048000", extra="Qzz12"))
        self.assertTrue(tov.answer("O").endswith("KC0001KO10048000Qzz12"))


class OverTcp(unittest.TestCase):
    def test_checked_frames(self):
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as table:
            json.dump({"instruments": [ROW]}, table)
        proc = subprocess.Popen([sys.executable, "-u", os.path.join(HERE, "tovsim.py"), "--tcp", "0", "--script",
                                 table.name], stdout=subprocess.PIPE, text=True)
        try:
            port = None
            for line in proc.stdout:
                if line.startswith("TCP "):
                    port = int(line.rsplit(":", 1)[1])
                if line.strip() == "READY":
                    break
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                s.sendall(fr.corrupt_checksum(fr.bus_frame(2, b"KC")))
                s.sendall(fr.bus_frame(2, b"KP"))
                reply = b""
                while not reply.endswith(b"\r"):
                    reply += s.recv(100)
                self.assertEqual(reply, fr.bus_frame(2, b"KP00640190"),
                                 "the frame with the wrong CRC got no reply, the next one its own")
        finally:
            proc.terminate()
            proc.wait()
            os.unlink(table.name)


if __name__ == "__main__":
    unittest.main()
