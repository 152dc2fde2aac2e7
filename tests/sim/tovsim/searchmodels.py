"""Instruments as the program's device search meets them.

bus_device: answers the look-for poll "V" with its model code ("code") and firmware, and the address change
"!nn" with the bare acknowledgement from nn, answering at nn from then on.
classic_device: answers the version probe "ver" with its version, CR and LF, only while the line runs at its
rate (as read on the simulator's side of the pty; a TCP line has no rate and always answers; rate 0 answers
at every rate).
A data logger is a scripted bus instrument at address 0 ("V" answered "V88..", "D" with its list), and every
failure the search must survive is a fault of the table (silence on "D" or "!", wrong_address, bad_crc) or a
version text of a classic_device ("M2,05", or an empty version with the ending "\n").
"""
from dataclasses import dataclass

from .instrument import Instrument


@dataclass
class BusDevice(Instrument):
    code: str = "0b"     # the model code, two characters
    firmware: int = 0x23

    def answer(self, command: str):
        if command == "V":
            return "V%s%02x" % (self.code, self.firmware & 0xFF)
        if command.startswith("!") and len(command) == 3:
            self.address = int(command[1:], 16)   # the reply is framed from the new address
            return ""
        return super().answer(command)


@dataclass
class ClassicDevice(Instrument):
    kind: str = "classic"
    version: str = "M2.05"
    rate: int = 9600
    ending: str = "\r\n"
    line_rate: int = 0    # set by the line before each request; 0 when the line has no rate

    def answer(self, command: str):
        if command == "ver":
            return self.version if self.rate == 0 or self.line_rate in (0, self.rate) else None
        return super().answer(command)

    def frame(self, body: bytes) -> bytes:
        return body + self.ending.encode("latin-1")


MODELS = {"bus_device": BusDevice, "classic_device": ClassicDevice}
MODEL_FIELDS = {"bus_device": ("code", "firmware"), "classic_device": ("version", "rate", "ending")}


def from_row(row: dict, base: Instrument) -> Instrument:
    """The model named by the row's "model", built over the fields the plain table reader gave."""
    name = row["model"]
    extra = {k: row[k] for k in MODEL_FIELDS[name] if k in row}
    if name == "bus_device" and isinstance(extra.get("firmware"), str):
        extra["firmware"] = int(extra["firmware"], 16)
    fields = dict(name=base.name, address=base.address, answers=base.answers, faults=base.faults)
    if name == "bus_device":
        fields["kind"] = "bus"
    return MODELS[name](**fields, **extra)
