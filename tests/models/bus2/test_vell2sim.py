"""The simulator's second-generation fluorometer and multiplexer (tests/sim/tovsim/vell2.py): every write shows
in the next reply at the position the program reads, calibrations run over status replies and change the light
list, messages wait behind the flag, the multiplexer keeps four heads; whole frames through the line handler
carry a CRC-8/MAXIM that python3-crcmod agrees with, and a request with a wrong one stays unanswered."""
import os
import sys
import unittest

import crcmod.predefined

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "sim"))
from tovsim.instrument import from_table  # noqa: E402
from tovsim.line import LineHandler  # noqa: E402

CRC8 = crcmod.predefined.mkCrcFun("crc-8-maxim")
ADDRESS = 5
ROW = {"name": "bramel", "model": "vell2", "address": ADDRESS}
HEADS = [{"LG": 128, "LO": 18, "TG": 40, "TO": -2, "FZ": 256, "TRM": 10, "TRA": 11},
         {"LG": 64, "LO": -300, "TG": 2, "TO": 7, "FZ": 0, "TRM": 1, "TRA": 2},
         {"LG": 510, "LO": 0, "TG": 100, "TO": 300, "FZ": 1000, "TRM": 20, "TRA": 30},
         {"LG": 2, "LO": 1, "TG": 4, "TO": 3, "FZ": 5, "TRM": 6, "TRA": 7}]


def reply(instrument, command):
    """The reply with its two address characters, so that positions are those the program reads."""
    text = instrument.answer(command)
    return None if text is None else "%02x" % instrument.address + text


def field(text, at, width):
    return text[at:at + width]


