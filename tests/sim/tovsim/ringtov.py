"""The bus fluorometers with a ring memory and a clock, laid out like the model classes they answer
(models/ringtov): "wolde", "oldtarvik" and "nemb" over the bus fluorometer of fluorometer.py.

Positions count from the first address digit of the reply, as the program reads them.
  "ML"           memory end (4-7), start (8-11), datasets (12-15), complete flag (16-17); "end" or "start"
                 None answers "ffff"
  "MS" ssss ff   start and complete flag;  "MC" clears: no end, start 0, no datasets, flag 00
  "MR" + 4 hex   "MR", the ring index and the records at it and the three after it, around the ring end; the
                 records are 26 ("wolde"), 34 ("nemb") or 54 ("oldtarvik") characters, built from the index:
                 mark "20", time "record_time" + 60 s per index, F = the index, Fm' = index + 400, PAR 100,
                 temperature 22.6; "nemb": depth -50.0, battery 200, gain 5; "oldtarvik": battery 200, ETR
                 factor 0.84, the status byte of "statuses" (index -> byte, else 01), air temperature 22.5, air
                 humidity 60.0, Fo' of "fo_primes" (else 7fff); "records" (index -> text) replaces a record;
                 "record_chars" sends longer records, as a firmware with more fields does, padded with "a5"
  "AR"           the clock, seconds since 1970 least significant byte first
  "R"            the pulse result, then "oldtarvik": battery 35, air temperature 45-48, humidity 49-52;
                 "nemb": battery 35, gain 37, depth 39-42
  "S"            the settings item, then "oldtarvik": ASTG/2 75 (register 00), ASTO 77 (word 40), ASHG/2 81
                 (register 01), ASHO 83 (word 41); "nemb": TRS 57 (6a), PMG 59 (71), PUMPDELAY 87 (11),
                 DEPTHG/2 89 (13), DEPTHO 91-94 (word 45)
  "O"            "nemb": the status item, then depth 35-38, "cPMI" 39-40 and register 12 at 41-42 (bit 0 "D");
                 "PM" is bit 6 of state byte C (21-22), "PUMP" bit 6 of state byte B (17-18)
Setting writes "C71" "C11" "I45" "C13" "C6a" "C00" "I40" "C01" "I41" are acknowledged and change the
registers at once; the switch writes "H5d"/"H12" of "PM" and "D" and the pump's flag write show in the status
reply one poll late, as the instrument takes them over with its next cycle. "cut_chars"/"cut_count" cut "MR"
replies as in memorystore.py. Every write is noted as "STATE <address> <key>=<value>".
"""
from dataclasses import dataclass, field

from .fluorometer import Fluorometer
from .instrument import Instrument
from .memorystore import CutReplies

RECORD_CHARS = {"wolde": 26, "nemb": 34, "oldtarvik": 54}
# Switch writes the status reply shows one poll late.
LATE_WRITES = ("H5dff40", "H5dbf00", "H12ff01", "H12fe00", "Fff00ff40", "Fff00bf00")
# Settings fields after the item's letter: reply position -> (register, word, halved).
SETTINGS = {
    "oldtarvik": {75: (0x00, False, True), 77: (0x40, True, False), 81: (0x01, False, True),
                  83: (0x41, True, False)},
    "nemb": {57: (0x6a, False, False), 59: (0x71, False, False), 87: (0x11, False, False),
             89: (0x13, False, True), 91: (0x45, True, False)},
}


def lay(text: str, fields: dict, offset: int) -> str:
    """The text with each field put at its reply position (minus offset), padded with "0"."""
    chars = list(text)
    for at, value in fields.items():
        at -= offset
        if len(chars) < at + len(value):
            chars += ["0"] * (at + len(value) - len(chars))
        chars[at:at + len(value)] = list(value)
    return "".join(chars)


