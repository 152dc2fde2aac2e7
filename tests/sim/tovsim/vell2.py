"""A second-generation bus fluorometer, laid out like the model class it answers (models/bus2), and the
first-generation multichannel fluorometer with four measuring heads.

Replies (positions count from the first address digit of the reply, as the program reads them):
  "O"   the status item: Ft 3, PAR 7, temperature 11 (words); state bytes A 15 and B 17, the high and the low
        byte of the flag word (A bit 5: a text message waits; B bit 3: a calibration runs), the battery byte
        19, its program at 23 and count at 25, the online words oxygen, air humidity, X1 and X2 at 35-50 (32-47
        of the item after "O"), value 207 at 51, the change byte at 55 (low nibble: settings revision, high
        nibble: extended revision), "LP" at 57 (bit 0 of register 46)
  "S"   the settings dump, every field laid from the register that its setting command writes (DUMP_BYTES,
        DUMP_WORDS), the flag bytes 63 (register 73), 73 (register 12) and 111 (register 1a), the module error
        bytes 15 (leaf clip) and 75 (oxygen)
  "SE"  bank outputs 6 (register 10), intensities 8-38 (registers 30-3f), pump 40 (register 1f), FoFm switches
        42 (register 49)
  "R"   the pulse of the last "B01": Fo 3 and Fm 7 ("pulse"), its number 11, PAR 15 and temperature 19 as in
        "O", "timed now" at 23, a blank mark at 25 and no Fo' at 27; the sensor words 45, 49, 53, 57 (the same
        four as the online words) and the battery byte 35
  "KP"  the pulse trace ("trace", signed words)
  "KT"  the first waiting message: its kind at 4 and its text in cp1252 from 6; "Fdf00ff00" (bit 5 of the
        flag's high byte cleared) takes it, and the next one, if any, raises the flag again
  "L"   byte 3 bit 7: a plain list, else the colour bits of steps 9-13 at 7 and of steps 1-8 at 9; the 13 steps
        as words from 11. A finished PAR-list calibration ("B40") raises every step by 5.
  "AR"  the clock, seconds since 1970 little-endian: the row's "clock", or with "now" the computer's time,
        running with it;  "KC" an empty chart;  "T" empty identity texts;  "G" no gain
  "XS"  the spectrometer record ("spectrum", see spectrometer.py), flagged at the end of "O" while it waits
The row's "ft" is the Ft of "O" (1234 without it). A "live" row drifts Ft (around "ft"), PAR and temperature,
fills the chart item and runs the curves "B03"-"B06" (living.py).
Acknowledged, changing the register model so that the next dump shows it: "C", "I", "H", "F", "KI", "KF", "B"
and "MD". "B40", "B43" and "B46" run a calibration for "calibration_polls" status replies, "B00" stops it;
"B86" and "B87" are answered. "B01" starts a pulse: A bit 0 for "pulse_polls" status replies, then B bit 2
(result ready) until "Fff00fb00" takes the result. Every write is noted as "STATE <address> <key>=<value>".

The multiplexer ("heads" in its row): "C72hh" selects head hh (0-3; another number changes nothing), "YS"
reports the selected head's LG (byte, half the value) at 4, LO 6, TG (byte, half) 10, TO 12, FZ 16, TRM 20 and
TRA 22, and its "S" carries the selected head at 73-74 and that head's values where the first generation's
settings reply has them (LG 15 and TG 21 halved, LO 17, TO 23, FZ 31, TRM 53, TRA 55; the clock time as a byte
at 29). The setting commands of those values ("C5c", "I0e", "C66", "I22", "I1d", "C67", "C68") write into the
selected head.
"""
import time
from dataclasses import dataclass, field

from .instrument import Instrument
from .living import CURVES, Living
from .spectrometer import SPECTRUM_READY, SPECTRUM_REGISTER, spectrum_item, spectrum_record

CALIBRATIONS = ("B40", "B43", "B46")
PAR_LIST_CALIBRATION = 0x40
B_RUNNING = 0x08         # state byte B: a calibration runs
B_RESULT = 0x04          # state byte B: a pulse result waits
A_PULSE = 0x01           # state byte A: a pulse runs
A_MESSAGE = 0x20         # state byte A: a text message waits
LIST_STEP_GAIN = 5       # what a PAR-list calibration adds to every light-list step