class Writes(unittest.TestCase):
    def test_each_write_shows_where_the_program_reads_it(self):
        rows = [  # (commands, reply, position, width, digits there afterwards, notes of the last command)
            (["C1809"], "S", 59, 2, "09", ["STATE 05 r18=09"]),
            (["H73ff08", "H73ff40"], "S", 63, 2, "48", ["STATE 05 r73=48"]),
            (["H73ff80", "H737f00"], "S", 63, 2, "00", ["STATE 05 r73=00"]),
            (["H12ff02", "H12ff20"], "S", 73, 2, "22", ["STATE 05 r12=22"]),
            (["H1aff04"], "S", 111, 2, "04", ["STATE 05 r1a=04"]),
            (["Ie5fed4"], "S", 81, 4, "fed4", ["STATE 05 we5=fed4"]),
            (["Ie40bb8"], "S", 77, 4, "0bb8", ["STATE 05 we4=0bb8"]),
            (["Ifb0010", "Ifc0011"], "S", 91, 16, "0010" "0000" "0000" "0011", ["STATE 05 wfc=0011"]),
            (["Ife00c8"], "S", 107, 4, "00c8", ["STATE 05 wfe=00c8"]),
            (["C1d0c", "C1e05"], "S", 113, 4, "0c05", ["STATE 05 r1e=05"]),
            (["Id004e2", "Id10019"], "S", 117, 4, "04e2", ["STATE 05 wd1=0019"]),
            (["Id10019"], "S", 135, 4, "0019", ["STATE 05 wd1=0019"]),
            (["C1932"], "S", 121, 2, "32", ["STATE 05 r19=32"]),
            (["C140a", "C150b", "C160c", "C170d"], "S", 123, 8, "0a0b0c0d", ["STATE 05 r17=0d"]),
            (["If401f4"], "S", 131, 4, "01f4", ["STATE 05 wf4=01f4"]),
            (["C2003", "C2104"], "S", 139, 2, "04", ["STATE 05 r21=04"]),
            (["C2003"], "S", 57, 2, "03", ["STATE 05 r20=03"]),
            (["I400063"], "S", 141, 2, "63", ["STATE 05 w40=0063"]),
            (["C4503", "C4701"], "S", 143, 4, "0301", ["STATE 05 r47=01"]),
            (["C4a02", "Iec0064", "If003e8"], "S", 151, 22, "02" "0064" "0000" "0000" "0000" "03e8",
             ["STATE 05 wf0=03e8"]),
            (["C1107", "C2301", "C2402", "C2503"], "S", 173, 6, "010203", ["STATE 05 r25=03"]),
            (["C1107"], "S", 89, 2, "07", ["STATE 05 r11=07"]),
            (["C5507", "C5403"], "S", 3, 6, "030007", ["STATE 05 r54=03"]),
            (["C1b04"], "S", 21, 2, "04", ["STATE 05 r1b=04"]),
            (["If70320", "If60050"], "S", 95, 8, "03200050", ["STATE 05 wf6=0050"]),
            (["I0b2328"], "S", 31, 4, "005a", ["STATE 05 w0b=2328"]),
            (["H10ff80"], "SE", 6, 2, "80", ["STATE 05 r10=80"]),
            (["C3932"], "SE", 26, 2, "32", ["STATE 05 r39=32"]),
            (["C3001", "C3f02"], "SE", 8, 32, "01" + "00" * 14 + "02", ["STATE 05 r3f=02"]),
            (["C1f40"], "SE", 40, 2, "40", ["STATE 05 r1f=40"]),
            (["H49ff01", "H49ff08"], "SE", 42, 2, "09", ["STATE 05 r49=09"]),
            (["H46ff01"], "O", 57, 2, "01", ["STATE 05 r46=01"]),
            (["H46ff01", "H46fe00"], "O", 57, 2, "00", ["STATE 05 r46=00"]),
            (["Fff20ff04"], "O", 15, 4, "2004", ["STATE 05 flag=2004"]),
            (["KI0030010190"], "S", 3, 2, "08", ["STATE 05 m003001=0190"]),
            (["KF003004ffff0001"], "S", 3, 2, "08", ["STATE 05 m003004=ffff0001"]),
            (["MD"], "S", 3, 2, "08", ["STATE 05 action=MD"]),
            (["B41"], "S", 3, 2, "08", ["STATE 05 action=B41"]),
        ]
        for commands, kind, at, width, digits, notes in rows:
            with self.subTest(commands=commands):
                tov = from_table(dict(ROW))
                for command in commands:
                    tov.take_notes()
                    self.assertEqual(tov.answer(command), "", "the bare acknowledgement")
                self.assertEqual(tov.take_notes(), notes)
                self.assertEqual(field(reply(tov, kind), at, width), digits)

    def test_a_fresh_dump_is_valid_and_malformed_writes_change_nothing(self):
        tov = from_table(dict(ROW))
        fresh = reply(tov, "S")
        self.assertEqual(len(fresh), 180)
        self.assertEqual(field(fresh, 7, 2), "05", "an AI in 1-12, which the program keeps")
        self.assertEqual(field(fresh, 107, 4), "0064", "AF 1.00")
        for bad in ("C55", "Izz0000", "H1aff", "Fff00", "Czz01"):
            with self.subTest(command=bad):
                self.assertEqual(tov.answer(bad), "")
                self.assertEqual(tov.take_notes(), [])
        self.assertEqual(reply(tov, "S"), fresh)
        self.assertIsNone(tov.answer("QQ"), "an unknown command is not answered")

    def test_revision_nibbles_follow_the_written_block(self):
        tov = from_table(dict(ROW))
        rows = [("C1809", 0x12), ("C3001", 0x22), ("H49ff01", 0x32), ("Ie40001", 0x33), ("KI0030010001", 0x33)]
        for command, revision in rows:
            with self.subTest(command=command):
                tov.answer(command)
                self.assertEqual(int(field(reply(tov, "O"), 55, 2), 16), revision)


