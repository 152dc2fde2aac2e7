"""The simulator's water fluorometer with three algae reference sets: "XC" carries the sets at the places the
program reads, "XCNR" the comments at 6, 46 and 86; the writes "XCS", "XCC0g", "KF002301" and "XCNW" come
back in those replies, "B66" restores the factory sets; over the bus frame with its CRC."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim import frame as fr  # noqa: E402
from tovsim.algaerefs import FACTORY_FLAGS, FACTORY_SETS  # noqa: E402
from tovsim.instrument import from_table  # noqa: E402
from tovsim.line import LineHandler  # noqa: E402

ADDRESS = 5


def line(log=None, **row):
    return LineHandler([from_table(dict({"name": "fenro", "model": "algae_references", "address": ADDRESS},
                                        **row))], (log.append if log is not None else lambda _: None))


def reply(handler, text):
    """The whole reply text as the program reads it (address digits first), or None for no reply."""
    sent = [data for kind, _, data in handler.feed(fr.bus_frame(ADDRESS, text.encode())) if kind == "send"]
    if not sent:
        return None
    address, body = fr.parse_bus_frame(sent[0])
    assert address == ADDRESS
    return "%02x" % address + body.decode("latin-1")


def signed(digits):
    value = int(digits, 16)
    return value - (1 << (4 * len(digits))) if value >> (4 * len(digits) - 1) else value


def reference_sets(xc_reply):
    """The sets as the program reads the reply: the text after the address and "XC", F450-F660 of group g at
    8 + 16 g, the gains at 56 + 2 g, the chlorophylls at 62 + 8 g."""
    text = xc_reply[4:]
    return [{"f": [signed(text[8 + 16 * g + 4 * k:12 + 16 * g + 4 * k]) for k in range(4)],
             "gain": int(text[56 + 2 * g:58 + 2 * g], 16),
             "chlorophyll": signed(text[62 + 8 * g:70 + 8 * g])} for g in range(3)]


def comments(xcnr_reply):
    return [bytes.fromhex(xcnr_reply[6 + 40 * g:46 + 40 * g]).split(b"\0", 1)[0].decode("cp1252") for g in range(3)]


class References(unittest.TestCase):
    def test_reads_give_the_sets_and_comments_at_their_places(self):
        handler = line(references=[{"f": [1, -2, 3, 32000], "gain": 32, "chlorophyll": -5,
                                    "comment": "K\u00fcste \u20ac"}])
        sets = reference_sets(reply(handler, "XC"))
        self.assertEqual(sets[0], {"f": [1, -2, 3, 32000], "gain": 32, "chlorophyll": -5})
        for g in (1, 2):
            self.assertEqual(sets[g], {k: FACTORY_SETS[g][k] for k in ("f", "gain", "chlorophyll")})
        xcnr = reply(handler, "XCNR")
        self.assertEqual(len(xcnr), 6 + 3 * 40)
        self.assertEqual(xcnr[6:46], "4bfc73746520" "80" + "0" * 26)
        self.assertEqual(comments(xcnr), ["K\u00fcste \u20ac", "green factory", "brown factory"])

    def test_writes_come_back_and_the_reset_restores(self):
        log = []
        handler = line(log, flags=0)
        rows = [  # command, the reply that shows it, what the program reads there
            ("XCS0103e807d00bb80fa008", "XC", lambda r: reference_sets(r)[1]["f"] + [reference_sets(r)[1]["gain"]],
             [1000, 2000, 3000, 4000, 8]),
            ("XCC000001e240", "XC", lambda r: reference_sets(r)[0]["chlorophyll"], 123456),
            ("XCC02ffffffff", "XC", lambda r: reference_sets(r)[2]["chlorophyll"], -1),
            ("XCNW02616263" + "0" * 34, "XCNR", lambda r: comments(r)[2], "abc"),
            ("XCNW00" + "41" * 20 + "42", "XCNR", lambda r: comments(r)[0], "A" * 20),
        ]
        for command, read, field, expected in rows:
            with self.subTest(command=command):
                self.assertEqual(reply(handler, command), "%02x" % ADDRESS, "acknowledged")
                self.assertEqual(field(reply(handler, read)), expected)
        target = handler.instruments[0]
        flags = [("KF002301ffff0020", 0x0020), ("KF002301ffff0002", 0x0022), ("KF002301ffdf0000", 0x0002)]
        for command, expected in flags:
            with self.subTest(command=command):
                self.assertEqual(reply(handler, command), "%02x" % ADDRESS)
                self.assertEqual(target.flags, expected)
        self.assertIsNone(reply(handler, "XCS03" "0001000200030004" "05"), "no fourth group")
        notes = [n for n in log if n.startswith("STATE")]
        self.assertEqual(notes, ["STATE 05 ref1=03e807d00bb80fa008", "STATE 05 chlorophyll0=0001e240",
                                 "STATE 05 chlorophyll2=ffffffff", "STATE 05 comment2=616263",
                                 "STATE 05 comment0=" + "41" * 20, "STATE 05 flags=0020", "STATE 05 flags=0022",
                                 "STATE 05 flags=0002"])
        self.assertEqual(reply(handler, "B66"), "%02x" % ADDRESS)
        self.assertEqual(reference_sets(reply(handler, "XC")),
                         [{k: s[k] for k in ("f", "gain", "chlorophyll")} for s in FACTORY_SETS])
        self.assertEqual(comments(reply(handler, "XCNR")), [s["comment"] for s in FACTORY_SETS])
        self.assertEqual(target.flags, FACTORY_FLAGS)
        self.assertIn("STATE 05 action=B66", log)

    def test_the_store_and_fluorometer_still_answer(self):
        handler = line(memory_size=10)
        self.assertEqual(reply(handler, "MI")[2:], "MI0000000a010000")
        self.assertEqual(reply(handler, "O")[2], "O")
        self.assertEqual(reply(handler, "V"), None, "the search's poll is the table's")


if __name__ == "__main__":
    unittest.main()
