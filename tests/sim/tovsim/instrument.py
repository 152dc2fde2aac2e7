"""A simulated instrument: its protocol, bus address, table of scripted answers and injected faults.

Models of later command sets subclass `Instrument` and override `answer`; a scripted table answers what the
model does not.
"""
import random
import time
from dataclasses import dataclass, field


@dataclass
class Fault:
    """One injected fault.

    kind: silence, delay, bad_crc, split or drop; or one that reshapes the reply: trailing (data, default "zz",
    after the end), wrong_address (framed for the next address), upper_crc and upper_address (those digits in
    upper case), crlf (LF after the CR), extra_byte (one byte 0x55 too many), xor and bad_xor (a right or a
    wrong XOR checksum byte appended), short (only the first half of the reply), idle_bytes (data, default "noise" CR LF, sent ms after the reply, while
    the program's port is idle); outage (the whole line hears and says nothing for ms from this request on,
    this one included, and then works again); lost: the instrument takes the request and answers it, as if
    only the line behind it were down, and the answer never goes out; dropped_char and doubled_char (a bus
    reply loses, or repeats, its "chars" characters from "at", counted from the first address digit, and still
    has a right checksum); cut_chars (a bus reply loses its last "chars" characters before the checksum, and
    still has a right one); other_reply (the instrument's reply to the command in "data" goes out instead,
    framed and checked as its own: a reply whose letters are not the request's); noise (a noisy line: each
    byte of the request and of the reply is replaced by another with the probability "rate", seeded by "at";
    a request so damaged does not reach the instrument); late (a busy instrument: the reply goes out only when
    the next request comes, whatever it is, in that one's time, and that request is answered late in turn
    while the fault still applies to it, else never).
    match: the command text it applies to ("*" for every command, else a prefix); count: how many requests it
    still applies to (-1 for all); ms: the delay, the gap between the two halves of a split reply, the wait
    before idle bytes, the length of an outage, or how long a lost line stays down; data: bytes in hex for
    trailing and idle_bytes; after: a command prefix that arms the fault, which then applies from the next
    request on (for ms, when given); after_nth: the time that command comes which arms it (the first by
    default), so that a start-up's own copy of it can pass; skip: how many of the requests it would apply to
    once armed still pass untouched (so that a line can fail after the poll that showed a pulse).
    """
    kind: str
    match: str = "*"
    count: int = -1
    ms: int = 0
    data: str = ""
    after: str = ""
    at: int = 0
    chars: int = 1
    after_nth: int = 1
    skip: int = 0
    rate: float = 0.0
    armed: float = field(default=None, init=False)  # when the command of "after" came
    rng: object = field(default=None, init=False, repr=False)  # the noise's own random numbers
    seen: int = field(default=0, init=False)        # the times the command of "after" came so far

    KINDS = ("silence", "delay", "bad_crc", "split", "drop", "trailing", "wrong_address", "upper_crc",
             "upper_address", "crlf", "extra_byte", "xor", "bad_xor", "short", "idle_bytes", "outage", "lost",
             "dropped_char", "doubled_char", "cut_chars", "other_reply", "noise", "late")

    def __post_init__(self):
        if self.kind not in self.KINDS:
            raise ValueError("unknown fault kind %r" % self.kind)
        self.rng = random.Random(self.at)

    def damage(self, data: bytes) -> bytes:
        """The bytes as a noisy line delivers them: each replaced by another with the probability rate."""
        return bytes((b + self.rng.randrange(1, 256)) % 256 if self.rng.random() < self.rate else b for b in data)

    def applies(self, command: str) -> bool:
        if self.after:
            if self.armed is None:
                if command.startswith(self.after):
                    self.seen += 1
                    if self.seen >= self.after_nth:
                        self.armed = time.monotonic()
                return False
            if self.kind == "lost" and self.ms and time.monotonic() - self.armed > self.ms / 1000:
                return False
        if self.count == 0 or not (self.match == "*" or command.startswith(self.match)):
            return False
        if self.skip > 0:
            self.skip -= 1
            return False
        return True

    def use(self):
        if self.count > 0:
            self.count -= 1


