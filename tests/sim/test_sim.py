"""The simulator's frame layer: frames round-trip through TCP and a pty, and each fault does what it says."""
import json
import os
import select
import socket
import subprocess
import sys
import tempfile
import termios
import time
import tty
import unittest

import crcmod.predefined

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim import frame as fr  # noqa: E402

REFERENCE_CRC = crcmod.predefined.mkCrcFun("crc-8-maxim")

TABLE = {"instruments": [
    {"name": "bus1", "kind": "bus", "address": 1,
     "answers": {"V": "V1234", "B01": "", "X*": "prefix", "SEQ": ["one", "two"]},
     "faults": [{"kind": "silence", "match": "QUIET"}, {"kind": "delay", "match": "SLOW", "ms": 300},
                {"kind": "bad_crc", "match": "BAD"}, {"kind": "split", "match": "CUT", "ms": 200},
                {"kind": "drop", "match": "DROP"}, {"kind": "outage", "match": "GAP", "ms": 300, "count": 1}]},
    {"name": "bus2", "kind": "bus", "address": 0x1a, "answers": {"V": "V9999", "UPADDR": "ok"},
     "faults": [{"kind": "upper_address", "match": "UPADDR"}]},
    {"name": "bus3", "kind": "bus", "address": 3, "answers": {"ARM": "armed", "SEQ": ["one", "two", "three"]},
     "faults": [{"kind": "lost", "after": "ARM", "ms": 400}]},
    {"name": "bus4", "kind": "bus", "address": 4, "answers": {"ARM": "armed", "SEQ": "seq"},
     "faults": [{"kind": "lost", "after": "ARM", "after_nth": 2, "ms": 400}]},
    {"name": "bus5", "kind": "bus", "address": 5, "answers": {"ARM": "armed", "SEQ": "seq", "OTHER": "other"},
     "faults": [{"kind": "lost", "after": "ARM", "match": "SEQ", "skip": 1, "count": 1}]},
    {"name": "bus6", "kind": "bus", "address": 6, "answers": {"NOISY": "n" * 40, "CLEAN": "c" * 40},
     "faults": [{"kind": "noise", "match": "NOISY", "rate": 0.05, "at": 7}, {"kind": "noise", "match": "CLEAN"}]},
    {"name": "bus7", "kind": "bus", "address": 7, "answers": {"A": "a", "B": "b", "C": "c"},
     "faults": [{"kind": "late", "match": "A", "count": 2}]},
    {"name": "bin", "kind": "binary", "answers": {"M": "0102fe", "XOR": "0102f0", "BADXOR": "0102f0",
                                                  "MEXTRA": "0102"},
     "faults": [{"kind": "xor", "match": "XOR"}, {"kind": "bad_xor", "match": "BADXOR"},
                {"kind": "extra_byte", "match": "MEXTRA"}]},
]}
RESHAPED = [  # (command, fault) on bus1: each command answers "ok" with its fault
    ("TRAIL", {"kind": "trailing", "match": "TRAIL"}),
    ("WRONGADDR", {"kind": "wrong_address", "match": "WRONGADDR"}),
    ("UPCRC", {"kind": "upper_crc", "match": "UPCRC"}),
    ("CRLF", {"kind": "crlf", "match": "CRLF"}),
    ("EXTRA", {"kind": "extra_byte", "match": "EXTRA"}),
    ("IDLE", {"kind": "idle_bytes", "match": "IDLE", "ms": 100}),
    ("LOSECHAR", {"kind": "dropped_char", "match": "LOSECHAR", "at": 3}),
    ("TWICECHAR", {"kind": "doubled_char", "match": "TWICECHAR", "at": 3}),
    ("LOSETWO", {"kind": "dropped_char", "match": "LOSETWO", "at": 2, "chars": 2}),
    ("TWICETWO", {"kind": "doubled_char", "match": "TWICETWO", "at": 2, "chars": 2}),
    ("LOSELAST", {"kind": "cut_chars", "match": "LOSELAST", "chars": 1}),
    ("OTHER", {"kind": "other_reply", "match": "OTHER", "data": "V"}),
]
for cmd, fault in RESHAPED:
    TABLE["instruments"][0]["answers"][cmd] = "OK"
    TABLE["instruments"][0]["faults"].append(fault)
for cmd in ("QUIET", "SLOW", "BAD", "CUT", "DROP", "GAP"):
    TABLE["instruments"][0]["answers"][cmd] = "ok"