class StatusAndResults(unittest.TestCase):
    def test_sensor_words_in_status_and_result(self):
        tov = from_table(dict(ROW, sensors=[210, -1, 0x7fff, 3], battery=0x80, fofs=-7))
        status = reply(tov, "O")
        self.assertEqual(len(status), 60)
        self.assertEqual([field(status, 3 + 32 + 4 * k, 4) for k in range(4)], ["00d2", "ffff", "7fff", "0003"],
                         "online words 32-47 of the item after O")
        self.assertEqual((field(status, 51, 4), field(status, 19, 2)), ("fff9", "80"))
        result = reply(tov, "R")
        self.assertEqual([field(result, 45 + 4 * k, 4) for k in range(4)], ["00d2", "ffff", "7fff", "0003"])
        self.assertEqual(field(result, 35, 2), "80")

    def test_a_pulse_runs_then_its_result_waits_until_taken(self):
        tov = from_table(dict(ROW, pulse_polls=2, pulse=[500, -2], trace=[1, -1, 0x7fff]))

        def state():
            """Pulse-running and result-ready bits of the next status reply."""
            status = reply(tov, "O")
            return int(field(status, 15, 2), 16) & 0x01, int(field(status, 17, 2), 16) & 0x04
        self.assertEqual(state(), (0, 0))
        self.assertEqual(tov.answer("B01"), "")
        self.assertEqual(tov.take_notes(), ["STATE 05 action=B01"])
        self.assertEqual([state() for _ in range(4)], [(1, 0), (1, 0), (0, 4), (0, 4)],
                         "the pulse runs over two status replies, then its result waits")
        result = reply(tov, "R")
        self.assertEqual([field(result, at, width) for at, width in ((3, 4), (7, 4), (11, 4), (23, 1), (25, 2), (27, 4))],
                         ["01f4", "fffe", "0001", "1", "20", "7fff"], "Fo, Fm, number, timed now, blank mark, no Fo'")
        self.assertEqual(reply(tov, "KP"), "05KP" "0001" "ffff" "7fff")
        tov.answer("Fff00fb00")
        self.assertEqual(state(), (0, 0), "the acknowledgement takes the result")
        tov.answer("B01")
        self.assertEqual(field(reply(tov, "R"), 11, 4), "0002", "the next pulse has the next number")

    def test_module_error_bytes(self):
        dump = reply(from_table(dict(ROW, module_errors={"01": 0x11, "02": 0x22})), "S")
        self.assertEqual((field(dump, 75, 2), field(dump, 15, 2)), ("11", "22"))

    def test_clock_little_endian(self):
        self.assertEqual(reply(from_table(dict(ROW, clock=0x12345678)), "AR"), "05AR78563412")

    def test_spectrometer_references_answered(self):
        tov = from_table(dict(ROW))
        self.assertEqual((tov.answer("B86"), tov.answer("B87")), ("B86", "B87"))


class Calibrations(unittest.TestCase):
    @staticmethod
    def progress(status):
        """Running bit, program and count of a status reply."""
        return (int(field(status, 17, 2), 16) & 0x08) >> 3, field(status, 23, 2), int(field(status, 25, 2), 16)

    def test_each_runs_over_status_replies_and_b00_stops_it(self):
        for start in ("B40", "B43", "B46"):
            with self.subTest(start=start):
                tov = from_table(dict(ROW, calibration_polls=3))
                self.assertEqual(tov.answer(start), "")
                self.assertEqual(tov.take_notes(), ["STATE 05 action=" + start])
                program = start[1:]
                seen = [self.progress(reply(tov, "O")) for _ in range(4)]
                self.assertEqual(seen, [(1, program, 1), (1, program, 2), (0, "00", 3), (0, "00", 3)])
                tov.answer(start)
                self.assertEqual(self.progress(reply(tov, "O")), (1, program, 1))
                tov.answer("B00")
                self.assertEqual(self.progress(reply(tov, "O")), (0, "00", 0), "stopped at once")

    def test_par_list_calibration_changes_the_list(self):
        tov = from_table(dict(ROW, calibration_polls=2, light_list=list(range(13))))
        tov.answer("B40")
        before = reply(tov, "L")
        for _ in range(2):
            reply(tov, "O")
        after = reply(tov, "L")
        self.assertEqual([int(field(before, 11 + 4 * k, 4), 16) for k in range(13)], list(range(13)))
        self.assertEqual([int(field(after, 11 + 4 * k, 4), 16) for k in range(13)], [k + 5 for k in range(13)])
        tov = from_table(dict(ROW, calibration_polls=2, light_list=list(range(13))))
        tov.answer("B40")
        reply(tov, "O")
        tov.answer("B00")
        reply(tov, "O")
        self.assertEqual(reply(tov, "L"), before, "a stopped calibration leaves the list")

    def test_light_list_colours(self):
        rows = [  # (plain, colour bits of steps 1-13, the bytes at 3, 7 and 9)
            (True, 0x1fff, ("80", "00", "00")),
            (False, 0x1205, ("00", "12", "05")),
            (False, 0x00ff, ("00", "00", "ff")),
        ]
        for plain, colours, (b3, b7, b9) in rows:
            with self.subTest(plain=plain, colours=colours):
                text = reply(from_table(dict(ROW, plain_list=plain, colours=colours)), "L")
                self.assertEqual((field(text, 3, 2), field(text, 7, 2), field(text, 9, 2)), (b3, b7, b9))
                self.assertEqual(len(text), 11 + 13 * 4)


class Messages(unittest.TestCase):
    def test_messages_wait_behind_the_flag_in_turn(self):
        tov = from_table(dict(ROW, messages=[[1, "Akku \u20ac"], [2, "4711"]]))
        waiting = lambda: int(field(reply(tov, "O"), 15, 2), 16) & 0x20
        self.assertTrue(waiting())
        self.assertEqual(reply(tov, "KT"), "05KT01" + "Akku \u20ac".encode("cp1252").hex())
        tov.answer("Fdf00ff00")
        self.assertTrue(waiting(), "the second message raises the flag again")
        self.assertEqual(reply(tov, "KT"), "05KT02" + b"4711".hex())
        tov.answer("Fdf00ff00")
        self.assertFalse(waiting())
        self.assertFalse(from_table(dict(ROW)).flag & 0x2000, "no message, no flag")


