"""A light meter on the bus as the program's device class meets it (all hex lower case).

Polls it answers:
  "SR"           the settings: 74 hex digits after "SR" (76 characters), from "settings" (position -> byte)
  "TR"           four 20-byte texts (model, number, serial, comment) in cp1252, zero padded
  "XR01".."XR0b" a profile: number, calibration (6 digits), description (8 bytes, blank padded), unit
  "O"            clock seconds (8), flags (2), interval countdown (4), "0000", the 7 readings (PAR 1 and 2 in 6
                 digits, temperature, leaf PAR, leaf temperature, humidity, air temperature in 4); bit 7 of the
                 flags while the interval clock runs, bit 1 once after each new measurement
  "R"            "0000", the 64-character record of the newest measurement, its age (4 digits, tens of ms) at 71
  "KX", "KC"     the scripted chart samples
  "ML"           newest place, start pointer, stored records (4 digits each), "01" when complete
  "MR" + 4 hex   "MR", the place, and "per_reply" records from it around the ring of "ring_size" places (1 to
                 ring_size); place p holds the record of "record_seconds" + p with PAR 1 = p; the next
                 "empty_blocks" replies carry no record
Echoed and acknowledged with their two letters: "MS", "MC", "SW", "XW", "XU", "XD", "CS", "AW"; with the bare
frame: "D00", "D01", "B01" (a new measurement), "Z", "F..".  "AW" sets the clock, "CS01"/"CS00" start and stop
the interval clock ("SW11" sets its interval in tens of seconds), "XD" stores a description, "Z" the comment.
The clock runs on from the last setting with the simulator's own time.
"""
import time
from dataclasses import dataclass, field

from .instrument import Instrument

ACKNOWLEDGED = ("MS", "MC", "SW", "XW", "XU", "XD", "CS", "AW")
BARE = ("D00", "D01", "Z", "F")
CLOCK_RUNS = 0x80
NEW_MEASUREMENT = 0x02


def text_hex(text: str, size: int, pad: bytes = b"\0") -> str:
    return text.encode("cp1252")[:size].ljust(size, pad).hex()


@dataclass
class LightMeter(Instrument):
    identity: list = field(default_factory=lambda: ["PEX-500", "13", "SN 4711", "field"])
    settings: dict = field(default_factory=dict)
    profiles: dict = field(default_factory=dict)   # number (1-11) -> [calibration, description, unit]
    readings: list = field(default_factory=lambda: [800, 1000, 215, 120, 201, 455, 200])
    kx: str = ""
    kc: str = ""
    ring_size: int = 40000
    per_reply: int = 4
    record_seconds: int = 1400000000
    newest: int = 0xffff
    start: int = 0
    stored: int = 0
    empty_blocks: int = 0
    clock: int = 1400000000
    interval: int = 6                  # tens of seconds
    age: int = 0x12c
    comment_bytes: str = ""
    clock_set_at: float = field(default_factory=time.monotonic)
    interval_started: float = -1.0
    measured: bool = False

    def now(self) -> int:
        return self.clock + int(time.monotonic() - self.clock_set_at)

    def record(self, seconds: int, par1: int) -> str:
        r = self.readings
        return ("%08x" % seconds + "00" + "%06x%06x" % (par1, r[1]) +
                "".join("%04x" % (v & 0xFFFF) for v in (r[2], r[3], r[4], r[5], r[6])) + "0" * 22)

    def status(self) -> str:
        flags, countdown = 0, 0
        if self.interval_started >= 0:
            flags |= CLOCK_RUNS
            period = max(1, self.interval * 10)
            countdown = period - int(time.monotonic() - self.interval_started) % period
        if self.measured:
            flags |= NEW_MEASUREMENT
            self.measured = False
        r = self.readings
        return ("O%08x%02x%04x0000" % (self.now() & 0xFFFFFFFF, flags, countdown) + "%06x%06x" % (r[0], r[1]) +
                "".join("%04x" % (v & 0xFFFF) for v in (r[2], r[3], r[4], r[5], r[6])))

    def profile(self, n: int) -> str:
        calibration, description, unit = self.profiles.get(n, [10000, "P%d" % n, 0])
        return "XR%02x%06x" % (n, calibration) + text_hex(description, 8, b" ") + "%02x" % unit

    def block(self, place: int) -> str:
        if self.empty_blocks > 0:
            self.empty_blocks -= 1
            return "MR%04x" % place
        places = [(place - 1 + j) % self.ring_size + 1 for j in range(self.per_reply)]
        return "MR%04x" % place + "".join(self.record(self.record_seconds + p, p) for p in places)

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command == "SR":
            body = ["00"] * 37
            for at, value in self.settings.items():
                body[(int(at) - 4) // 2] = "%02x" % (value & 0xFF)
            return "SR" + "".join(body)
        if command == "TR":
            return "TR" + "".join(text_hex(t, 20) for t in self.identity)
        if command.startswith("XR") and len(command) == 4:
            return self.profile(int(command[2:], 16))
        if command == "O":
            return self.status()
        if command == "R":
            return "R0000" + self.record(self.now(), self.readings[0]) + "%04x" % self.age
        if command in ("KX", "KC"):
            return command + (self.kx if command == "KX" else self.kc)
        if command == "ML":
            return "ML%04x%04x%04x%s" % (self.newest, self.start, self.stored, "00")
        if command.startswith("MR") and len(command) == 6:
            return self.block(int(command[2:], 16))
        if command == "B01":
            self.measured = True
            return ""
        if command.startswith(ACKNOWLEDGED):
            self.apply(command)
            return command[:2]
        if command.startswith(BARE):
            if command.startswith("Z"):
                self.comment_bytes = command[1:]
            return ""
        return None

    def apply(self, command: str):
        if command.startswith("AW") and len(command) == 10:
            self.clock = int(command[2:], 16)
            self.clock_set_at = time.monotonic()
        elif command == "CS01":
            self.interval_started = time.monotonic()
        elif command == "CS00":
            self.interval_started = -1.0
        elif command.startswith("SW11") and len(command) == 6:
            self.interval = int(command[4:], 16)
        elif command.startswith("MS") and len(command) == 8:
            self.start = int(command[2:6], 16)
        elif command == "MC":
            self.newest, self.start, self.stored = 0xffff, 0, 0
        elif command.startswith("XD") and len(command) == 20:
            n = int(command[2:4], 16)
            text = bytes.fromhex(command[4:]).rstrip(b" ").decode("cp1252", "replace")
            calibration, _, unit = self.profiles.get(n, [10000, "", 0])
            self.profiles[n] = [calibration, text, unit]


FIELDS = ("identity", "settings", "profiles", "readings", "kx", "kc", "ring_size", "per_reply", "record_seconds",
          "newest", "start", "stored", "empty_blocks", "clock", "interval", "age")


def from_row(row: dict, base: Instrument) -> LightMeter:
    extra = {k: row[k] for k in FIELDS if k in row}
    if "profiles" in extra:
        extra["profiles"] = {int(k): v for k, v in extra["profiles"].items()}
    return LightMeter(name=base.name, kind="bus", address=base.address, answers=base.answers, faults=base.faults,
                      **extra)