@dataclass
class RingTov(Fluorometer):
    family: str = "wolde"
    ring_size: int = 16384
    end: object = 16383
    start: object = 0
    datasets: int = 16384
    complete: bool = False
    clock: int = 0x12345678
    record_time: int = 0x5f000000
    statuses: dict = field(default_factory=dict)
    fo_primes: dict = field(default_factory=dict)
    records: dict = field(default_factory=dict)
    depth: int = 0xfe0c
    pmi: int = 0x2a
    record_chars: int = 0
    cuts: CutReplies = field(default_factory=CutReplies)
    late: list = field(default_factory=list)

    def record(self, index: int) -> str:
        if index in self.records:
            return self.records[index]
        text = "20%08x%04x%04x%04x%04x" % ((self.record_time + 60 * index) & 0xffffffff, index & 0xffff,
                                           (index + 400) & 0xffff, 100, 226)
        if self.family == "nemb":
            text += "fe0c" "c8" "05"
        elif self.family == "oldtarvik":
            text += "0000" "c8" "00" "54" + "%02x" % self.statuses.get(index, 1) + "0000" "00e1" "0258" + \
                "%04x" % self.fo_primes.get(index, 0x7fff)
        width = max(self.record_chars, RECORD_CHARS[self.family])
        text = text[:RECORD_CHARS[self.family]]
        return text + "a5" * ((width - len(text)) // 2) + "a" * ((width - len(text)) % 2)

    def _note(self, key: str, value: str):
        self.writes.notes.append("STATE %02x %s=%s" % (self.address, key, value))

    def status_item(self) -> str:
        item = super().status_item()
        if self.family == "nemb":
            item += "%04x%02x%02x" % (self.depth, self.pmi, self.writes.bytes.get(0x12, 0))
        return item

    def status(self) -> str:
        body = super().status()
        for command in self.late:
            self.writes.apply(command)
        self.late = []
        return body

    def settings_reply(self) -> str:
        fields = {}
        for at, (register, word, halved) in SETTINGS.get(self.family, {}).items():
            if word:
                fields[at] = "%04x" % self.writes.words.get(register, 0)
            else:
                fields[at] = "%02x" % self.writes.bytes.get(register, 0)
        return lay("S" + self.settings, fields, 2)

    def result_reply(self) -> str:
        fields = {}
        if self.family == "oldtarvik":
            fields = {35: "c8", 45: "00e1", 49: "0258"}
        elif self.family == "nemb":
            fields = {35: "c8", 37: "05", 39: "%04x" % self.depth}
        item = lay("R" + (self.result or "0" * 32), fields, 2)
        return item + ("KR" + self.kr if self.kr else "") + ("KP" + self.kp if self.kp_in_result else "")

    def answer(self, command: str):
        if self.knows(command):
            return Instrument.answer(self, command)
        if command == "ML":
            end, start = ("ffff" if v is None else "%04x" % v for v in (self.end, self.start))
            return "ML" + end + start + "%04x%02x" % (self.datasets, 1 if self.complete else 0)
        if command.startswith("MS") and len(command) == 8:
            self.start, self.complete = int(command[2:6], 16), command[6:] == "01"
            self._note("memstart", command[2:])
            return ""
        if command == "MC":
            self.end, self.start, self.datasets, self.complete = None, 0, 0, False
            self._note("memclear", "1")
            return ""
        if command.startswith("MR") and len(command) == 6:
            first = int(command[2:], 16)
            records = "".join(self.record((first + j) % self.ring_size) for j in range(4))
            return self.cuts.cut("MR" + command[2:] + records)
        if command == "AR":
            return "AR" + self.clock.to_bytes(4, "little").hex()
        if command == "S":
            return self.settings_reply()
        if command == "R":
            return self.result_reply()
        if command in LATE_WRITES:
            self.late.append(command)
            return ""
        return super().answer(command)


FIELDS = ("family", "ring_size", "end", "start", "datasets", "complete", "clock", "record_time", "statuses",
          "fo_primes", "records", "depth", "pmi", "record_chars")


def from_row(row: dict, base: Instrument) -> RingTov:
    from .fluorometer import FIELDS as FLUOROMETER_FIELDS
    extra = {k: row[k] for k in FIELDS + FLUOROMETER_FIELDS if k in row}
    for name in ("statuses", "fo_primes", "records"):
        if name in extra:
            extra[name] = {int(k): v for k, v in extra[name].items()}
    cuts = CutReplies(row.get("cut_chars", 0), row.get("cut_count", -1))
    return RingTov(name=base.name, kind="bus", address=base.address, answers=base.answers, faults=base.faults,
                   cuts=cuts, **extra)