# Settings-dump fields laid from byte registers: position -> register.
DUMP_BYTES = {
    3: 0x54, 7: 0x55, 9: 0x5a, 11: 0x56, 13: 0x59, 21: 0x1b, 27: 0x6e, 37: 0x57, 41: 0x5f, 49: 0x5b, 51: 0x61,
    53: 0x67, 55: 0x68, 57: 0x20, 59: 0x18, 63: 0x73, 65: 0x52, 67: 0x6b, 73: 0x12, 89: 0x11, 111: 0x1a,
    113: 0x1d, 115: 0x1e, 121: 0x19, 123: 0x14, 125: 0x15, 127: 0x16, 129: 0x17, 139: 0x21, 143: 0x45,
    145: 0x47, 151: 0x4a, 173: 0x23, 175: 0x24, 177: 0x25,
}
# Fields laid from word registers: position -> (register, width); a byte-wide field shows the low byte.
DUMP_WORDS = {
    17: (0x0e, 4), 23: (0x22, 4), 35: (0x21, 2), 43: (0x1f, 2), 45: (0x0d, 2), 47: (0x0a, 2), 61: (0x2a, 2),
    69: (0x31, 4), 77: (0xe4, 4), 81: (0xe5, 4), 91: (0xfb, 4), 95: (0xf7, 4), 99: (0xf6, 4), 103: (0xfc, 4),
    107: (0xfe, 4), 117: (0xd0, 4), 131: (0xf4, 4), 135: (0xd1, 4), 141: (0x40, 2), 153: (0xec, 4),
    157: (0xed, 4), 161: (0xee, 4), 165: (0xef, 4), 169: (0xf0, 4),
}
CW_POSITION = 31         # the clock time: its setting writes ten times the seconds into word register 0b,
CW_DIVISOR = 100         # and the dump shows tens of seconds, which the program multiplies by 10
EXTENDED = (0x10, 0x1f, 0x49) + tuple(range(0x30, 0x40))   # the registers the "SE" block shows
DUMP_LENGTH = 180
STATUS_LENGTH = 60   # the "LP" byte at 57 and one character more
RESULT_LENGTH = 64   # the sensor word at 57 and three characters more
# Values a fresh instrument holds, so that its first dump is a valid one (an AI outside 1-12 is reset).
FACTORY_BYTES = {0x55: 5, 0x54: 8, 0x59: 8, 0x1d: 9, 0x1e: 2}
FACTORY_WORDS = {0x0b: 6000, 0xfe: 100, 0xd0: 600}

# A head's values: name -> its "YS" position, the register its setting writes (a word register when the
# register is given as a word), whether byte fields carry half the value, and its position in "S".
HEAD_FIELDS = {
    "LG": (4, 0x5c, False, True, 15), "LO": (6, 0x0e, True, False, 17), "TG": (10, 0x66, False, True, 21),
    "TO": (12, 0x22, True, False, 23), "FZ": (16, 0x1d, True, False, 31), "TRM": (20, 0x67, False, False, 53),
    "TRA": (22, 0x68, False, False, 55),
}
HEAD_REGISTER = 0x72
HEAD_POSITION = 73
SHORT_CW_POSITION = 29   # the first generation shows the clock time as one byte


def _word(value: int) -> str:
    return "%04x" % (value & 0xffff)


def _lay(length: int, fields: dict) -> str:
    """A reply of that many characters (address included) with the fields at their positions and zeros
    elsewhere, returned without the two address characters that the frame adds."""
    reply = ["0"] * length
    for at, text in fields.items():
        reply[at:at + len(text)] = list(text)
    return "".join(reply[:length])[2:]


