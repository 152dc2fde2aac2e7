"""A second-generation bus fluorometer, laid out like the model class it answers (models/bus2).

Replies (positions count from the first address digit of the reply, as the program reads them):
  "O"   the status item of the bus fluorometer, and: message flag byte 15 (bit 5), calibration running bit 3 of
        byte 17, its program at 23 and count at 25, online words 32-47 of the item, value 207 at 51, the
        change byte at 55 (low nibble: settings revision, high nibble: extended revision), "LP" bit 0 at 57
  "S"   the settings dump: flag bytes 63 (register 73) and 73 (register 12), outputs 111 (register 1a), and
        the byte and word registers of DUMP at their positions
  "SE"  bank outputs 6 (register 10), intensities 8-38 (registers 30-3f), pump 40 (register 1f), FoFm switches
        42 (register 49)
  "R"   words 45-60 and the battery byte 35
  "KT"  the message kind and its text; the flag clears when "Fdf00ff00" arrives
  "L"   colour bytes 3, 7 and 9, then 13 words from 11
  "AR"  the clock, seconds since 1970 little-endian;  "KC" an empty chart;  "T" empty identity texts
Acknowledged, changing the register model so that the next dump shows it: "C", "I", "H", "F", "KI", "KF", "B"
and "MD". "B40", "B43" and "B46" run a calibration for "calibration_polls" status replies, "B00" stops it;
"B86" and "B87" are answered. Every write is noted as "STATE <address> <key>=<value>".
"""
from dataclasses import dataclass, field

from .instrument import Instrument

CALIBRATIONS = ("B40", "B43", "B46")
# Settings-dump fields: position -> (register, word)
DUMP = {77: (0xe4, True), 81: (0xe5, True), 107: (0xfe, True), 113: (0x1d, False), 115: (0x1e, False),
        131: (0xf4, True), 121: (0x19, False), 57: (0x20, False), 139: (0x21, False)}


@dataclass
class Vell2(Instrument):
    firmware: int = 0x90
    clock: int = 0x12345678
    calibration_polls: int = 4
    message: str = ""                 # a waiting text message, cp1252
    message_kind: int = 1
    bytes: dict = field(default_factory=dict)
    words: dict = field(default_factory=dict)
    modules: dict = field(default_factory=dict)
    flag: int = 0xffff
    revision: int = 0x11
    program: int = 0
    count: int = 0
    running: int = 0
    notes: list = field(default_factory=list)

    @staticmethod
    def _lay(length: int, fields: dict) -> str:
        reply = ["0"] * length
        for at, text in fields.items():
            reply[at:at + len(text)] = list(text)
        return "".join(reply)[2:]

    def status(self) -> str:
        if self.running > 0:
            self.running -= 1
            self.count += 1
            if self.running == 0:
                self.program = 0
        b = 0x08 if self.program else 0
        fields = {2: "O", 15: "%02x" % (0x20 if self.message else 0), 17: "%02x" % b,
                  23: "%02x" % self.program, 25: "%02x" % self.count, 51: "0007",
                  55: "%02x" % self.revision, 57: "00"}
        return self._lay(60, fields)

    def dump(self) -> str:
        fields = {2: "S", 63: "%02x" % self.bytes.get(0x73, 0), 73: "%02x" % self.bytes.get(0x12, 0),
                  111: "%02x" % self.bytes.get(0x1a, 0)}
        for at, (register, word) in DUMP.items():
            fields[at] = ("%04x" % self.words.get(register, 0)) if word else ("%02x" % self.bytes.get(register, 0))
        return self._lay(180, fields)

    def extended(self) -> str:
        fields = {2: "SE", 6: "%02x" % self.bytes.get(0x10, 0), 40: "%02x" % self.bytes.get(0x1f, 0),
                  42: "%02x" % self.bytes.get(0x49, 0)}
        for k in range(16):
            fields[8 + 2 * k] = "%02x" % self.bytes.get(0x30 + k, 0)
        return self._lay(46, fields)

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command == "O":
            return self.status()
        if command == "S":
            return self.dump()
        if command == "SE":
            return self.extended()
        if command == "KC":
            return "KC"
        if command == "T":
            return "T" + "00" * 80
        if command == "L":
            return "L80" + "0000" + "00" + "00" + "".join("%04x" % (100 * k) for k in range(13))
        if command == "AR":
            return "AR" + self.clock.to_bytes(4, "little").hex()
        if command == "KT":
            return "KT%02x" % self.message_kind + "00" + self.message.encode("cp1252").hex()
        if command == "R":
            return self._lay(64, {2: "R", 35: "7b", 45: "00d2"})
        if command in ("B86", "B87"):
            return command
        if command[:1] in ("C", "I", "H", "F", "B") or command[:2] in ("KI", "KF") or command == "MD":
            self.apply(command)
            return ""
        return None

    def apply(self, command: str):
        try:
            if command[0] == "C" and len(command) == 5:
                register, value = int(command[1:3], 16), int(command[3:5], 16)
                self.bytes[register] = value
                self._changed("r%02x" % register, "%02x" % value, register)
            elif command[0] == "I" and len(command) == 7:
                register, value = int(command[1:3], 16), int(command[3:7], 16)
                self.words[register] = value
                self._changed("w%02x" % register, "%04x" % value, register)
            elif command[0] == "H" and len(command) == 7:
                register, mask, value = (int(command[a:a + 2], 16) for a in (1, 3, 5))
                self.bytes[register] = (self.bytes.get(register, 0) & mask) | value
                self._changed("r%02x" % register, "%02x" % self.bytes[register], register)
            elif command[0] == "F" and len(command) == 9:
                mh, vh, ml, vl = (int(command[a:a + 2], 16) for a in (1, 3, 5, 7))
                self.flag = (((self.flag >> 8) & mh | vh) << 8) | ((self.flag & 0xff) & ml | vl)
                if command == "Fdf00ff00":
                    self.message = ""
                self._note("flag", "%04x" % self.flag)
            elif command[:2] in ("KI", "KF"):
                self.modules[command[2:8]] = command[8:]
                self._note("m" + command[2:8], command[8:])
            elif command in CALIBRATIONS:
                self.program, self.count, self.running = int(command[1:], 16), 0, self.calibration_polls
                self._note("action", command)
            elif command == "B00":
                self.program, self.count, self.running = 0, 0, 0
                self._note("action", command)
            else:
                self._note("action", command)
        except ValueError:
            pass

    def _changed(self, key: str, value: str, register: int):
        extended = register in (0x10, 0x1f, 0x49) or 0x30 <= register <= 0x3f
        self.revision = (self.revision + (0x10 if extended else 0x01)) & 0xff
        self._note(key, value)

    def _note(self, key: str, value: str):
        self.notes.append("STATE %02x %s=%s" % (self.address, key, value))

    def take_notes(self):
        notes, self.notes = self.notes, []
        return notes


def from_row(row: dict, base: Instrument) -> Vell2:
    extra = {k: row[k] for k in ("firmware", "clock", "calibration_polls", "message", "message_kind") if k in row}
    return Vell2(name=base.name, kind="bus", address=base.address, answers=base.answers, faults=base.faults, **extra)
