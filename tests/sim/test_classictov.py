"""The simulator's classic fluorometer: one character at a time for the binary polls, the reply lengths of
every request, echoed settings, the pulse bits of the status record, and the memory underneath."""
import os
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402
from tovsim.line import LineHandler  # noqa: E402


def classic(**row):
    return [from_table(dict({"name": "c", "kind": "binary", "model": "classic_fluorometer", "records": 3}, **row))]


def replies(line, data):
    return [payload for kind, _, payload in line.feed(data) if kind == "send"]


class ClassicTov(unittest.TestCase):
    def test_reply_of_every_request(self):
        rows = [
            # request, model, reply length or exact reply
            (b"&", 19, 22), (b"%", 19, 35), (b"qs\r", 19, 184), (b"oc\r", 19, 32), (b"op\r", 19, 256),
            (b"op\r", 35, 52), (b"ob4000\r", 19, 33), (b"ob2\r", 19, 33), (b"me\r", 19, b"3\r\n"),
            (b"lr\r", 19, b"10,20,30,40,50,60,70,80,90,100,110,120,130\r\n"), (b"tim\r", 19, b"12:34:56\r\n"),
            (b"dat\r", 19, b"24.12.25\r\n"), (b"m1\r", 19, b"1\r\n"), (b"m+a0\r", 19, b"0\r\n"),
            (b"fz120\r", 19, b"120\r\n"), (b"to-5\r", 19, b"-5\r\n"), (b"fms\r", 19, None), (b"llC120\r", 19, None),
            (b"tim1405\r", 19, None), (b"lec1\r", 19, None), (b"paz\r", 19, None),
        ]
        for request, model, expected in rows:
            with self.subTest(request=request, model=model):
                got = replies(LineHandler(classic(number=model), lambda _: None), request)
                if expected is None:
                    self.assertEqual(got, [])
                elif isinstance(expected, int):
                    self.assertEqual([len(r) for r in got], [expected])
                else:
                    self.assertEqual(got, [expected])

    def test_binary_polls_need_no_cr_and_a_cr_before_a_retry_is_harmless(self):
        line = LineHandler(classic(), lambda _: None)
        self.assertEqual([len(r) for r in replies(line, b"&")], [22], "answered before any CR")
        self.assertEqual([len(r) for r in replies(line, b"\r&")], [22])
        samples = replies(line, b"/")[0]
        self.assertTrue(samples.endswith(b"@@"))
        self.assertEqual(len(samples), 2 * 10 + 2)
        self.assertEqual(replies(line, b"o"), [], "a text command waits for its CR")
        self.assertEqual([len(r) for r in replies(line, b"c\r")], [32])

    def test_a_pulse_shows_running_then_its_result_until_fetched(self):
        line = LineHandler(classic(pulse_polls=2), lambda _: None)
        self.assertEqual(replies(line, b"s\r"), [])
        flags = [replies(line, b"&")[0][1] for _ in range(4)]
        self.assertEqual(flags, [0x01, 0x01, 0x0C, 0x0C])
        record = replies(line, b"oc\r")[0]
        self.assertEqual(struct.unpack(">hh", record[9:13]), (404, 904))
        self.assertEqual(replies(line, b"&")[0][1], 0x00)

    def test_marked_records(self):
        line = LineHandler(classic(records=6, marks={"2": "l"}, settings_every=5), lambda _: None)
        self.assertEqual([replies(line, b"ob%d\r" % n)[0][2] for n in (1, 2, 5)], [0, ord("l"), 37])

    def test_settings_block_sits_in_the_startup_reply(self):
        block = list(range(1, 36))
        startup = replies(LineHandler(classic(block=block), lambda _: None), b"qs\r")[0]
        self.assertEqual(list(startup[127:162]), block)
        self.assertEqual(list(replies(LineHandler(classic(block=block), lambda _: None), b"%")[0]), block)


if __name__ == "__main__":
    unittest.main()