class Sim:
    def __init__(self, *args, table=TABLE):
        self.tmp = tempfile.NamedTemporaryFile("w", suffix=".json", delete=False)
        json.dump(table, self.tmp)
        self.tmp.close()
        self.proc = subprocess.Popen([sys.executable, "-u", os.path.join(HERE, "tovsim.py"), "--script",
                                      self.tmp.name, *args], stdout=subprocess.PIPE, text=True)
        self.banner = {}
        for line in self.proc.stdout:
            line = line.strip()
            if line == "READY":
                break
            key, value = line.split(" ", 1)
            self.banner[key] = value

    def close(self):
        self.proc.terminate()
        self.proc.wait(5)
        self.proc.stdout.close()
        os.unlink(self.tmp.name)


def read_until_cr(read, timeout=2.0):
    data, end = b"", time.monotonic() + timeout
    while not data.endswith(b"\r") and time.monotonic() < end:
        chunk = read(end - time.monotonic())
        if chunk is None:
            break
        data += chunk
    return data


class FrameTest(unittest.TestCase):
    def test_crc_check_value_and_worked_examples(self):
        cases = [  # (address, text, frame)
            (1, b"B01", b"01B01f0\r"),
            (1, b"V", b"01V31\r"),
            (2, b"V", b"02V64\r"),
            (1, b"", b"01cd\r"),
            (1, b"!05", b"01!05d0\r"),
            (26, b"", b"1a"),
            (255, b"", b"ff"),
        ]
        self.assertEqual(fr.crc8(b"123456789"), 0xA1)
        self.assertEqual(REFERENCE_CRC(b"123456789"), 0xA1)
        for address, text, expected in cases:
            with self.subTest(address=address, text=text):
                self.assertTrue(fr.bus_frame(address, text).startswith(expected))
                self.assertEqual(fr.parse_bus_frame(fr.bus_frame(address, text)), (address, text))

    def test_parse_rejects_broken_frames(self):
        for bad in (b"01cd", b"01CD\r", b"01ce\r", b"zzcd\r", b"0\r"):
            with self.subTest(frame=bad):
                with self.assertRaises(fr.FrameError):
                    fr.parse_bus_frame(bad)


