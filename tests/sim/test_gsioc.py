"""The simulator's GSIOC liquid handler: silent until connected, echoes of buffered bytes, answers one
character per ACK with bit 7 on the last, "R" while a move runs, and its faults."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402


def handler(**row):
    h = from_table(dict({"model": "gsioc_handler"}, **row))
    log = []
    return h, h.line_handler(log.append), log


def wire(line, data: bytes) -> bytes:
    return b"".join(payload for _, _, payload in line.feed(data))


def connected(**row):
    h, line, log = handler(**row)
    wire(line, b"\xff\x80")
    return h, line, log


def ask(line, letter: bytes) -> bytes:
    """The answer to an immediate command, collected with ACKs, as the handler sends it."""
    got = wire(line, letter)
    while got and not got[-1] & 0x80:
        got += wire(line, b"\x06")
    return got


class Connection(unittest.TestCase):
    def test_connects_only_its_own_unit_after_a_reset(self):
        cases = [
            # (row, bytes sent, bytes expected back)
            ({}, b"\xff", b""),
            ({}, b"\xff\x80", b"\x80"),
            ({}, b"\xff\x81", b""),
            ({"unit": 1}, b"\xff\x81", b"\x81"),
            ({}, b"\x0aSP\x0d", b""),                # nobody connected: nothing is echoed
            ({}, b"\xff\x80\xff\x0aSP\x0d", b"\x80"),  # a reset disconnects
        ]
        for row, sent, expected in cases:
            with self.subTest(row=row, sent=sent):
                _, line, _ = handler(**row)
                self.assertEqual(wire(line, sent), expected)

    def test_connecting_another_unit_leaves_this_one_silent(self):
        _, line, _ = connected()
        self.assertEqual(wire(line, b"\x81\x0a"), b"")


class Buffered(unittest.TestCase):
    def test_each_byte_is_echoed_and_the_command_runs_at_its_cr(self):
        h, line, log = connected()
        for byte in b"\x0aX 120/45":
            self.assertEqual(wire(line, bytes([byte])), bytes([byte]))
        self.assertEqual(h.received, [])
        self.assertEqual(wire(line, b"\x0d"), b"\x0d")
        self.assertEqual(h.received, ["X 120/45"])
        self.assertIn("CMD X 120/45", log)

    def test_moves_answer_r_for_the_busy_polls_then_the_position(self):
        cases = [
            # (busy polls, buffered command, query, answers in turn)
            (0, b"X 120/45", b"X", [b"120/45", b"120/45"]),
            (2, b"X 120/45", b"X", [b"R", b"R", b"120/45"]),
            (1, b"Z - 5", b"Z", [b"R", b"-5"]),
            (1, b"Z 80", b"X", [b"0/0"]),  # the other axis is not busy
            (1, b"SP", b"Z", [b"0"]),
        ]
        for busy, command, query, answers in cases:
            with self.subTest(command=command, query=query):
                _, line, _ = connected(busy_polls=busy)
                wire(line, b"\x0a" + command + b"\x0d")
                for answer in answers:
                    got = ask(line, query)
                    self.assertEqual(got[:-1] + bytes([got[-1] & 0x7F]), answer)
                    self.assertTrue(all(c < 0x80 for c in got[:-1]), got)

    def test_an_answer_comes_one_character_per_ack(self):
        _, line, _ = connected(busy_polls=0)
        wire(line, b"\x0aZ 80\x0d")
        self.assertEqual(wire(line, b"Z"), b"8")
        self.assertEqual(wire(line, b"\x06"), b"\xb0")
        self.assertEqual(wire(line, b"\x06"), b"", "nothing is left to send")

    def test_an_unknown_query_is_not_answered(self):
        _, line, _ = connected()
        self.assertEqual(wire(line, b"Q"), b"")


class Faults(unittest.TestCase):
    def test_faults_shape_echoes_and_answers(self):
        cases = [
            # (fault, bytes sent after connecting, bytes expected back)
            ({"kind": "silence", "match": "S"}, b"\x0aSP\x0d", b"\x0aP\x0d"),
            ({"kind": "silence"}, b"\x0aSP\x0d", b""),
            ({"kind": "wrong_echo", "match": "1", "count": 1}, b"\x0aX 1/1\x0d", b"\x0aX 0/1\x0d"),
            ({"kind": "double", "match": "P"}, b"\x0aSP", b"\x0aSP\x55"),
            ({"kind": "silence", "match": "X"}, b"X", b""),
            ({"kind": "rr", "match": "X"}, b"X\x06", b"R\xd2"),
        ]
        for fault, sent, expected in cases:
            with self.subTest(fault=fault):
                _, line, log = connected(busy_polls=0, gsioc_faults=[fault])
                self.assertEqual(wire(line, sent), expected)
                self.assertIn("FAULT " + fault["kind"], log)

    def test_a_silent_connect_byte(self):
        _, line, _ = handler(gsioc_faults=[{"kind": "silence", "match": "\u0080", "count": 1}])
        self.assertEqual(wire(line, b"\xff\x80"), b"")
        self.assertEqual(wire(line, b"\xff\x80"), b"\x80", "the fault was used up")

    def test_unknown_kind_is_refused(self):
        with self.assertRaises(ValueError):
            handler(gsioc_faults=[{"kind": "smoke"}])


if __name__ == "__main__":
    unittest.main()