class Multiplexer(unittest.TestCase):
    def head_values(self, text):
        """The head's values as the program reads "YS": LG and TG twice their byte."""
        return {"LG": int(text[4:6], 16) * 2, "LO": self.signed(text[6:10]), "TG": int(text[10:12], 16) * 2,
                "TO": self.signed(text[12:16]), "FZ": self.signed(text[16:20]), "TRM": int(text[20:22], 16),
                "TRA": int(text[22:24], 16)}

    @staticmethod
    def signed(digits):
        value = int(digits, 16)
        return value - 0x10000 if value & 0x8000 else value

    def test_c72_selects_one_of_four_heads(self):
        mux = from_table(dict(ROW, heads=HEADS))
        for head in (2, 0, 3, 1):
            with self.subTest(head=head):
                self.assertEqual(mux.answer("C72%02x" % head), "")
                self.assertEqual(mux.take_notes(), ["STATE 05 r72=%02x" % head, "STATE 05 head=%d" % head])
                self.assertEqual(self.head_values(reply(mux, "YS")), HEADS[head])
                dump = reply(mux, "S")
                self.assertEqual(field(dump, 73, 2), "%02x" % head)
                self.assertEqual((int(field(dump, 15, 2), 16) * 2, self.signed(field(dump, 17, 4))),
                                 (HEADS[head]["LG"], HEADS[head]["LO"]), "the settings reply shows the head's gains")
        mux.answer("C7204")
        self.assertEqual(mux.take_notes(), ["STATE 05 r72=04"], "no fifth head")
        self.assertEqual(field(reply(mux, "S"), 73, 2), "01")

    def test_gain_writes_go_to_the_selected_head(self):
        mux = from_table(dict(ROW, heads=[dict(h) for h in HEADS]))
        mux.answer("C7202")
        mux.answer("C5c30")
        mux.answer("I0efff6")
        values = self.head_values(reply(mux, "YS"))
        self.assertEqual((values["LG"], values["LO"]), (96, -10))
        mux.answer("C7200")
        self.assertEqual(self.head_values(reply(mux, "YS")), HEADS[0], "the other heads keep theirs")

    def test_a_plain_fluorometer_has_no_heads(self):
        self.assertIsNone(from_table(dict(ROW)).answer("YS"))


class Frames(unittest.TestCase):
    @staticmethod
    def framed(address, text):
        head = b"%02x" % address + text
        return head + b"%02x" % CRC8(head) + b"\r"

    def test_every_reply_carries_the_reference_crc(self):
        tov = from_table(dict(ROW, messages=[[1, "\u00e9t\u00e9"]], heads=HEADS))
        log = []
        line = LineHandler([tov], log.append)
        commands = [b"O", b"S", b"SE", b"R", b"KT", b"L", b"AR", b"T", b"G", b"KC", b"YS", b"C7201", b"Fdf00ff00",
                    b"B40", b"B86"]
        for command in commands:
            with self.subTest(command=command):
                actions = line.feed(self.framed(ADDRESS, command))
                self.assertEqual(len(actions), 1)
                action, _, out = actions[0]
                self.assertEqual(action, "send")
                self.assertTrue(out.endswith(b"\r"))
                body, check = out[:-3], out[-3:-1]
                self.assertEqual(check, b"%02x" % CRC8(body))
                self.assertEqual(body[:2], b"%02x" % ADDRESS)

    def test_a_request_with_a_wrong_crc_is_not_answered(self):
        tov = from_table(dict(ROW))
        line = LineHandler([tov], lambda _: None)
        good = self.framed(ADDRESS, b"C1809")
        bad = good[:-3] + b"%02x" % (CRC8(good[:-3]) ^ 0x01) + b"\r"
        self.assertEqual(line.feed(bad), [])
        self.assertEqual(tov.bytes.get(0x18), None, "nothing written")
        self.assertEqual(line.feed(self.framed(ADDRESS + 1, b"O")), [], "another address")
        self.assertEqual(len(line.feed(good)), 1)
        self.assertEqual(tov.bytes[0x18], 9)


if __name__ == "__main__":
    unittest.main()