class TransportTest(unittest.TestCase):
    def tcp(self):
        sim = Sim("--tcp", "0")
        self.addCleanup(sim.close)
        host, port = sim.banner["TCP"].split(":")
        self.assertEqual(host, "127.0.0.1")
        sock = socket.create_connection((host, int(port)), timeout=5)
        self.addCleanup(sock.close)

        def read(timeout):
            ready, _, _ = select.select([sock], [], [], max(0.0, timeout))
            if not ready:
                return None
            data = sock.recv(4096)
            return data if data else None
        return sock.sendall, read

    def pty(self):
        sim = Sim("--pty")
        self.addCleanup(sim.close)
        fd = os.open(sim.banner["PTY"], os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, fd)
        tty.setraw(fd)
        termios.tcflush(fd, termios.TCIOFLUSH)

        def read(timeout):
            ready, _, _ = select.select([fd], [], [], max(0.0, timeout))
            return os.read(fd, 4096) if ready else None
        return (lambda data: os.write(fd, data)), read

    def check_round_trip(self, send, read):
        cases = [  # (address, command, reply text or None for silence)
            (1, "V", "V1234"),
            (1, "B01", ""),
            (1, "Xanything", "prefix"),
            (1, "SEQ", "one"),
            (1, "SEQ", "two"),
            (1, "SEQ", "two"),
            (0x1a, "V", "V9999"),
            (3, "V", None),
        ]
        for address, command, reply in cases:
            with self.subTest(address=address, command=command):
                send(fr.bus_frame(address, command.encode()))
                got = read_until_cr(read, 0.5 if reply is None else 2.0)
                if reply is None:
                    self.assertEqual(got, b"")
                    continue
                body = got[:-3]
                self.assertEqual(got[-3:-1], b"%02x" % REFERENCE_CRC(body))
                self.assertEqual(body, b"%02x" % address + reply.encode())

    def test_round_trip_tcp(self):
        self.check_round_trip(*self.tcp())

    def test_round_trip_pty(self):
        self.check_round_trip(*self.pty())

    def test_faults(self):
        send, read = self.tcp()
        send(fr.bus_frame(1, b"QUIET"))
        self.assertEqual(read_until_cr(read, 0.4), b"")

        start = time.monotonic()
        send(fr.bus_frame(1, b"SLOW"))
        self.assertEqual(read_until_cr(read), fr.bus_frame(1, b"ok"))
        self.assertGreaterEqual(time.monotonic() - start, 0.25)

        send(fr.bus_frame(1, b"BAD"))
        got = read_until_cr(read)
        self.assertEqual(got[:-3], b"01ok")
        self.assertNotEqual(got[-3:-1], b"%02x" % REFERENCE_CRC(b"01ok"))

        send(fr.bus_frame(1, b"CUT"))
        first = read(1.0)
        self.assertFalse(first.endswith(b"\r"))
        self.assertEqual(first + read_until_cr(read), fr.bus_frame(1, b"ok"))

        send(fr.bus_frame(1, b"DROP"))
        self.assertIsNone(read(2.0))   # the peer closed: recv gives nothing

    def test_outage_silences_the_whole_line_for_a_while(self):
        send, read = self.tcp()
        send(fr.bus_frame(1, b"GAP"))
        self.assertEqual(read_until_cr(read, 0.1), b"")
        send(fr.bus_frame(0x1a, b"V"))   # another instrument of the line is deaf as well
        self.assertEqual(read_until_cr(read, 0.1), b"")
        time.sleep(0.3)
        send(fr.bus_frame(0x1a, b"V"))
        self.assertEqual(read_until_cr(read), fr.bus_frame(0x1a, b"V9999"))
        send(fr.bus_frame(1, b"GAP"))    # the fault was used up: a later request is answered
        self.assertEqual(read_until_cr(read), fr.bus_frame(1, b"ok"))

    def test_a_lost_line_after_its_command_takes_requests_but_loses_their_answers(self):
        send, read = self.tcp()
        send(fr.bus_frame(3, b"SEQ"))
        self.assertEqual(read_until_cr(read), fr.bus_frame(3, b"one"))
        send(fr.bus_frame(3, b"ARM"))
        self.assertEqual(read_until_cr(read), fr.bus_frame(3, b"armed"), "the arming command is answered")
        send(fr.bus_frame(3, b"SEQ"))
        self.assertEqual(read_until_cr(read, 0.3), b"", "the answer is lost")
        time.sleep(0.2)
        send(fr.bus_frame(3, b"SEQ"))
        self.assertEqual(read_until_cr(read), fr.bus_frame(3, b"three"), "the lost request was taken")
        for armed in (False, True):  # the second "ARM" arms the fault, not the first
            send(fr.bus_frame(4, b"ARM"))
            self.assertEqual(read_until_cr(read), fr.bus_frame(4, b"armed"))
            send(fr.bus_frame(4, b"SEQ"))
            self.assertEqual(read_until_cr(read, 0.3), b"" if armed else fr.bus_frame(4, b"seq"))
        send(fr.bus_frame(5, b"ARM"))
        self.assertEqual(read_until_cr(read), fr.bus_frame(5, b"armed"))
        for command, reply in ((b"SEQ", b"seq"), (b"OTHER", b"other"), (b"SEQ", None), (b"SEQ", b"seq")):
            with self.subTest(skipped_then_lost=command):  # one match skipped, one lost, then the count is used
                send(fr.bus_frame(5, command))
                self.assertEqual(read_until_cr(read, 0.3), fr.bus_frame(5, reply) if reply else b"")

    def test_noise_replaces_bytes_of_requests_and_replies(self):
        send, read = self.tcp()
        outcomes = {"lost": 0, "damaged": 0, "whole": 0}
        for _ in range(200):
            send(fr.bus_frame(6, b"NOISY"))
            reply = read_until_cr(read, 0.3)
            if not reply:
                outcomes["lost"] += 1
                read_until_cr(read, 0.05)  # a damaged reply whose CR was replaced ends at the next one
            else:
                outcomes["whole" if reply == fr.bus_frame(6, b"n" * 40) else "damaged"] += 1
        self.assertTrue(all(outcomes.values()), outcomes)  # at 5 % some requests, some replies, not all
        send(fr.bus_frame(6, b"CLEAN"))                   # no rate: the line is clean
        self.assertEqual(read_until_cr(read), fr.bus_frame(6, b"c" * 40))

    def test_a_late_reply_goes_out_in_the_next_requests_time(self):
        send, read = self.tcp()
        for command, reply in (("A", b""), ("A", b"a"), ("B", b"a"), ("C", b"c")):
            with self.subTest(command=command):
                send(fr.bus_frame(7, command.encode()))
                # The second "A" is late in turn, so "B" gets its reply and is never answered itself.
                self.assertEqual(read_until_cr(read, 0.3 if not reply else 2.0),
                                 fr.bus_frame(7, reply) if reply else b"")

    def test_reshaping_faults(self):
        send, read = self.tcp()
        ok = fr.bus_frame(1, b"OK")
        cases = [  # (address, command or raw request, exact bytes expected)
            (1, "TRAIL", ok + b"zz"),
            (1, "WRONGADDR", fr.bus_frame(2, b"OK")),
            (1, "UPCRC", ok[:-3] + ok[-3:-1].upper() + b"\r"),
            (1, "CRLF", ok + b"\n"),
            (1, "EXTRA", ok + b"\x55"),
            (1, "LOSECHAR", fr.bus_frame(1, b"O")),
            (1, "TWICECHAR", fr.bus_frame(1, b"OKK")),
            (1, "LOSETWO", fr.bus_frame(1, b"")),
            (1, "TWICETWO", fr.bus_frame(1, b"OKOK")),
            (1, "LOSELAST", fr.bus_frame(1, b"O")),
            (1, "OTHER", fr.bus_frame(1, b"V1234")),
            (0x1a, "UPADDR", b"1Aok" + b"%02x" % REFERENCE_CRC(b"1Aok") + b"\r"),
            (None, b"M\r", bytes.fromhex("0102fe")),
            (None, b"XOR\r", bytes.fromhex("0102f0") + bytes([0x01 ^ 0x02 ^ 0xf0])),
            (None, b"BADXOR\r", bytes.fromhex("0102f0") + bytes([0x01 ^ 0x02 ^ 0xf0 ^ 0xff])),
            (None, b"MEXTRA\r", bytes.fromhex("0102") + b"\x55"),
        ]
        self.assertNotEqual(ok[-3:-1], ok[-3:-1].upper())
        for address, command, expected in cases:
            with self.subTest(command=command):
                send(fr.bus_frame(address, command.encode()) if address is not None else command)
                got, end = b"", time.monotonic() + 2.0
                while len(got) < len(expected) and time.monotonic() < end:
                    got += read(end - time.monotonic()) or b""
                self.assertEqual(got, expected)
                self.assertIsNone(read(0.05))   # nothing more follows

    def test_idle_bytes_follow_the_reply(self):
        send, read = self.tcp()
        send(fr.bus_frame(1, b"IDLE"))
        self.assertEqual(read_until_cr(read), fr.bus_frame(1, b"OK"))
        start = time.monotonic()
        noise = b""
        while not noise.endswith(b"\n"):
            noise += read(2.0)
        self.assertEqual(noise, b"noise\r\n")
        self.assertGreaterEqual(time.monotonic() - start, 0.05)


