"""An algae fluorometer on the bus (the models/algae family), over the bus fluorometer of fluorometer.py.

What its setting commands write (registers.py keeps them) comes back in its replies, at the positions of the
whole reply (address digits at 0 and 1):
  "S"   OXYMI (59, byte C18), STSP (67, byte C19), STOT (69, word Id0), flag byte (73, register 12),
        oxygen sensor status (75, "oxygen_status"), LPR, LPG, LPB, LPW (77, 79, 81, 83: bytes C14-C17),
        LPI (85, word If4), STRT (89, word Id1), control outputs (93, register 1a)
  "R"   oxygen, pH, conductivity and the auxiliary value ("results", 4 words) at 45-60
  "O"   the online words of oxygen, pH, conductivity and auxiliary ("online") right after the 32 fixed digits
  "AR"  the clock: "clock" seconds as 4 bytes, least significant first
"preset" gives registers their values before any write: {"b12": 43, "wf4": 555} (b a byte, w a word).
"H12..", "H1a..", "C14".."C19", "If4", "If8".."Ifa", "Id0", "Id1", "Ie0".."Ie3" are written as on every bus
fluorometer; "B80".."B85" (sensor calibrations) are acknowledged and noted as actions.
"""
from dataclasses import dataclass, field

from .fluorometer import Fluorometer
from .lightalgae import byte, word

CALIBRATIONS = ("B80", "B81", "B82", "B83", "B84", "B85")
S_BYTES = {59: 0x18, 67: 0x19, 73: 0x12, 77: 0x14, 79: 0x15, 81: 0x16, 83: 0x17, 93: 0x1a}
S_WORDS = {69: 0xd0, 85: 0xf4, 89: 0xd1}
S_LENGTH = 95


@dataclass
class AlgaeTov(Fluorometer):
    results: list = field(default_factory=lambda: [0, 0, 0, 0])
    online: list = field(default_factory=lambda: [0, 0, 0, 0])
    oxygen_status: int = 0
    clock: int = 0
    preset: dict = field(default_factory=dict)

    def __post_init__(self):
        super().__post_init__()
        self.extra = self.extra or "".join(word(v) for v in self.online)
        for key, value in self.preset.items():
            (self.writes.bytes if key[0] == "b" else self.writes.words)[int(key[1:], 16)] = value

    def state_reply(self) -> str:
        digits = ["0"] * (S_LENGTH - 3)
        def put(at, text):
            digits[at - 3:at - 3 + len(text)] = list(text)
        for at, register in S_BYTES.items():
            put(at, byte(self.writes.bytes.get(register, 0)))
        for at, register in S_WORDS.items():
            put(at, word(self.writes.words.get(register, 0)))
        put(75, byte(self.oxygen_status))
        return "S" + "".join(digits)

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command == "S":
            return self.state_reply()
        if command == "R":
            return "R" + self.result.ljust(42, "0")[:42] + "".join(word(v) for v in self.results)
        if command == "AR":
            return "AR" + self.clock.to_bytes(4, "little").hex()
        if command in CALIBRATIONS:
            self.writes.actions.append(command)
            return ""
        return super().answer(command)


def from_row(row: dict, base) -> AlgaeTov:
    from .fluorometer import FIELDS
    extra = {k: row[k] for k in FIELDS + ("results", "online", "oxygen_status", "clock", "preset") if k in row}
    return AlgaeTov(name=base.name, kind="bus", address=base.address, answers=base.answers, faults=base.faults,
                    **extra)
