"""The data logger on the bus (address 0) as the program's logger class meets it (hex lower case).

  "X00", "SY03"   answered with their letters and nothing the program reads
  "T"             four 20-byte texts (model number, serial, description, comment) in cp1252, zero padded:
                  4 x 40 hex digits
  "SR"            "SR", four filler digits, SCOS (2), eight filler digits, CW in seconds (4), TIMEOFF in quarter
                  hours (2, two's complement), so that the fields sit at characters 8, 18 and 22 of the frame
  "SY00"-"SY02"   the GPRS login, password and access point as hex text
  "O"             flags (bit 0 clock on, bit 3 a pulse request until "Ff700"), the logger's clock in seconds
                  since 1970 (four digit pairs, least significant first), the clock countdown (4), battery,
                  U(Sat), charge and discharge current (2 each), internal temperature (4, "8000" none) and
                  humidity (2, "80" none)
  "AR"            the file size (8, "80000000" none) and the 12-character file name
Acknowledged and kept, each noted as "STATE 00 <key>=<value>": "Z" + comment (comment), "Ff700" (pulse),
"SC" + CW (CW), "SW07" + quarter hours (TIMEOFF), "SW02" + SCOS (SCOS), "Fff01"/"Ffe00" (clock), "SX0n" + text
(SX0n, the password noted only by its length), "AW" + clock (AW); upload commands "IW00", "IC00" and the
closing "SW0401" (upload=<commands so far>, then program=<instructions>/<texts> by the indexes filled; tests/sim/sarn_model.py
runs such a program). The clock runs from what "AW" set, on the simulator's own time.
"""
import time
from dataclasses import dataclass, field

from .instrument import Instrument
from .lightmeter import text_hex

CLOCK_ON = 0x01
PULSE_REQUEST = 0x08


def lsb_first(seconds: int) -> str:
    return "".join("%02x" % ((seconds >> (8 * k)) & 0xFF) for k in range(4))


@dataclass
class SarnLogger(Instrument):
    identity: list = field(default_factory=lambda: ["SARN-DA", "SN 4711", "Sarn logger", "meadow"])
    gprs: list = field(default_factory=lambda: ["", "", ""])
    scos: int = 1
    cw: int = 600
    quarters: int = 4
    clock: int = 0        # seconds since 1970 at the moment "set_at" (monotonic)
    flags: int = 0
    pulses: int = 0       # pulse requests still to raise
    battery: int = 126
    supply: list = field(default_factory=lambda: [130, 12, 3])  # U(Sat), charge and discharge current
    temperature: int = 215
    humidity: int = 48
    file_size: int = 4096
    file_name: str = "LOG00001.CSV"
    upload: list = field(default_factory=list)
    comment_bytes: str = ""
    notes: list = field(default_factory=list)

    def __post_init__(self):
        self.address = 0
        self.set_at = time.monotonic()

    def now(self) -> int:
        return (self.clock + int(time.monotonic() - self.set_at)) & 0xFFFFFFFF

    def note(self, key, value):
        self.notes.append("STATE %02x %s=%s" % (self.address, key, value))

    def take_notes(self):
        notes, self.notes = self.notes, []
        return notes

    def status(self) -> str:
        flags = self.flags | (PULSE_REQUEST if self.pulses else 0)
        countdown = self.cw - self.now() % self.cw if flags & CLOCK_ON and self.cw else 0
        temperature = "8000" if self.temperature is None else "%04x" % (self.temperature & 0xFFFF)
        humidity = "80" if self.humidity is None else "%02x" % self.humidity
        return ("O%02x" % flags + lsb_first(self.now()) + "%04x" % countdown + "%02x" % self.battery +
                "".join("%02x" % v for v in self.supply) + temperature + humidity)

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command in ("X00", "SY03"):
            return command
        if command == "T":
            return "T" + "".join(text_hex(t, 20) for t in self.identity)
        if command == "SR":
            return "SR0000%02x00000000%04x%02x" % (self.scos, self.cw, self.quarters & 0xFF)
        if command in ("SY00", "SY01", "SY02"):
            return command + self.gprs[int(command[3])].encode("cp1252").hex()
        if command == "O":
            return self.status()
        if command == "AR":
            size = "80000000" if self.file_size is None else "%08x" % (self.file_size & 0xFFFFFFFF)
            return "AR" + size + self.file_name.encode("cp1252").hex()
        return self.write(command)

    def write(self, command: str):
        """The writes: kept and acknowledged with the bare frame; None for a command the logger lacks."""
        if command.startswith("Z") and len(command) == 41:
            self.comment_bytes = command[1:]
            self.note("comment", self.comment_bytes)
        elif command == "Ff700":
            self.pulses = max(0, self.pulses - 1)
            self.note("pulse", "taken")
        elif command.startswith("SC") and len(command) == 6:
            self.cw = int(command[2:], 16)
            self.note("CW", self.cw)
        elif command.startswith("SW07") and len(command) == 6:
            value = int(command[4:], 16)
            self.quarters = value - 256 if value > 127 else value
            self.note("TIMEOFF", self.quarters)
        elif command.startswith("SW02") and len(command) == 6:
            self.scos = int(command[4:], 16)
            self.note("SCOS", self.scos)
        elif command in ("Fff01", "Ffe00"):
            self.flags = self.flags | CLOCK_ON if command == "Fff01" else self.flags & ~CLOCK_ON
            self.note("clock", "on" if command == "Fff01" else "off")
        elif command[:4] in ("SX00", "SX01", "SX02") and len(command) % 2 == 0:
            text = bytes.fromhex(command[4:]).decode("cp1252", "replace")
            self.gprs[int(command[3])] = text
            self.note(command[:4], "%d characters" % len(text) if command[3] == "1" else text)
        elif command.startswith("AW") and len(command) == 10:
            digits = command[2:]
            self.clock = sum(int(digits[2 * k:2 * k + 2], 16) << (8 * k) for k in range(4))
            self.set_at = time.monotonic()
            self.note("AW", self.clock)
        elif command.startswith(("IW00", "IC00")) or command == "SW0401":
            if self.upload and self.upload[-1] == "SW0401":
                self.upload = []
            self.upload.append(command)
            self.note("upload", len(self.upload))
            if command == "SW0401":
                self.note("program", "%d/%d" % self.program_size())
        else:
            return None
        return ""

    def program_size(self):
        """Instructions and texts of the upload, by the indexes its commands fill."""
        instructions, texts = set(), set()
        for line in self.upload:
            if line.startswith("IW00"):
                first = int(line[6:10], 16)
                instructions.update(range(first, first + int(line[4:6], 16)))
            elif line.startswith("IC00"):
                texts.add(int(line[4:8], 16))
        return len(instructions), len(texts)


FIELDS = ("identity", "gprs", "scos", "cw", "quarters", "clock", "flags", "pulses", "battery", "supply",
          "temperature", "humidity", "file_size", "file_name")


def from_row(row: dict, base: Instrument) -> Instrument:
    extra = {k: row[k] for k in FIELDS if k in row}
    return SarnLogger(name=base.name, kind="bus", address=0, answers=base.answers, faults=base.faults, **extra)
