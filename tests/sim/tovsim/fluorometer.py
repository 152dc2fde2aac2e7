"""A bus fluorometer as the program's polling meets it, laid out like the device class it answers.

Polls it answers (all hex lower case):
  "O"        status item: Ft, PAR, temperature (words), state bytes A and B, battery, state byte C, program
             mode, progress step, "PC" (word, tenths of seconds), clock countdown (word); then "KC" and "KO"
             blocks when the row asks for them ("status_chart", "ko"), then any "extra" items
  "KC"       chart samples;  "R" the pulse result with "KR" and, unless "kp_in_result" is false, "KP"
  "KP"       the pulse trace; "S" the settings item with its "KS" blocks; "T" four 20-byte texts
  "G", "XP"  scripted hex;  "L", "XC"  scripted hex or built from values (lightalgae);  "AK" + id  the
             id and the scripted calibration data
  "XS"       the spectrometer record, scripted hex or built from values (spectrometer); one built from values
             is flagged in a "KO" item at the end of the status (block 50, byte 0 bit 1) until "Ha1fd00"
             acknowledges it
  "B01"      starts a pulse: A bit 0 for "pulse_items" status replies, then B bit 2 (result ready); the
             instrument starts one itself after "pulse_after" status replies
  "V"        the probe answer: model code and firmware, when the row gives a "code"
Echoed commands are acknowledged with the bare frame and applied by the register model (registers.py):
"F mh vh ml vl" on the flag word (A high, B low),
"H rr mm vv" on register 5d (state byte C) and any other register, "C", "I", "Z", "AW", "B0x", "B6x", "B88",
"KF", "KI".
The result-ready, settings-changed and light-list bits stay set until their acknowledgement clears them.
"status_digits" gives the item "O" the length of another firmware; a list of them, or of "result" texts, is
sent in turn, reply by reply, as by a firmware whose items change their length. Faults of the table (silence, bad_crc,
...) apply as to every instrument; short items, "ff"/"8000"/"7fff",
unknown letters and unknown block types are scripted through the hex fields and "extra".
"""
from dataclasses import dataclass, field

from .instrument import Instrument
from .registers import Registers
from .lightalgae import algae_text, light_list
from .spectrometer import SPECTRUM_READY, SPECTRUM_REGISTER, spectrum_item, spectrum_record

A_PULSE = 0x01
B_RESULT = 0x04
C_LIGHTLIST, C_SETTINGS = 0x01, 0x04
ECHOED = ("F", "H", "C", "I", "Z", "AW", "B0", "B6", "B88", "KF", "KI")


def text_hex(text: str) -> str:
    """A 20-byte identity text: cp1252 bytes, zero padded; "ff" for a text given as None."""
    if text is None:
        return "ff" * 20
    return text.encode("cp1252")[:20].ljust(20, b"\0").hex()


