"""A liquid handler on its GSIOC serial line: an X/Y axis pair and a Z axis behind unit id 0.

The handler is silent until it is connected: 0xFF disconnects every unit, 0x80 plus a unit id connects that
unit, which echoes the byte. A connected unit echoes each byte of a buffered command (LF ... CR) and carries
the command out at its CR. Any other byte is an immediate command: its answer goes out one character at a
time, the next one for each ACK (0x06), and the last character has bit 7 set. A move started by "X x/y" or
"Z z" answers "R" to its axis query for busy_polls queries, then the axis position ("x/y" or "z").

Faults (row "gsioc_faults", a list of {"kind", "match", "count"}), matched against the received byte (a
one-character text, "\\u0080" for the connect byte) or, for answers, the query letter; "*" matches all, count
-1 applies for ever:
  silence     no echo or no answer
  wrong_echo  the byte echoed with its lowest bit flipped
  double      the echo and one byte 0x55 more in the same write
  rr          the query answered "RR"
"""
from dataclasses import dataclass, field

from .instrument import Instrument

RESET = 0xFF
CONNECT = 0x80
LF = 0x0A
CR = 0x0D
ACK = 0x06
LAST = 0x80


@dataclass
class GsiocFault:
    kind: str
    match: str = "*"
    count: int = -1

    KINDS = {"silence": ("echo", "answer"), "wrong_echo": ("echo",), "double": ("echo",), "rr": ("answer",)}

    def __post_init__(self):
        if self.kind not in self.KINDS:
            raise ValueError("unknown GSIOC fault kind %r" % self.kind)


@dataclass
class GsiocHandler(Instrument):
    kind: str = "gsioc"
    unit: int = 0
    busy_polls: int = 2                 # "R" answers to the axis query after each move
    gsioc_faults: list = field(default_factory=list)
    connected: bool = False
    buffered: bytearray = None          # the buffered command being received, None outside one
    pending: bytes = b""                # characters of the current answer not yet sent
    x: int = 0
    y: int = 0
    z: int = 0
    busy: dict = field(default_factory=dict)   # axis query letter -> "R" answers still to give

    def fault(self, where: str, key: str):
        for f in self.gsioc_faults:
            if where in GsiocFault.KINDS[f.kind] and f.count != 0 and f.match in ("*", key):
                if f.count > 0:
                    f.count -= 1
                return f
        return None

    def line_handler(self, log):
        return GsiocLine(self, log)

    def echo(self, byte: int, log) -> bytes:
        f = self.fault("echo", chr(byte))
        if f is None:
            return bytes([byte])
        log("FAULT " + f.kind)
        if f.kind == "silence":
            return b""
        if f.kind == "wrong_echo":
            return bytes([byte ^ 0x01])
        return bytes([byte, 0x55])

    def execute(self, command: str):
        """Carries out a buffered command; what the handler does not know it ignores."""
        if command.startswith("X "):
            x, _, y = command[2:].partition("/")
            self.x, self.y = int(x.replace(" ", "")), int(y.replace(" ", ""))
            self.busy["X"] = self.busy_polls
        elif command.startswith("Z "):
            self.z = int(command[2:].replace(" ", ""))
            self.busy["Z"] = self.busy_polls

    def query(self, letter: str, log) -> bytes:
        """The whole answer to an immediate command, empty for none."""
        f = self.fault("answer", letter)
        if f is not None:
            log("FAULT " + f.kind)
            return b"" if f.kind == "silence" else b"RR"
        if self.busy.get(letter, 0) > 0:
            self.busy[letter] -= 1
            return b"R"
        if letter == "X":
            return ("%d/%d" % (self.x, self.y)).encode("ascii")
        if letter == "Z":
            return ("%d" % self.z).encode("ascii")
        return b""

    def next_character(self) -> bytes:
        if not self.pending:
            return b""
        c, self.pending = self.pending[0], self.pending[1:]
        return bytes([c | LAST if not self.pending else c])

    def receive(self, byte: int, log) -> bytes:
        """What the handler writes back for one received byte."""
        if byte == RESET:
            self.connected, self.buffered, self.pending = False, None, b""
            return b""
        if (byte & 0xC0) == CONNECT and self.buffered is None:
            self.connected = (byte & 0x3F) == self.unit
            return self.echo(byte, log) if self.connected else b""
        if not self.connected:
            return b""
        if self.buffered is not None:
            if byte == CR:
                command = self.buffered.decode("cp1252")
                self.buffered = None
                log("CMD " + command)
                self.received.append(command)
                self.execute(command)
            else:
                self.buffered.append(byte)
            return self.echo(byte, log)
        if byte == LF:
            self.buffered = bytearray()
            return self.echo(byte, log)
        if byte == ACK:
            return self.next_character()
        letter = chr(byte)
        self.pending = self.query(letter, log)
        log("QUERY %s %s" % (letter, self.pending.decode("ascii") or "-"))
        return self.next_character()


class GsiocLine:
    """The connection's side for the server: every byte is answered as it arrives, one write per read."""

    def __init__(self, handler: GsiocHandler, log):
        self.handler = handler
        self.log = log
        self.requests = 0
        self.name = ""

    def feed(self, data: bytes):
        out = b""
        for byte in data:
            self.requests += 1
            self.log("RX %02x" % byte)
            out += self.handler.receive(byte, self.log)
        if not out:
            return []
        self.log("TX " + out.hex())
        return [("send", 0, out)]


FIELDS = ("unit", "busy_polls")


def from_row(row: dict, base: Instrument) -> GsiocHandler:
    extra = {k: int(row[k]) for k in FIELDS if k in row}
    faults = [GsiocFault(**f) for f in row.get("gsioc_faults", [])]
    return GsiocHandler(name=base.name, gsioc_faults=faults, **extra)
