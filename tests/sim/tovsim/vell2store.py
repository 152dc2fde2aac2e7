"""A second-generation fluorometer with a file store, laid out like the stored-file models (models/download):
the fluorometer of vell2.py answers the bus fluorometer's polls, the file store of memorystore.py answers "MI",
"ML" + page, "MR" + 8 digits and "MN". After "MN" the next "O" sets bit 7 of its byte at 21-22 (the file list
changed). "KZ" (network settings) is answered "KZ" and noted as "STATE <address> network=<hex>"; the
logger-program tokens "KL..." are acknowledged and noted as "STATE <address> upload=<token>".
With "depth" (the depth sensor of the KARSEL-TOV-II, tenths of a metre) the depth stands at 59-62 of "O"
and 39-42 of "R", the offset at 147-150 of "S"; "Id2" + 4 digits sets the offset, acknowledged and noted as
"STATE <address> depth_offset=<digits>".
A row takes the fields of both ("memory_size", "files", "per_reply", ..., "firmware", ...) and "depth",
"depth_offset".
"""
from dataclasses import dataclass, fields

from .instrument import Instrument
from .memorystore import FileStore
from .memorystore import from_row as store_from_row
from .vell2 import Vell2
from .vell2 import from_row as vell2_from_row

CHANGE_BYTE = 19  # reply index of the byte at 21-22 (the address digits come before the reply)


@dataclass
class Vell2Store(Vell2):
    store: FileStore = None
    depth: int = None
    depth_offset: int = 0

    def _with(self, reply: str, at: int, value: int) -> str:
        """The reply with 4 hex digits of value at position at (counted from the address digits)."""
        index = at - 2
        reply = reply.ljust(index + 4, "0")
        return reply[:index] + "%04x" % (value & 0xffff) + reply[index + 4:]

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command in ("MI", "MN") or command.startswith(("ML", "MR")):
            return self.store.answer(command)
        if command == "O":
            reply = super().answer(command)
            if self.store.changed:
                reply = reply[:CHANGE_BYTE] + "80" + reply[CHANGE_BYTE + 2:]
                self.store.changed = False
            return reply if self.depth is None else self._with(reply, 59, self.depth)
        if self.depth is not None and command in ("R", "S"):
            reply = super().answer(command)
            return self._with(reply, 39, self.depth) if command == "R" else self._with(reply, 147, self.depth_offset)
        if self.depth is not None and command.startswith("Id2") and len(command) == 7:
            self.depth_offset = int(command[3:], 16)
            self._note("depth_offset", command[3:])
            return ""
        if command.startswith("KZ"):
            self._note("network", command[2:])
            return "KZ"
        if command.startswith("KL"):
            self._note("upload", command)
            return ""
        return super().answer(command)


def from_row(row: dict, base) -> Vell2Store:
    fluorometer = vell2_from_row(row, base)
    store = store_from_row(dict(row, model="file_store"), base)
    # Every field the fluorometer's row set, so that the two rows never drift apart.
    own = {f.name for f in fields(Instrument)}
    copied = {f.name: getattr(fluorometer, f.name) for f in fields(Vell2) if f.init and f.name not in own}
    depth = {k: row[k] for k in ("depth", "depth_offset") if k in row}
    return Vell2Store(name=base.name, kind="bus", address=base.address, answers=base.answers, faults=base.faults,
                      store=store, **copied, **depth)
