"""The memory of a classic fluorometer: a ring of 4000 records of 32 bytes, read one record a request.

"records" records are stored, numbered from 1; record n holds F = 100 + n, Fm' = 500 + n, PAR =
10 (n mod 1000) and 25.0 degrees, at 12:00:n seconds on 24.12.25 (BCD), and every "settings_every"-th one
(0: none) is a settings record (byte 2 = 37); "marks" gives other records a kind of their own ({"2": "l"}).
  "ob" + n       record n: its number (signed, big-endian), its flags and fields; an empty slot past the
                 last record; the XOR byte follows
  "ob4000"       the last slot of the ring, 32 bytes of 0 until the ring has wrapped ("wrapped"), and its XOR
  "me"           the record count as decimal text, CR LF
  "mez"          clears the memory, no reply
The XOR byte comes from a fault of kind "xor" put behind the table's own faults, so that a "bad_xor",
"short" or "silence" of the table takes its place for the requests it matches.
"""
import functools
import operator
import struct
from dataclasses import dataclass, field

from .instrument import Fault, Instrument

RING = 4000
SETTINGS_MARK = 37


def bcd(value: int) -> int:
    return (value // 10) << 4 | value % 10


def record(n: int, settings: bool = False, mark: str = "") -> bytes:
    """Record n as the instrument stores it."""
    head = struct.pack(">hB6B", n, SETTINGS_MARK if settings else ord(mark) if mark else 0,
                       bcd(12), bcd(0), bcd(n % 60), bcd(24), bcd(12), bcd(25))
    fields = struct.pack(">hh4xhh", 100 + n, 500 + n, 10 * (n % 1000), 250)
    return (head + fields).ljust(32, b"\0")


def xor(data: bytes) -> int:
    return functools.reduce(operator.xor, data, 0)


@dataclass
class ClassicMemory(Instrument):
    records: int = 0
    settings_every: int = 0
    wrapped: bool = False
    marks: dict = field(default_factory=dict)   # record number (as text) -> its kind character

    def answer(self, command: str):
        if command == "mez":
            self.records = 0
            return None
        if command == "me":
            return ("%d\r\n" % self.records).encode("ascii").hex()
        if command == "ob%d" % RING and (self.wrapped or self.records < RING):
            return (record(RING) if self.wrapped else bytes(32)).hex()
        if command.startswith("ob") and command[2:].isdigit():
            n = int(command[2:])
            if 1 <= n <= self.records:
                return record(n, self.settings_every > 0 and n % self.settings_every == 0,
                              self.marks.get(str(n), "")).hex()
            return struct.pack(">h", n).ljust(32, b"\0").hex()
        return super().answer(command)

    def knows(self, command: str) -> bool:
        return command in ("me", "mez") or command.startswith("ob") or super().knows(command)


def from_row(row: dict, base: Instrument) -> Instrument:
    faults = base.faults + [Fault("xor", match="ob")]
    return ClassicMemory(name=base.name, kind="binary", address=base.address, answers=base.answers,
                         faults=faults, records=int(row.get("records", 0)),
                         settings_every=int(row.get("settings_every", 0)), wrapped=bool(row.get("wrapped", False)),
                         marks=dict(row.get("marks", {})))