@dataclass
class Vell2(Instrument):
    firmware: int = 0x90
    clock: object = 0x12345678          # seconds since 1970, or "now" for the computer's time
    wall: object = field(default=time.time, repr=False)   # the computer's time, for a clock "now"
    ft: int = 1234
    calibration_polls: int = 4
    messages: list = field(default_factory=list)   # waiting text messages, (kind, text) in cp1252, oldest first
    bytes: dict = field(default_factory=lambda: dict(FACTORY_BYTES))
    words: dict = field(default_factory=lambda: dict(FACTORY_WORDS))
    modules: dict = field(default_factory=dict)
    flag: int = 0x0000
    revision: int = 0x11
    program: int = 0
    count: int = 0
    running: int = 0
    sensors: list = field(default_factory=lambda: [210, 553, 7, -3])   # oxygen, air humidity, X1, X2
    battery: int = 0x7b
    fofs: int = 7
    module_errors: dict = field(default_factory=dict)   # "01" oxygen, "02" leaf clip -> error byte
    light_list: list = field(default_factory=lambda: [100 * k for k in range(13)])
    plain_list: bool = True
    colours: int = 0                    # the colour bit of each step, step 1 in bit 0
    pulse_polls: int = 2                # status replies a pulse runs for
    pulse: list = field(default_factory=lambda: [500, 2000])   # Fo and Fm of each pulse
    trace: list = field(default_factory=lambda: [500, 1400, 1950, 2000, 2000, 1980, 1200, 620])
    pulsing: int = 0                    # status replies the running pulse still takes
    pulses: int = 0                     # pulses so far, the number of the last
    spectrum: object = ""               # the "XS" record: hex text, or a dict of fields (spectrometer.py)
    notes: list = field(default_factory=list)
    live: bool = False                  # online values, chart and curves as in living.py
    status_length: object = STATUS_LENGTH  # the "O" and "R" replies' lengths, address included: an older or a
    result_length: object = RESULT_LENGTH  # newer firmware lays fewer or more characters; a list of lengths
                                           # is sent in turn, reply by reply
    turns: dict = field(default_factory=dict, init=False, repr=False)
    living: Living = field(default=None, init=False, repr=False)

    def __post_init__(self):
        if self.messages:
            self.flag |= A_MESSAGE << 8
        if isinstance(self.spectrum, dict):
            self.bytes[SPECTRUM_REGISTER] = SPECTRUM_READY
        if self.live:
            self.living = Living(self.address, ft=self.ft)

    def _start_pulse(self):
        self.pulses += 1
        self.pulsing = self.pulse_polls
        self.flag |= A_PULSE << 8

    def length(self, name: str) -> int:
        """The length of the next reply of that kind: the row's one, or its lengths in turn."""
        lengths = getattr(self, name)
        if not isinstance(lengths, list):
            return lengths
        turn = self.turns.get(name, 0)
        self.turns[name] = turn + 1
        return lengths[turn % len(lengths)]

    def status(self) -> str:
        if self.running > 0:
            self.running -= 1
            self.count += 1
            if self.running == 0:
                self._end_program()
        if self.pulsing > 0:
            self.pulsing -= 1
        elif self.flag & (A_PULSE << 8):
            self.flag = (self.flag & ~(A_PULSE << 8)) | B_RESULT
        program, count, online = self.program, self.count, (self.ft, 400, 215)
        if self.living:
            if self.living.poll():
                self._start_pulse()
            if self.living.running():
                program, count = self.living.mode, self.living.step
            online = self.living.online()
        a, b = self.flag >> 8, self.flag & 0xff
        if program:
            b |= B_RUNNING
        fields = {2: "O", 3: _word(online[0]), 7: _word(online[1]), 11: _word(online[2]), 15: "%02x" % a,
                  17: "%02x" % b, 19: "%02x" % self.battery, 23: "%02x" % program, 25: "%02x" % count,
                  51: _word(self.fofs), 55: "%02x" % self.revision, 57: "%02x" % (self.bytes.get(0x46, 0) & 1)}
        for k, value in enumerate(self.sensors):
            fields[35 + 4 * k] = _word(value)
        return _lay(self.length("status_length"), fields) + spectrum_item(self.spectrum, self.bytes)

    def dump(self) -> str:
        fields = {2: "S", CW_POSITION: _word(self.words.get(0x0b, 0) // CW_DIVISOR),
                  15: "%02x" % self.module_errors.get("02", 0), 75: "%02x" % self.module_errors.get("01", 0)}
        for at, register in DUMP_BYTES.items():
            fields[at] = "%02x" % self.bytes.get(register, 0)
        for at, (register, width) in DUMP_WORDS.items():
            fields[at] = _word(self.words.get(register, 0))[4 - width:]
        return _lay(DUMP_LENGTH, fields)

    def extended(self) -> str:
        fields = {2: "SE", 6: "%02x" % self.bytes.get(0x10, 0), 40: "%02x" % self.bytes.get(0x1f, 0),
                  42: "%02x" % self.bytes.get(0x49, 0)}
        for k in range(16):
            fields[8 + 2 * k] = "%02x" % self.bytes.get(0x30 + k, 0)
        return _lay(46, fields)

    def result(self) -> str:
        fo, fm, par = self.pulse[0], self.pulse[1], 400
        if self.living:
            fo, fm, par = self.living.pulse(fo, fm, par)
        fields = {2: "R", 3: _word(fo), 7: _word(fm), 11: _word(self.pulses),
                  15: _word(par), 19: _word(215), 23: "1", 24: "0", 25: "20", 27: "7fff", 35: "%02x" % self.battery}
        for k, value in enumerate(self.sensors):
            fields[45 + 4 * k] = _word(value)
        return _lay(self.length("result_length"), fields)

    def clock_now(self) -> int:
        return int(self.wall()) if self.clock == "now" else self.clock

    def light_list_reply(self) -> str:
        colours = self.colours if not self.plain_list else 0
        head = "L%02x00%02x%02x" % (0x80 if self.plain_list else 0, (colours >> 8) & 0x1f, colours & 0xff)
        return head + "".join(_word(v) for v in self.light_list)

    def message(self) -> str:
        kind, text = self.messages[0] if self.messages else (0, "")
        return "KT%02x" % kind + text.encode("cp1252").hex()

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        replies = {"O": self.status, "S": self.dump, "SE": self.extended, "R": self.result, "KT": self.message,
                   "KP": lambda: "KP" + "".join(_word(v) for v in self.trace),
                   "L": self.light_list_reply, "KC": self.living.chart if self.living else lambda: "KC",
                   "T": lambda: "T" + "00" * 80,
                   "G": lambda: "G0000", "AR": lambda: "AR" + self.clock_now().to_bytes(4, "little").hex(),
                   "XS": lambda: "XS" + spectrum_record(self.spectrum)}
        if command in replies:
            return replies[command]()
        if command in ("B86", "B87"):
            return command
        if command[:1] in ("C", "I", "H", "F", "B") or command[:2] in ("KI", "KF") or command == "MD":
            self.apply(command)
            return ""
        return None

    def apply(self, command: str):
        try:
            self._apply(command)
        except ValueError:
            pass

    def _apply(self, command: str):
        if command[:2] in ("KI", "KF"):
            self.modules[command[2:8]] = command[8:]
            self._note("m" + command[2:8], command[8:])
        elif command[0] == "C" and len(command) == 5:
            register, value = int(command[1:3], 16), int(command[3:5], 16)
            self.bytes[register] = value
            self._changed("r%02x" % register, "%02x" % value, register)
        elif command[0] == "I" and len(command) == 7:
            register, value = int(command[1:3], 16), int(command[3:7], 16)
            self.words[register] = value - 0x10000 if value & 0x8000 else value
            self._changed("w%02x" % register, "%04x" % value, register)
        elif command[0] == "H" and len(command) == 7:
            register, mask, value = (int(command[a:a + 2], 16) for a in (1, 3, 5))
            self.bytes[register] = (self.bytes.get(register, 0) & mask) | value
            if register == SPECTRUM_REGISTER:  # a flag, no setting: the settings revision stays
                self._note("r%02x" % register, "%02x" % self.bytes[register])
            else:
                self._changed("r%02x" % register, "%02x" % self.bytes[register], register)
        elif command[0] == "F" and len(command) == 9:
            mh, vh, ml, vl = (int(command[a:a + 2], 16) for a in (1, 3, 5, 7))
            self.flag = ((((self.flag >> 8) & mh) | vh) << 8) | ((self.flag & 0xff) & ml) | vl
            if self.messages and not self.flag & (A_MESSAGE << 8):
                self.messages.pop(0)
                if self.messages:
                    self.flag |= A_MESSAGE << 8
            self._note("flag", "%04x" % self.flag)
        elif command in CALIBRATIONS:
            self.program, self.count, self.running = int(command[1:], 16), 0, self.calibration_polls
            self._note("action", command)
        elif command == "B01":
            self._start_pulse()
            if self.living:
                self.living.mode_of_pulse = 0
            self._note("action", command)
        elif command == "B00":
            self.program, self.count, self.running = 0, 0, 0
            if self.living:
                self.living.stop_curve()
            self._note("action", command)
        elif command in CURVES and self.living:
            self.living.start_curve(command)
            self._note("action", command)
        elif command[0] == "B" or command == "MD":
            self._note("action", command)

    def _end_program(self):
        if self.program == PAR_LIST_CALIBRATION:
            self.light_list = [v + LIST_STEP_GAIN for v in self.light_list]
        self.program = 0

    def _changed(self, key: str, value: str, register: int):
        self.revision = (self.revision + (0x10 if register in EXTENDED else 0x01)) & 0xff
        self._note(key, value)

    def _note(self, key: str, value: str):
        self.notes.append("STATE %02x %s=%s" % (self.address, key, value))

    def take_notes(self):
        notes, self.notes = self.notes, []
        return notes


@dataclass
class Multiplexer(Vell2):
    """Each head keeps its own gains and offsets: the settings dump and "YS" show the selected head's, and
    the setting commands of those values write into it."""
    heads: list = field(default_factory=list)   # per head: the values by name
    head: int = 0

    def _head_text(self, name: str, width: int) -> str:
        value = self.heads[self.head].get(name, 0) if self.head < len(self.heads) else 0
        halved = HEAD_FIELDS[name][3]
        return _word(value // 2 if halved else value)[4 - width:]

    def dump(self) -> str:
        reply = list("00" + super().dump())

        def put(at, text):
            reply[at:at + len(text)] = text
        put(HEAD_POSITION, "%02x" % self.head)
        put(SHORT_CW_POSITION, "%02x" % (self.words.get(0x0b, 0) // CW_DIVISOR & 0xff))
        for name, (_, _, word, _, at) in HEAD_FIELDS.items():
            put(at, self._head_text(name, 4 if word else 2))
        return "".join(reply)[2:]

    def head_settings(self) -> str:
        fields = {2: "YS"}
        for name, (at, _, word, _, _) in HEAD_FIELDS.items():
            fields[at] = self._head_text(name, 4 if word else 2)
        return _lay(24, fields)

    def answer(self, command: str):
        if command == "YS" and not self.knows(command):
            return self.head_settings()
        return super().answer(command)

    def _apply(self, command: str):
        super()._apply(command)
        form = command[:1]
        if form not in ("C", "I") or len(command) != (5 if form == "C" else 7):
            return
        register = int(command[1:3], 16)
        if form == "C" and register == HEAD_REGISTER:
            if self.bytes[register] < len(self.heads):
                self.head = self.bytes[register]
                self._note("head", "%d" % self.head)
            return
        for name, (_, target, word, halved, _) in HEAD_FIELDS.items():
            if target == register and word == (form == "I") and self.head < len(self.heads):
                value = self.words[register] if word else self.bytes[register]
                self.heads[self.head][name] = value * 2 if halved else value


def from_row(row: dict, base: Instrument) -> Vell2:
    names = ("firmware", "clock", "ft", "calibration_polls", "sensors", "battery", "fofs", "module_errors",
             "light_list", "plain_list", "colours", "pulse_polls", "pulse", "trace", "spectrum", "live", "status_length",
             "result_length")
    extra = {k: row[k] for k in names if k in row}
    if "messages" in row:
        extra["messages"] = [tuple(m) for m in row["messages"]]
    args = dict(name=base.name, kind="bus", address=base.address, answers=base.answers, faults=base.faults, **extra)
    if "heads" in row:
        return Multiplexer(heads=[dict(h) for h in row["heads"]], head=int(row.get("head", 0)), **args)
    return Vell2(**args)