@dataclass
class Fluorometer(Instrument):
    state: dict = field(default_factory=dict)   # ft, par, temp, a, b, battery, c, mode, step, pc, clock
    settings: str = ""
    ks: str = ""
    identity: list = field(default_factory=lambda: ["3", "S-0001", "Test TOV", "sim"])
    result: str = ""
    kr: str = ""
    kp: str = ""
    kp_in_result: bool = True
    pulse_items: int = 3
    status_chart: bool = False
    kc: str = ""
    ko: str = ""
    extra: str = ""
    gain: str = "00"
    lights: object = ""                          # hex text, or a list of intensities
    spectrum: object = ""                        # hex text, or a dict of fields
    algae: object = ""                           # hex text, or a dict of fields
    porometer: str = ""
    sensors: dict = field(default_factory=dict)  # sensor id -> calibration data
    code: str = ""                               # the model code of the probe answer; none without
    firmware: int = 0x46
    program_steps: int = 3                       # status items a program started by "B02".."B06" runs for
    pulse_after: int = -1                        # status replies before the instrument starts a pulse itself
    pulsing: int = 0                             # status replies still to report a running pulse
    polls: int = 0                               # status replies so far
    status_digits: object = -1                   # the item "O" cut or laid out with "0" to that many
                                                 # characters after its letter, as a firmware of other
                                                 # fields sends it; -1: as the model lays it
    turns: dict = field(default_factory=dict)    # replies so far of each field given as a list

    def in_turn(self, name: str):
        """The field's value, or the next of its values in turn when it is a list."""
        value = getattr(self, name)
        if not isinstance(value, list):
            return value
        turn = self.turns.get(name, 0)
        self.turns[name] = turn + 1
        return value[turn % len(value)]

    def __post_init__(self):
        defaults = dict(ft=0x0123, par=0x0032, temp=0x00fa, a=0, b=0, battery=0x55, c=0x02, mode=0, step=0, pc=0,
                        clock=0)
        self.state = {**defaults, **self.state}
        self.writes = Registers(self.state, self.address, self.program_steps)
        if isinstance(self.spectrum, dict):
            self.writes.bytes[SPECTRUM_REGISTER] = SPECTRUM_READY

    # --- the replies
    def status(self) -> str:
        s = self.state
        self.writes.advance()
        if self.polls == self.pulse_after:
            self.pulsing = self.pulse_items + 1
        self.polls += 1
        if self.pulsing > 0:
            self.pulsing -= 1
            s["a"] |= A_PULSE
            if self.pulsing == 0:
                s["a"] &= ~A_PULSE
                s["b"] |= B_RESULT
        body = self.status_item()
        digits = self.in_turn("status_digits")
        if digits >= 0:
            body = body[:1 + digits].ljust(1 + digits, "0")
        if self.status_chart:
            body += "KC" + self.kc
        if self.ko:
            body += "KO" + self.ko
        return body + self.extra + spectrum_item(self.spectrum, self.writes.bytes)

    def status_item(self) -> str:
        """The item "O" as this model lays it."""
        s = self.state
        return "O%04x%04x%04x%02x%02x%02x%02x%02x%02x%04x%04x" % (
            s["ft"], s["par"], s["temp"], s["a"], s["b"], s["battery"], s["c"], s["mode"], s["step"], s["pc"],
            s["clock"])

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command == "O":
            return self.status()
        if command == "V" and self.code:
            return "V%s%02x" % (self.code, self.firmware & 0xFF)
        if command == "KC":
            return "KC" + self.kc
        if command == "R":
            return "R" + self.in_turn("result") + ("KR" + self.kr if self.kr else "") + ("KP" + self.kp if self.kp_in_result
                                                                             else "")
        if command == "KP":
            return "KP" + self.kp
        if command == "S":
            return "S" + self.settings + ("KS" + self.ks if self.ks else "")
        if command == "T":
            return "T" + "".join(text_hex(t) for t in self.identity)
        if command == "G":
            return "G00" + self.gain
        if command == "L":
            return "L" + light_list(self.lights)
        if command in ("XS", "XC", "XP"):
            return command + {"XS": spectrum_record(self.spectrum), "XC": algae_text(self.algae),
                              "XP": self.porometer}[command]
        if command.startswith("AK") and command[2:] in self.sensors:
            return "AK" + command[2:] + self.sensors[command[2:]]
        if command == "B01":
            self.pulsing = self.pulse_items + 1
            return ""
        if command.startswith(ECHOED):
            self.acknowledge(command)
            return ""
        return None

    def acknowledge(self, command: str):
        """Applies a write to the flag word, a register, a sensor module or the running program."""
        if self.writes.writes(command):
            self.writes.apply(command)

    def take_notes(self):
        return self.writes.take_notes()


FIELDS = ("pulse_after", "state", "settings", "ks", "identity", "result", "kr", "kp", "kp_in_result", "pulse_items",
          "status_chart", "kc", "ko", "extra", "gain", "lights", "spectrum", "algae", "porometer", "sensors", "code",
          "firmware", "program_steps", "status_digits")


def from_row(row: dict, base: Instrument) -> Fluorometer:
    extra = {k: row[k] for k in FIELDS if k in row}
    if isinstance(extra.get("firmware"), str):
        extra["firmware"] = int(extra["firmware"], 16)
    return Fluorometer(name=base.name, kind="bus", address=base.address, answers=base.answers,
                       faults=base.faults, **extra)
