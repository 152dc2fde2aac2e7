"""A classic fluorometer: the CR-terminated ASCII command set, laid out like the device class it answers
(models/classictov), over the classic memory of classicmemory.py.

It reads one character at a time: "&", "%" and "/" at the start of a line are answered at once, without CR
(IMMEDIATE); every other command ends in CR. Replies (sent as raw bytes):
  "&"        22-byte status record: byte 0 flags, byte 1 bit 0 while a pulse runs and bits 2 and 3 from the
             end of the pulse until "oc" fetches its result, Ft (5-6), PAR (7-8), temperature (9-10), battery (16)
  "s"        starts a pulse: "pulse_polls" status records show bit 0, the next one the result bits
  "oc"       the pulse record, 32 bytes (64 when "long_oc": the same record twice)
  "op"       the pulse trace, 256 bytes of 16-bit samples (52 on model 35)
  "qs"       184 bytes with the settings block at 127-161;  "%" the 35-byte settings block
  "/"        "samples" 16-bit online samples, then "@@"
  "lr"       the 13 light levels as decimal text, "," between, CR LF
  "tim", "dat"  the clock as "hh:mm:ss" and "dd.mm.yy", CR LF
  echoed settings (ECHOED letters + value)  the value, CR LF
  plain commands ("fms", "paz", "lc1", "b", "ll..", "tim1405", ...)  no reply, kept in "received"
"""
import re
import struct
from dataclasses import dataclass, field

from .classicmemory import ClassicMemory, RING
from .instrument import Fault

IMMEDIATE = ("&", "%", "/")
ECHOED = ("m", "mf", "a", "fr", "mb", "da", "le", "pm", "m+a", "be", "fom", "a+s",
          "ai", "mi", "mea", "aw", "si", "sw", "g", "ef", "ct", "fz", "lw", "iw", "id", "ci", "li", "d",
          "to", "tg", "lo", "lg", "af", "pmg", "trm", "fri", "frw", "aa", "fmc")
SETTING = re.compile(r"^([a-z+]+?)(-? ?\d+)$")
PULSE_RUNNING, RESULT_READY = 0x01, 0x0C
LIGHT_STEPS = 13


def le(text: str) -> str:
    """A text reply; each character of the table's text up to U+00FF goes out as the byte of that code, so that a
    table can give a reply that line noise damaged."""
    return (text + "\r\n").encode("latin-1").hex()


@dataclass
class ClassicTov(ClassicMemory):
    number: int = 19                                # the model number
    status: dict = field(default_factory=dict)     # flags0, ft, par, temp, battery
    block: list = field(default_factory=list)      # the 35 bytes of the settings block
    lights: list = field(default_factory=lambda: [10 * (i + 1) for i in range(LIGHT_STEPS)])
    clock: tuple = ("12:34:56", "24.12.25")
    samples: int = 10
    pulse_polls: int = 2
    long_oc: bool = False
    pulses: int = 0                                 # pulses taken so far
    pulsing: int = -1                               # status records still to show a running pulse
    immediate = IMMEDIATE

    def __post_init__(self):
        self.status = {**dict(flags0=0, ft=300, par=50, temp=215, battery=120), **self.status}
        self.block = (list(self.block) + [0] * 35)[:35]

    def status_record(self) -> bytes:
        s = self.status
        flags1 = 0
        if self.pulsing > 0:
            self.pulsing -= 1
            flags1 = PULSE_RUNNING
        elif self.pulsing == 0:
            flags1 = RESULT_READY
        head = struct.pack(">BBBBBhhh", s["flags0"], flags1, 0, 0, 0, s["ft"], s["par"], s["temp"])
        return (head + bytes(5) + bytes([s["battery"]])).ljust(22, b"\0")

    def pulse_record(self) -> bytes:
        n = self.records + self.pulses
        return struct.pack(">hB6Bhh4xhh", n, 0, 0x12, 0, 0, 0x24, 0x12, 0x25, 400 + n, 900 + n, 50, 215).ljust(32, b"\0")

    def answer(self, command: str):
        if self.knows_scripted(command):
            return super().answer(command)
        if command == "&":
            return self.status_record().hex()
        if command == "%":
            return bytes(self.block).hex()
        if command == "/":
            return (b"".join(struct.pack(">h", 100 + i) for i in range(self.samples)) + b"@@").hex()
        if command == "s":
            self.pulses += 1
            self.pulsing = self.pulse_polls
            return None
        if command == "oc":
            self.pulsing = -1
            return (self.pulse_record() * (2 if self.long_oc else 1)).hex()
        if command == "op":
            count = 26 if self.number == 35 else 128
            return b"".join(struct.pack(">h", 200 + i) for i in range(count)).hex()
        if command == "qs":
            return (bytes(127) + bytes(self.block) + bytes(184 - 162)).hex()
        if command == "lr":
            return le(",".join(str(v) for v in self.lights))
        if command == "tim":
            return le(self.clock[0])
        if command == "dat":
            return le(self.clock[1])
        setting = SETTING.match(command)
        if setting and setting.group(1) in ECHOED:
            return le(setting.group(2))
        if command.startswith("ob") or command in ("me", "mez"):
            return super().answer(command)
        return None

    def knows_scripted(self, command: str) -> bool:
        return command in self.answers or any(k.endswith("*") and command.startswith(k[:-1]) for k in self.answers)

    def knows(self, command: str) -> bool:
        return True


def from_row(row: dict, base) -> ClassicTov:
    faults = base.faults + [Fault("xor", match="ob")]
    extra = {k: row[k] for k in ("number", "status", "block", "lights", "samples", "pulse_polls", "long_oc")
             if k in row}
    if "clock" in row:
        extra["clock"] = tuple(row["clock"])
    return ClassicTov(name=base.name, kind="binary", address=base.address, answers=base.answers, faults=faults,
                      records=int(row.get("records", 0)), settings_every=int(row.get("settings_every", 0)),
                      wrapped=bool(row.get("wrapped", False)), marks=dict(row.get("marks", {})), **extra)
