"""The water fluorometer that keeps three algae reference sets (CYANO, GREEN, BROWN, group index 0-2), over the
second-generation fluorometer with a file store of vell2store.py.

A set: "f" the fluorescence values F450, F520, F630, F660 (signed words), "gain" (byte), "chlorophyll" (signed
32 bits, hundredths), "comment" (at most 20 bytes of cp1252 text).
  "XC"        the algae-analysis reply of lightalgae.py with the three sets' values at their places (request
              id 6 reads it as the reference sets)
  "XCNR"      the three comments as 40 hex digits each, zero bytes after the text (positions 6, 46 and 86 of
              the reply, counted from the address digits)
  "XCS" gg + F450 F520 F630 F660 (4 digits each) + gain (2)      stores a set's values and gain
  "XCC0" g + 8 digits                                            stores a set's chlorophyll
  "KF002301" + AND mask + OR mask (4 digits each)                changes the flag register (bit g: set g active,
                                                                 bit 5: the saturation pulse counts)
  "XCNW" gg + hex bytes                                          stores a comment (its first 20 bytes, up to the
                                                                 first zero byte)
  "B66"       restores the factory sets and flags
The writes are acknowledged (an empty reply) and noted as "STATE <address> ref<g>=...", "chlorophyll<g>=",
"flags=" and "comment<g>=" (the stored bytes in hex); "B66" as "action=B66".
A row takes the fields of vell2_store and "references" (three sets; missing fields from the factory sets) and
"flags".
"""
import copy
from dataclasses import dataclass, field, fields

from .lightalgae import algae_text
from .vell2store import Vell2Store
from .vell2store import from_row as store_from_row

GROUPS = 3
COMMENT_BYTES = 20
FLAG_REGISTER = "002301"
FACTORY_SETS = [
    {"f": [3200, 1800, 9100, 12000], "gain": 8, "chlorophyll": 150000, "comment": "cyano factory"},
    {"f": [14000, 2500, 1200, 9800], "gain": 6, "chlorophyll": 98000, "comment": "green factory"},
    {"f": [9000, 11000, 1500, 7600], "gain": 4, "chlorophyll": 120000, "comment": "brown factory"},
]
FACTORY_FLAGS = 0x0007


def _sets(given) -> list:
    sets = copy.deepcopy(FACTORY_SETS)
    for k, row in enumerate(given or []):
        sets[k].update(copy.deepcopy(row))
    for s in sets:
        if isinstance(s["comment"], str):
            s["comment"] = s["comment"].encode("cp1252")
    return sets


@dataclass
class AlgaeReferences(Vell2Store):
    references: list = field(default_factory=list)
    flags: int = FACTORY_FLAGS

    def __post_init__(self):
        super().__post_init__()
        self.references = _sets(self.references)

    def reference_reply(self) -> str:
        sets = self.references
        return "XC" + algae_text({"cyano_ref": sets[0]["f"], "green_ref": sets[1]["f"], "brown_ref": sets[2]["f"],
                                  "gains": [s["gain"] for s in sets],
                                  "ref_chlorophyll": [s["chlorophyll"] for s in sets]})

    def comments_reply(self) -> str:
        return "XCNR" + "".join(s["comment"].hex().ljust(2 * COMMENT_BYTES, "0") for s in self.references)

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command == "XC":
            return self.reference_reply()
        if command == "XCNR":
            return self.comments_reply()
        try:
            return self._write(command)
        except ValueError:
            return None

    def _write(self, command: str):
        if command.startswith("XCS") and len(command) == 23:
            g = self._group(command[3:5])
            s = self.references[g]
            s["f"] = [_signed(int(command[5 + 4 * k:9 + 4 * k], 16)) for k in range(4)]
            s["gain"] = int(command[21:23], 16)
            self._note("ref%d" % g, command[5:])
            return ""
        if command.startswith("XCC0") and len(command) == 13:
            g = self._group(command[4])
            value = int(command[5:], 16)
            self.references[g]["chlorophyll"] = value - (1 << 32) if value & 0x80000000 else value
            self._note("chlorophyll%d" % g, command[5:])
            return ""
        if command.startswith("KF" + FLAG_REGISTER) and len(command) == 16:
            self.flags = (self.flags & int(command[8:12], 16)) | int(command[12:16], 16)
            self._note("flags", "%04x" % self.flags)
            return ""
        if command.startswith("XCNW") and len(command) >= 6:
            g = self._group(command[4:6])
            text = bytes.fromhex(command[6:6 + 2 * COMMENT_BYTES])
            self.references[g]["comment"] = text.split(b"\0", 1)[0]
            self._note("comment%d" % g, self.references[g]["comment"].hex())
            return ""
        if command == "B66":
            self.references = _sets([])
            self.flags = FACTORY_FLAGS
        return super().answer(command)

    @staticmethod
    def _group(digits: str) -> int:
        g = int(digits, 16)
        if g >= GROUPS:
            raise ValueError("no such group")
        return g


def _signed(word: int) -> int:
    return word - 0x10000 if word & 0x8000 else word


def from_row(row: dict, base) -> AlgaeReferences:
    store = store_from_row(dict(row, model="vell2_store"), base)
    copied = {f.name: getattr(store, f.name) for f in fields(Vell2Store) if f.init}
    return AlgaeReferences(**copied, references=row.get("references", []), flags=int(row.get("flags", FACTORY_FLAGS)))
