"""The small bus instruments beside the light meter, as the program's device classes meet them (hex lower case).

ph_module (the pH sensor module):
  "SR"           "SR" and its 21 one-byte registers (00-14), so that register r sits at characters 4 + 2r of
                 the framed answer; "SWrrvv" sets register rr to vv and is echoed "SW"
  "TR"           four 20-byte texts (model, number, serial, comment) in cp1252, zero padded: 4 x 40 hex digits
  "XR00", "XR01" "XR", the channel and the PAR calibration of that input (6 digits); "XW0n" + 6 digits sets it
                 and is echoed "XW"
  "O"            flags (2), PAR 1 and 2 (6 digits each), module temperature, pH 1-4, electrode temperatures
                 1-4 (4 digits each, two's complement); the flags are "flags" (asked once, then cleared) and bit
                 1 once after each "B01"
  "R"            "0000" and the same readings as "O" without the flags: the stored measurement
  "KX"           the scripted chart samples
  "Ffd00", "D00", "D01", "Z..." and "B01" get the bare acknowledgement; "B01" starts a measurement
weather_station: "O" answered with temperature, wind speed and wind direction, four digits each
dov_module: "LRcc" answered "LR", the channel, on/off (2 digits) and level (4 digits) of channel cc (0-7); "LVcc00LL"
  sets the level of a DALI channel (0-3), "LScc01"/"LScc00" switches a channel; both get the bare acknowledgement
"""
from dataclasses import dataclass, field

from .instrument import Instrument
from .lightmeter import text_hex

MEASURED = 0x02


def word(value: int) -> str:
    return "%04x" % (value & 0xFFFF)


@dataclass
class PhModule(Instrument):
    identity: list = field(default_factory=lambda: ["PEX-485pH", "12", "SN 0815", "pond"])
    registers: list = field(default_factory=lambda: [0] * 21)
    calibrations: list = field(default_factory=lambda: [10000, 10000])
    # PAR 1, PAR 2, module temperature, pH 1-4, electrode temperatures 1-4
    readings: list = field(default_factory=lambda: [800, 1000, 215, 700, 701, 702, 703, 200, 201, 202, 203])
    flags: int = 0
    kx: str = ""
    comment_bytes: str = ""

    def values(self) -> str:
        r = self.readings
        return "%06x%06x" % (r[0], r[1]) + "".join(word(v) for v in r[2:])

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command == "SR":
            return "SR" + "".join("%02x" % (v & 0xFF) for v in self.registers)
        if command == "TR":
            return "TR" + "".join(text_hex(t, 20) for t in self.identity)
        if command in ("XR00", "XR01"):
            return command + "%06x" % self.calibrations[int(command[2:])]
        if command == "O":
            flags, self.flags = self.flags, 0
            return "O%02x" % flags + self.values()
        if command == "R":
            return "R0000" + self.values()
        if command == "KX":
            return "KX" + self.kx
        if command.startswith("SW") and len(command) == 6:
            self.registers[int(command[2:4], 16)] = int(command[4:], 16)
            return "SW"
        if command.startswith("XW0") and len(command) == 10:
            self.calibrations[int(command[3])] = int(command[4:], 16)
            return "XW"
        if command == "B01":
            self.flags |= MEASURED
            return ""
        if command.startswith("Z"):
            self.comment_bytes = command[1:]
            return ""
        if command in ("Ffd00", "D00", "D01"):
            return ""
        return None


@dataclass
class WeatherStation(Instrument):
    temperature: int = 250
    wind_speed: int = 500
    wind_direction: int = 90

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command == "O":
            return "O" + word(self.temperature) + word(self.wind_speed) + word(self.wind_direction)
        return None


@dataclass
class DovModule(Instrument):
    # [on/off, level] of channels 0-7; the digital outputs 4-7 have no level of their own
    channels: list = field(default_factory=lambda: [[0, 55] for _ in range(8)])

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command.startswith("LR") and len(command) == 4:
            c = int(command[2:], 16)
            if c >= len(self.channels):
                return None
            on, level = self.channels[c]
            return "LR%02x%02x%04x" % (c, on, level)
        if command.startswith("LV") and len(command) == 8 and command[4:6] == "00":
            self.channels[int(command[2:4], 16)][1] = int(command[6:], 16)
            return ""
        if command.startswith("LS") and len(command) == 6:
            self.channels[int(command[2:4], 16)][0] = int(command[4:], 16)
            return ""
        return None


MODELS = {"ph_module": (PhModule, ("identity", "registers", "calibrations", "readings", "flags", "kx")),
          "weather_station": (WeatherStation, ("temperature", "wind_speed", "wind_direction")),
          "dov_module": (DovModule, ("channels",))}


def from_row(row: dict, base: Instrument) -> Instrument:
    cls, names = MODELS[row["model"]]
    extra = {k: row[k] for k in names if k in row}
    return cls(name=base.name, kind="bus", address=base.address, answers=base.answers, faults=base.faults, **extra)