class ClassicTest(unittest.TestCase):
    def test_classic_line_round_trip(self):
        sim = Sim("--tcp", "0", table={"instruments": [
            {"name": "classic", "kind": "classic", "answers": {"ID": "A1.23", "T*": "T 25.0"}}]})
        self.addCleanup(sim.close)
        host, port = sim.banner["TCP"].split(":")
        sock = socket.create_connection((host, int(port)), timeout=5)
        self.addCleanup(sock.close)
        for command, reply in (("ID", b"A1.23\r"), ("TEMP", b"T 25.0\r")):
            sock.sendall(command.encode() + b"\r")
            got = b""
            while not got.endswith(b"\r"):
                got += sock.recv(100)
            self.assertEqual(got, reply)


class NoiseTest(unittest.TestCase):
    """A noisy line changes the bytes of replies, and of short requests only; a clean one changes none."""

    def exchange(self, noise, command):
        from tovsim.instrument import Instrument
        from tovsim.line import LineHandler, Noise
        bus = Instrument(name="n", address=1, answers={"V": "V4146", "P*": "P"})
        log = []
        handler = LineHandler([bus], log.append, noise=Noise(**noise) if noise else None)
        actions = handler.feed(fr.bus_frame(1, command.encode()))
        return bus.received, b"".join(p for a, _, p in actions if a == "send"), log

    def test_noise(self):
        page = "P0001" + "ab" * 128
        rows = [  # (noise, command, request taken as sent, reply as sent, log)
            (None, "V", True, True, []),
            ({"rate": 0.0}, "V", True, True, []),
            # Every byte of a short request changed: its check fails, nothing answers.
            ({"rate": 1.0}, "V", False, None, ["FAULT noise request"]),
            # A page is longer than request_max: only its reply is spoilt.
            ({"rate": 1.0, "request_max": 16}, page, True, False, ["FAULT noise reply"]),
        ]
        for noise, command, taken, clean, log in rows:
            with self.subTest(noise=noise, command=command[:5]):
                received, reply, lines = self.exchange(noise, command)
                self.assertEqual(received == [command], taken)
                if clean is None:
                    self.assertEqual(reply, b"")
                else:
                    sent = fr.bus_frame(1, b"V4146" if command == "V" else b"P")
                    self.assertEqual(len(reply), len(sent))
                    self.assertEqual(reply == sent, clean)
                    if not clean:
                        self.assertTrue(all(a != b for a, b in zip(reply, sent)))
                self.assertEqual([line for line in lines if line.startswith("FAULT")], log)

    def test_a_seed_repeats_the_noise(self):
        from tovsim.line import Noise
        spoilt = [Noise(0.3, seed=5).spoil(bytes(range(200))) for _ in range(2)]
        self.assertEqual(spoilt[0], spoilt[1])
        self.assertGreater(spoilt[0][1], 30)


if __name__ == "__main__":
    unittest.main()
