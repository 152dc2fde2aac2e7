"""The simulator's classic memory: records with their XOR byte as the line sends them, the ring slot, the
record count and the clear, and the faults that take the XOR byte's place."""
import functools
import operator
import os
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402
from tovsim.line import LineHandler  # noqa: E402


def sent(instruments, text):
    line = LineHandler(instruments, lambda _: None)
    return b"".join(data for kind, _, data in line.feed(text.encode() + b"\r") if kind == "send")


def xor(data):
    return functools.reduce(operator.xor, data, 0)


class ClassicMemory(unittest.TestCase):
    def memory(self, **row):
        return [from_table(dict({"name": "m", "kind": "binary", "model": "classic_memory", "records": 3}, **row))]

    def test_records_and_their_xor_byte(self):
        memory = self.memory(settings_every=2)
        rows = [("ob1", 1, 0, 101, 501), ("ob2", 2, 37, 102, 502), ("ob3", 3, 0, 103, 503)]
        for command, number, mark, f, fm in rows:
            with self.subTest(command=command):
                reply = sent(memory, command)
                self.assertEqual(len(reply), 33)
                self.assertEqual(reply[32], xor(reply[:32]))
                self.assertEqual(struct.unpack(">hB", reply[:3]), (number, mark))
                self.assertEqual(struct.unpack(">hh", reply[9:13]), (f, fm))
                self.assertEqual(reply[3:9], bytes([0x12, 0x00, number, 0x24, 0x12, 0x25]), "BCD time and date")
        self.assertEqual(struct.unpack(">h", sent(memory, "ob9")[:2]), (9,), "an empty slot keeps its number")

    def test_ring_slot_count_and_clear(self):
        memory = self.memory()
        self.assertEqual(sent(memory, "ob4000"), bytes(33))
        wrapped = sent(self.memory(wrapped=True), "ob4000")
        self.assertEqual(len(wrapped), 33)
        self.assertTrue(any(wrapped[2:32]))
        self.assertEqual(sent(memory, "me"), b"3\r\n")
        self.assertEqual(sent(memory, "mez"), b"")
        self.assertEqual(sent(memory, "me"), b"0\r\n")

    def test_faults_replace_the_xor_byte(self):
        rows = [("bad_xor", 33, False), ("short", 16, None), ("silence", 0, None)]
        for kind, length, good in rows:
            with self.subTest(kind=kind):
                memory = self.memory(faults=[{"kind": kind, "match": "ob2", "count": 1}])
                reply = sent(memory, "ob2")
                self.assertEqual(len(reply), length)
                if good is not None:
                    self.assertEqual(reply[32] == xor(reply[:32]), good)
                again = sent(memory, "ob2")
                self.assertEqual(again[32], xor(again[:32]), "the next request is answered right")


if __name__ == "__main__":
    unittest.main()