@dataclass
class Instrument:
    """kind "bus": answers frames for its address; kind "classic": answers every CR-terminated line; kind
    "binary": answers CR-terminated lines with raw bytes, its answers given in hex and sent as they are."""
    name: str
    kind: str = "bus"
    address: int = 1
    answers: dict = field(default_factory=dict)   # command text -> reply text, or a list replied in turn
    faults: list = field(default_factory=list)
    received: list = field(default_factory=list)  # every command text received, in order

    def answer(self, command: str):
        """The reply text to a command, or None for no reply. Exact commands first, then the longest prefix
        given as "PREFIX*"."""
        reply = self.answers.get(command)
        if reply is None:
            prefixes = [k for k in self.answers if k.endswith("*") and command.startswith(k[:-1])]
            if prefixes:
                reply = self.answers[max(prefixes, key=len)]
        if isinstance(reply, list):
            if not reply:
                return None
            value = reply.pop(0) if len(reply) > 1 else reply[0]
            return value
        return reply

    def knows(self, command: str) -> bool:
        """Whether the command has an answer of its own here, exact or by prefix."""
        return command in self.answers or any(
            k.endswith("*") and command.startswith(k[:-1]) for k in self.answers)

    def frame(self, body: bytes):
        """The reply on the wire for a model with a framing of its own; None for the kind's usual frame."""
        return None

    def fault_for(self, command: str):
        for fault in self.faults:
            if fault.applies(command):
                fault.use()
                return fault
        return None


def from_table(row: dict) -> Instrument:
    """An instrument from one row of a script table (JSON)."""
    faults = [Fault(**f) for f in row.get("faults", [])]
    plain = Instrument(name=row.get("name", "instrument"), kind=row.get("kind", "bus"),
                       address=int(row.get("address", 1)), answers=dict(row.get("answers", {})),
                       faults=faults)
    if row.get("model") in ("ring_memory", "file_store"):
        from .memorystore import from_row as memory_from_row
        return memory_from_row(row, plain)
    if row.get("model") == "classic_memory":
        from .classicmemory import from_row as classic_memory_from_row
        return classic_memory_from_row(row, plain)
    if row.get("model") == "classic_fluorometer":
        from .classictov import from_row as classic_from_row
        return classic_from_row(row, plain)
    if row.get("model") == "algae":
        from .algae import from_row as algae_from_row
        return algae_from_row(row, plain)
    if row.get("model") == "fluorometer":
        from .fluorometer import from_row as fluorometer_from_row
        return fluorometer_from_row(row, plain)
    if row.get("model") == "vell2":
        from .vell2 import from_row as vell2_from_row
        return vell2_from_row(row, plain)
    if row.get("model") == "vell2_store":
        from .vell2store import from_row as vell2_store_from_row
        return vell2_store_from_row(row, plain)
    if row.get("model") == "algae_references":
        from .algaerefs import from_row as algae_references_from_row
        return algae_references_from_row(row, plain)
    if row.get("model") == "ring_tov":
        from .ringtov import from_row as ring_tov_from_row
        return ring_tov_from_row(row, plain)
    if row.get("model") == "light_meter":
        from .lightmeter import from_row as light_meter_from_row
        return light_meter_from_row(row, plain)
    if row.get("model") in ("ph_module", "weather_station", "dov_module"):
        from .sensormodules import from_row as sensor_module_from_row
        return sensor_module_from_row(row, plain)
    if row.get("model") == "sarnda":
        from .sarnda import from_row as sarnda_from_row
        return sarnda_from_row(row, plain)
    if row.get("model") == "firmware_device":
        from .bootloader import from_row as bootloader_from_row
        return bootloader_from_row(row, plain)
    if row.get("model") == "gsioc_handler":
        from .gsioc import from_row as gsioc_from_row
        return gsioc_from_row(row, plain)
    if "model" in row:
        from .searchmodels import from_row as model_from_row
        return model_from_row(row, plain)
    return plain
