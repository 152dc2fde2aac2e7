"""What the setting commands of a bus fluorometer write, as the instrument keeps it.

  "C" rr vv          byte vv into register rr
  "I" rr vvvv        word vvvv into register rr (the word registers are kept apart from the byte ones)
  "H" rr mm vv       register rr := (register AND mm) OR vv; register 5d is state byte C of the status item
  "F" mh vh ml vl    the same on the high and the low byte of the flag word: state bytes A and B
  "KI01" ss ii vvvv  word vvvv into index ii of the sensor module of type ss
  "B00"              stops the running program: mode 0, progress 0, B bit 3 (program running) cleared
  "B02" .. "B06"     starts the program of that number: mode nn, progress 0, B bit 3 set; each later status
                     item reports the next progress step, and after "program_steps" of them the program ends
  "B60", "B61"       acknowledged and noted (auto gain, spectral fluorescence)
  "B88"              acknowledged and noted (100 % calibration of the optical-density sensor)
Every write is noted as a line "STATE <address> <key>=<value>" (keys r55, w0b, flag, m1100, mode, action),
which the simulator logs, so that a test of the program sees what reached the instrument.
Malformed commands are acknowledged and change nothing, as the instrument ignores them.
"""
from dataclasses import dataclass, field

FLAG_REGISTER = 0x5d    # state byte C
B_PROGRAM = 0x08        # state byte B: a program runs
ACTIONS = ("B60", "B61", "B88")


def _hex(text: str, *spans):
    return [int(text[a:b], 16) for a, b in spans]


@dataclass
class Registers:
    state: dict                                   # the status item's fields: a, b, c, mode, step
    address: int = 1
    program_steps: int = 3                        # status items a started program runs for
    bytes: dict = field(default_factory=dict)     # register -> byte
    words: dict = field(default_factory=dict)     # register -> word
    modules: dict = field(default_factory=dict)   # (type, index) -> word
    actions: list = field(default_factory=list)   # the acknowledged one-shot actions, in order
    notes: list = field(default_factory=list)     # "STATE ..." lines not yet logged
    running: int = 0                              # status items the program still runs for

    def writes(self, command: str) -> bool:
        """Whether the command is a setting or action command of this model."""
        return command[:1] in ("C", "I", "H", "F") or command.startswith("KI01") or (
            command[:2] == "B0" and command != "B01") or command in ACTIONS

    def apply(self, command: str):
        """Applies a setting or action command (see writes)."""
        try:
            self._apply(command)
        except ValueError:
            pass

    def _apply(self, command: str):
        s = self.state
        if command.startswith("KI01") and len(command) == 12:
            ss, ii, vvvv = _hex(command, (4, 6), (6, 8), (8, 12))
            self.modules[(ss, ii)] = vvvv
            self._note("m%02x%02x" % (ss, ii), "%04x" % vvvv)
        elif command[0] == "C" and len(command) == 5:
            rr, vv = _hex(command, (1, 3), (3, 5))
            self.bytes[rr] = vv
            self._note("r%02x" % rr, "%02x" % vv)
        elif command[0] == "I" and len(command) == 7:
            rr, vvvv = _hex(command, (1, 3), (3, 7))
            self.words[rr] = vvvv
            self._note("w%02x" % rr, "%04x" % vvvv)
        elif command[0] == "H" and len(command) == 7:
            rr, mm, vv = _hex(command, (1, 3), (3, 5), (5, 7))
            if rr == FLAG_REGISTER:
                s["c"] = (s["c"] & mm) | vv
                value = s["c"]
            else:
                value = self.bytes[rr] = (self.bytes.get(rr, 0) & mm) | vv
            self._note("r%02x" % rr, "%02x" % value)
        elif command[0] == "F" and len(command) == 9:
            mh, vh, ml, vl = _hex(command, (1, 3), (3, 5), (5, 7), (7, 9))
            s["a"] = (s["a"] & mh) | vh
            s["b"] = (s["b"] & ml) | vl
            self._note("flag", "%02x%02x" % (s["a"], s["b"]))
        elif command in ACTIONS:
            self.actions.append(command)
            self._note("action", command)
        elif command[:2] == "B0" and len(command) == 3:
            program = int(command[2], 16)
            if program == 0:
                self._stop()
            elif 2 <= program <= 6:
                s["mode"], s["step"] = program, 0
                s["b"] |= B_PROGRAM
                self.running = self.program_steps
                self._note("mode", "%d" % program)

    def advance(self):
        """Before a status item: the running program moves on by one step, and ends after its last."""
        if self.running <= 0:
            return
        self.running -= 1
        if self.running == 0:
            self._stop()
        else:
            self.state["step"] += 1

    def _stop(self):
        self.state["mode"], self.state["step"] = 0, 0
        self.state["b"] &= ~B_PROGRAM
        self.running = 0
        self._note("mode", "0")

    def _note(self, key: str, value: str):
        self.notes.append("STATE %02x %s=%s" % (self.address, key, value))

    def take_notes(self):
        notes, self.notes = self.notes, []
        return notes
