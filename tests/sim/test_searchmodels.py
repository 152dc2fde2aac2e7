"""The simulator's search models: the look-for poll, the address change, the logger list, the classic
version probe answered only at its rate, and the SYNC lines that tell a test when replies are written."""
import json
import os
import select
import subprocess
import sys
import tempfile
import termios
import tty
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim import frame as fr  # noqa: E402
from test_sim import Sim, read_until_cr  # noqa: E402

TABLE = {"instruments": [
    {"name": "dev3", "model": "bus_device", "address": 3, "code": "0b", "firmware": "23"},
    {"name": "logger", "kind": "bus", "address": 0, "answers": {"V": "V8810", "D": "D05a1b207c3d4"}},
    {"name": "classic", "model": "classic_device", "version": "M2.05", "rate": 19200},
]}


def set_rate(fd, speed):
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = speed
    termios.tcsetattr(fd, termios.TCSANOW, attrs)


class SearchModelTest(unittest.TestCase):
    def setUp(self):
        self.sim = Sim("--pty", "--sync", table=TABLE)
        self.addCleanup(self.sim.close)
        self.fd = os.open(self.sim.banner["PTY"], os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, self.fd)
        tty.setraw(self.fd)

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        return os.read(self.fd, 4096) if ready else None

    def ask(self, request, timeout=2.0, ending=b"\r"):
        os.write(self.fd, request)
        data = read_until_cr(self.read, timeout)
        if ending == b"\n":
            while data and not data.endswith(b"\n"):
                chunk = self.read(timeout)
                if chunk is None:
                    break
                data += chunk
        return data

    def test_bus_dialogue(self):
        cases = [  # (request, reply; b"" for none)
            (fr.bus_frame(3, b"V"), fr.bus_frame(3, b"V0b23")),
            (fr.bus_frame(0, b"V"), fr.bus_frame(0, b"V8810")),
            (fr.bus_frame(0, b"D"), fr.bus_frame(0, b"D05a1b207c3d4")),
            (fr.bus_frame(3, b"!05"), fr.bus_frame(5, b"")),
            (fr.bus_frame(5, b"V"), fr.bus_frame(5, b"V0b23")),
            (fr.bus_frame(3, b"V"), b""),
        ]
        for request, reply in cases:
            with self.subTest(request=request):
                self.assertEqual(self.ask(request, 2.0 if reply else 0.3), reply)

    def test_classic_probe_only_at_its_rate(self):
        probe = b"\r" * 10 + b"ver\r"
        set_rate(self.fd, termios.B9600)
        self.assertEqual(self.ask(probe, 0.3), b"")
        set_rate(self.fd, termios.B19200)
        os.write(self.fd, probe)
        got = b""
        while not got.endswith(b"\n"):
            chunk = self.read(2.0)
            self.assertIsNotNone(chunk, "no reply at 19200")
            got += chunk
        self.assertEqual(got, b"M2.05\r\n")

    def test_sync_lines_count_requests_and_bytes(self):
        os.write(self.fd, fr.bus_frame(3, b"V"))
        reply = read_until_cr(self.read)
        seen = []
        for line in self.sim.proc.stdout:
            if line.startswith("SYNC"):
                seen.append(line.split())
                break
        self.assertEqual(seen, [["SYNC", "1", str(len(reply))]])


class NamedLinesTest(unittest.TestCase):
    def test_each_line_serves_its_own_instruments(self):
        lines = [{"name": "a", "kind": "pty", "instruments": [TABLE["instruments"][0]]},
                 {"name": "b", "kind": "pty", "instruments": []},
                 {"name": "c", "kind": "tcp", "instruments": [TABLE["instruments"][0]]}]
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump(lines, f)
        self.addCleanup(os.unlink, f.name)
        proc = subprocess.Popen([sys.executable, "-u", os.path.join(HERE, "tovsim.py"), "--sync", "--lines",
                                 f.name], stdout=subprocess.PIPE, text=True)
        self.addCleanup(proc.stdout.close)
        self.addCleanup(proc.wait, 5)
        self.addCleanup(proc.terminate)
        served = {}
        for line in proc.stdout:
            if line.strip() == "READY":
                break
            word, name, kind, where = line.split()
            self.assertEqual(word, "LINE")
            served[name] = (kind, where)
        self.assertEqual(sorted(served), ["a", "b", "c"])
        paths = {}
        for name in ("a", "b"):
            kind, path = served[name]
            self.assertEqual(kind, "PTY")
            fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
            self.addCleanup(os.close, fd)
            tty.setraw(fd)
            paths[name] = fd
        os.write(paths["b"], fr.bus_frame(3, b"V"))
        os.write(paths["a"], fr.bus_frame(3, b"V"))
        reply = fr.bus_frame(3, b"V0b23")
        syncs = []
        for line in proc.stdout:
            if line.startswith("SYNC"):
                syncs.append(line.split())
                if len(syncs) == 2:
                    break
        self.assertEqual(sorted(syncs), [["SYNC", "a", "1", str(len(reply))], ["SYNC", "b", "1", "0"]])
        ready, _, _ = select.select([paths["a"]], [], [], 2.0)
        self.assertTrue(ready)
        self.assertEqual(os.read(paths["a"], 100), reply)
        self.assertEqual(served["c"][0], "TCP")
        self.assertTrue(served["c"][1].startswith("127.0.0.1:"))


class ClassicRepliesTest(unittest.TestCase):
    def test_faulty_version_texts(self):
        for version, ending, wire in (("M2,05", "\r\n", b"M2,05\r\n"), ("", "\n", b"\n")):
            with self.subTest(version=version):
                sim = Sim("--pty", table={"instruments": [
                    {"name": "c", "model": "classic_device", "version": version, "ending": ending,
                     "rate": 9600}]})
                self.addCleanup(sim.close)
                fd = os.open(sim.banner["PTY"], os.O_RDWR | os.O_NOCTTY)
                self.addCleanup(os.close, fd)
                tty.setraw(fd)
                set_rate(fd, termios.B9600)
                os.write(fd, b"ver\r")
                got = b""
                while not got.endswith(b"\n"):
                    ready, _, _ = select.select([fd], [], [], 2.0)
                    self.assertTrue(ready)
                    got += os.read(fd, 100)
                self.assertEqual(got, wire)


if __name__ == "__main__":
    unittest.main()
