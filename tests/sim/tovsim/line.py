"""One connection's side of the dialogue: collects bytes into requests and turns them into timed writes.

A handler returns a list of actions: ("send", delay_ms, bytes) or ("drop", delay_ms, None).
"""
import random
import time

from . import frame as fr

ENCODING = "cp1252"


def _bus_only(shape):
    """A reshaper for bus replies; other replies pass unchanged."""
    return lambda target, body, out, fault: shape(target, body, out, fault) if target.kind == "bus" else out


# Faults that reshape a reply: (instrument, reply text or bytes, reply as it would go out, fault) -> bytes.
RESHAPERS = {
    "trailing": lambda t, body, out, f: out + (bytes.fromhex(f.data) if f.data else b"zz"),
    "wrong_address": _bus_only(lambda t, body, out, f: fr.bus_frame(t.address + 1, body)),
    "upper_crc": _bus_only(lambda t, body, out, f: fr.bus_frame_upper_checksum(t.address, body)),
    "upper_address": _bus_only(lambda t, body, out, f: fr.bus_frame_upper_address(t.address, body)),
    "crlf": lambda t, body, out, f: out + b"\n",
    "extra_byte": lambda t, body, out, f: out + b"\x55",
    "xor": lambda t, body, out, f: out + bytes([fr.xor_byte(out)]),
    "bad_xor": lambda t, body, out, f: out + bytes([fr.xor_byte(out) ^ 0xFF]),
    "short": lambda t, body, out, f: out[:len(out) // 2],
    # Characters lost, repeated or cut off on the way, in a reply whose checksum happens to pass.
    "dropped_char": _bus_only(lambda t, body, out, f: fr.bus_frame(
        t.address, body[:f.at - 2] + body[f.at - 2 + f.chars:])),
    "doubled_char": _bus_only(lambda t, body, out, f: fr.bus_frame(
        t.address, body[:f.at - 2 + f.chars] + body[f.at - 2:])),
    "cut_chars": _bus_only(lambda t, body, out, f: fr.bus_frame(t.address, body[:max(len(body) - f.chars, 0)])),
    # The reply to another request in this one's place, as a late reply to an earlier request comes.
    "other_reply": _bus_only(lambda t, body, out, f: fr.bus_frame(t.address, (t.answer(f.data) or "").encode(ENCODING))),
}


class Noise:
    """Byte noise on a line: each byte of every reply, and of every request of at most request_max bytes before
    its CR, is changed with the probability rate. Seeded, so that a run can be repeated."""

    def __init__(self, rate, request_max=16, seed=0):
        self.rate, self.request_max = rate, request_max
        self.rng = random.Random(seed)

    def spoil(self, data: bytes):
        """The bytes as they arrive, and how many of them changed."""
        out, changed = bytearray(data), 0
        for i in range(len(out)):
            if self.rng.random() < self.rate:
                out[i] ^= self.rng.randrange(1, 256)
                changed += 1
        return bytes(out), changed


class LineHandler:
    def __init__(self, instruments, log, line_rate=None, name="", noise=None):
        self.instruments = instruments
        self.log = log
        self.noise = noise           # a Noise, or None for a clean line
        self.pending = b""
        self.line_rate = line_rate   # the line's current speed, None for a line without one
        self.requests = 0            # requests handled so far
        self.name = name             # the line's name in SYNC lines, empty for none
        self.deaf_until = 0.0        # end of an outage: till then requests are lost unanswered
        self.held = None             # a late reply, framed: it goes out when the next request comes

    def feed(self, data: bytes):
        actions = []
        self.pending += data
        while True:
            if self.immediate(self.pending[:1]):
                # A classic poll of one character is answered as it arrives, without a CR.
                first, self.pending = self.pending[:1], self.pending[1:]
                actions += self.noisy(self.request(first + fr.CR))
                continue
            if fr.CR not in self.pending:
                return actions
            request, self.pending = self.pending.split(fr.CR, 1)
            actions += self.noisy(self.request(self.heard(request) + fr.CR))

    def heard(self, request: bytes) -> bytes:
        """A request as the instruments receive it over a noisy line."""
        if not self.noise or len(request) > self.noise.request_max:
            return request
        request, changed = self.noise.spoil(request)
        if changed:
            self.log("FAULT noise request")
        return request

    def noisy(self, actions):
        """The replies as they reach the program over a noisy line."""
        if not self.noise:
            return actions
        out = []
        for action, ms, payload in actions:
            if action == "send":
                payload, changed = self.noise.spoil(payload)
                if changed:
                    self.log("FAULT noise reply")
            out.append((action, ms, payload))
        return out

    def immediate(self, first: bytes) -> bool:
        return bool(first) and any(first.decode(ENCODING) in getattr(i, "immediate", ())
                                   for i in self.instruments if i.kind in ("classic", "binary"))

    def request(self, raw: bytes):
        self.requests += 1
        if time.monotonic() < self.deaf_until:
            self.log("FAULT outage lost " + raw[:-1].decode(ENCODING, "replace"))
            return []
        self.log("RX " + raw[:-1].decode(ENCODING, "replace"))
        target, text = None, raw[:-1]
        try:
            address, body = fr.parse_bus_frame(raw)
            target = next((i for i in self.instruments if i.kind == "bus" and i.address == address), None)
            if target:
                text = body
        except fr.FrameError:
            pass
        command = text.decode(ENCODING, "replace")
        if target is None:
            # Not a frame for a bus instrument here: a classic or binary instrument takes the plain line (the
            # first that knows the command, else the first of them), else the line stays unanswered, as on a
            # real bus.
            plain = [i for i in self.instruments if i.kind in ("classic", "binary")]
            target = next((i for i in plain if i.knows(command)), plain[0] if plain else None)
            if target is None:
                return []
        target.received.append(command)
        if hasattr(target, "line_rate"):
            target.line_rate = self.line_rate() if self.line_rate else 0
        fault = target.fault_for(command)
        if fault and fault.kind == "noise" and fault.damage(raw) != raw:
            target.received.pop()
            self.log("FAULT noise request")
            return []
        if fault and fault.kind == "silence":
            self.log("FAULT silence")
            return []
        if fault and fault.kind == "drop":
            self.log("FAULT drop")
            return [("drop", fault.ms, None)]
        if fault and fault.kind == "outage":
            self.log("FAULT outage %d" % fault.ms)
            self.deaf_until = time.monotonic() + fault.ms / 1000.0
            return []
        reply = target.answer(command)
        for note in target.take_notes() if hasattr(target, "take_notes") else []:
            self.log(note)
        if self.held is not None:
            # A busy instrument: the late reply goes out now, in this request's time; this request is
            # answered late in turn while the fault lasts, else never.
            late, self.held = self.held, None
            if fault and fault.kind == "late" and reply is not None:
                self.held = self.framed(target, reply)
            self.log("FAULT late reply out")
            self.log("TX " + late[:-1].decode(ENCODING, "replace"))
            return [("send", 0, late)]
        if reply is None:
            return []
        if fault and fault.kind == "late":
            self.log("FAULT late")
            self.held = self.framed(target, reply)
            return []
        if fault and fault.kind == "lost":
            self.log("FAULT lost")
            return []
        body = bytes.fromhex(reply) if target.kind == "binary" else reply.encode(ENCODING, "replace")
        out = self.framed(target, reply)
        if fault and fault.kind == "bad_crc" and target.kind == "bus":
            self.log("FAULT bad_crc")
            out = fr.corrupt_checksum(out)
        if fault and fault.kind == "noise":
            damaged = fault.damage(out)
            if damaged != out:
                self.log("FAULT noise reply")
            out = damaged
        if fault and fault.kind in RESHAPERS:
            self.log("FAULT " + fault.kind)
            out = RESHAPERS[fault.kind](target, body, out, fault)
        if fault and fault.kind == "idle_bytes":
            self.log("FAULT idle_bytes")
            self.log("TX " + out[:-1].decode(ENCODING, "replace"))
            noise = bytes.fromhex(fault.data) if fault.data else b"noise\r\n"
            return [("send", 0, out), ("send", fault.ms or 100, noise)]
        if fault and fault.kind == "split":
            self.log("FAULT split")
            half = len(out) // 2
            return [("send", 0, out[:half]), ("send", fault.ms, out[half:])]
        delay = fault.ms if fault and fault.kind == "delay" else 0
        if delay:
            self.log("FAULT delay %d" % delay)
        self.log("TX " + out[:-1].decode(ENCODING, "replace"))
        return [("send", delay, out)]

    @staticmethod
    def framed(target, reply: str) -> bytes:
        """The reply as it goes out on the wire."""
        if target.kind == "binary":
            return bytes.fromhex(reply)
        body = reply.encode(ENCODING, "replace")
        out = target.frame(body)
        if out is None:
            out = fr.bus_frame(target.address, body) if target.kind == "bus" else fr.classic_line(body)
        return out
