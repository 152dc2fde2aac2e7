"""One connection's side of the dialogue: collects bytes into requests and turns them into timed writes.

A handler returns a list of actions: ("send", delay_ms, bytes) or ("drop", delay_ms, None).
"""
from . import frame as fr

ENCODING = "cp1252"


class LineHandler:
    def __init__(self, instruments, log):
        self.instruments = instruments
        self.log = log
        self.pending = b""

    def feed(self, data: bytes):
        actions = []
        self.pending += data
        while fr.CR in self.pending:
            request, self.pending = self.pending.split(fr.CR, 1)
            actions += self.request(request + fr.CR)
        return actions

    def request(self, raw: bytes):
        self.log("RX " + raw[:-1].decode(ENCODING, "replace"))
        target, text = None, raw[:-1]
        try:
            address, body = fr.parse_bus_frame(raw)
            target = next((i for i in self.instruments if i.kind == "bus" and i.address == address), None)
            if target:
                text = body
        except fr.FrameError:
            pass
        if target is None:
            # Not a frame for a bus instrument here: a classic instrument takes the plain line, else the line
            # stays unanswered, as on a real bus.
            target = next((i for i in self.instruments if i.kind == "classic"), None)
            if target is None:
                return []
        command = text.decode(ENCODING, "replace")
        target.received.append(command)
        fault = target.fault_for(command)
        if fault and fault.kind == "silence":
            self.log("FAULT silence")
            return []
        if fault and fault.kind == "drop":
            self.log("FAULT drop")
            return [("drop", fault.ms, None)]
        reply = target.answer(command)
        if reply is None:
            return []
        body = reply.encode(ENCODING, "replace")
        out = fr.bus_frame(target.address, body) if target.kind == "bus" else fr.classic_line(body)
        if fault and fault.kind == "bad_crc" and target.kind == "bus":
            self.log("FAULT bad_crc")
            out = fr.corrupt_checksum(out)
        if fault and fault.kind == "split":
            self.log("FAULT split")
            half = len(out) // 2
            return [("send", 0, out[:half]), ("send", fault.ms, out[half:])]
        delay = fault.ms if fault and fault.kind == "delay" else 0
        if delay:
            self.log("FAULT delay %d" % delay)
        self.log("TX " + out[:-1].decode(ENCODING, "replace"))
        return [("send", delay, out)]
