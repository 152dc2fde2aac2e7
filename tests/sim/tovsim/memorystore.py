"""Instruments with a memory that the program downloads, laid out like the two download helpers they answer.

ring_memory: a ring of "ring_size" blocks of "block_chars" characters, handed out "per_reply" at a time.
  "ML"           the layout: first position, next position and blocks in use, 4 hex digits each ("first"
                 given as None answers "ffff")
  "MR" + 4 hex   "MR", the block number in 4 digits and the texts of that block and the ones after it,
                 around the ring end; block b reads "%04x" % b followed by "block_fill"
file_store: numbered files of typed datasets in a circular dataset memory of "memory_size" datasets.
  "MI"           memory size (8 hex digits), a second value (4), "00"
  "ML" + page    count (2), two header fields (4 each: "header1", the number of files), then per file: number (4), first and last dataset
                 address (8 each), start and end time (8 each, device seconds); page 0 holds every file,
                 other pages none, unless "page_size" cuts the list into pages of that many files, oldest
                 first; "count_extra" announces more files than the text holds
  "MR" + 8 hex   "00", the number of datasets (2 hex), then "per_reply" datasets from that address, around the
                 memory end; each dataset is its length (4 hex, header included), its type (1 character as 2
                 hex digits) and its payload; addresses outside every file hold a filler "F" dataset "gap0"
  "MN"           a new file: an empty entry after the last one (number one higher, from the next free
                 address), answered "MN"; the next "O" then sets bit 7 of its byte at 21-22 (file list changed)
  "O"            a status reply of 60 characters with the address, zeros but for that byte, unless the table answers it
  A file row: {"number", "first", "start", "end", "datasets": [[type letter, payload], ...]}; the type "raw"
  puts its payload in as a whole dataset, so that lengths below 6 and lengths past the reply can be scripted.
Both: "cut_chars" takes that many characters off the end of the next "cut_count" "MR" replies (-1: all).
Silence and the other line faults come from the table as for every instrument.
"""
from dataclasses import dataclass, field

from .instrument import Instrument

GAP_DATASET = "000a" + "46" + "gap0"


def dataset(kind: str, payload: str) -> str:
    if kind == "raw":
        return payload
    return "%04x" % (6 + len(payload)) + "%02x" % ord(kind) + payload


@dataclass
class CutReplies:
    cut_chars: int = 0
    cut_count: int = -1

    def cut(self, reply: str) -> str:
        if self.cut_chars <= 0 or self.cut_count == 0:
            return reply
        if self.cut_count > 0:
            self.cut_count -= 1
        return reply[:max(0, len(reply) - self.cut_chars)]


@dataclass
class RingMemory(Instrument):
    ring_size: int = 16384
    per_reply: int = 4
    block_chars: int = 16
    block_fill: str = "a5"
    first: object = 0
    next: int = 0
    used: int = 16384
    cuts: CutReplies = field(default_factory=CutReplies)

    def block(self, number: int) -> str:
        text = "%04x" % number + self.block_fill * self.block_chars
        return text[:self.block_chars]

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command == "ML":
            first = "ffff" if self.first is None else "%04x" % self.first
            return "ML" + first + "%04x%04x" % (self.next, self.used)
        if command.startswith("MR") and len(command) == 6:
            start = int(command[2:], 16)
            blocks = "".join(self.block((start + j) % self.ring_size) for j in range(self.per_reply))
            return self.cuts.cut("MR" + command[2:] + blocks)
        return None


@dataclass
class FileStore(Instrument):
    memory_size: int = 1000
    second: int = 0x0100
    per_reply: int = 8
    files: list = field(default_factory=list)
    count_extra: int = 0
    header1: int = 0
    page_size: int = 0  # files a page; 0: every file on page 0
    cuts: CutReplies = field(default_factory=CutReplies)
    memory: dict = field(default_factory=dict)   # address -> dataset text
    listing: list = field(default_factory=list)  # (number, first, last, start, end)
    changed: bool = False                        # a file was added since the last "O"

    def __post_init__(self):
        for f in self.files:
            sets = [dataset(kind, payload) for kind, payload in f["datasets"]]
            first = f["first"]
            for k, text in enumerate(sets):
                self.memory[(first + k) % max(1, self.memory_size)] = text
            last = (first + len(sets) - 1) % max(1, self.memory_size)
            self.listing.append((f["number"], first, last, f.get("start", 0), f.get("end", 0)))

    def answer(self, command: str):
        if self.knows(command):
            return super().answer(command)
        if command == "MI":
            return "MI%08x%04x00" % (self.memory_size, self.second)
        if command.startswith("ML") and len(command) == 4:
            page = int(command[2:], 16)
            if self.page_size > 0:
                files = self.listing[page * self.page_size:(page + 1) * self.page_size]
            else:
                files = self.listing if page == 0 else []
            text = "ML%02x%04x%04x" % (len(files) + self.count_extra, self.header1, len(self.listing))
            for number, first, last, start, end in files:
                text += "%04x%08x%08x%08x%08x" % (number, first, start, last, end)
            return text
        if command == "MN":
            number = max((f[0] for f in self.listing), default=0) + 1
            first = (max((f[2] for f in self.listing), default=-1) + 1) % max(1, self.memory_size)
            self.listing.append((number, first, first, 0, 0))
            self.changed = True
            return "MN"
        if command == "O":
            reply = "O" + "0" * 18 + ("80" if self.changed else "00") + "0" * 37
            self.changed = False
            return reply
        if command.startswith("MR") and len(command) == 10:
            if self.memory_size <= 0:
                return "MR0000"
            start = int(command[2:], 16)
            sets = [self.memory.get((start + k) % self.memory_size, GAP_DATASET) for k in range(self.per_reply)]
            return self.cuts.cut("MR00%02x" % len(sets) + "".join(sets))
        return None


RING_FIELDS = ("ring_size", "per_reply", "block_chars", "block_fill", "first", "next", "used")
STORE_FIELDS = ("memory_size", "second", "per_reply", "files", "count_extra", "header1", "page_size")


def from_row(row: dict, base: Instrument) -> Instrument:
    model, names = (RingMemory, RING_FIELDS) if row["model"] == "ring_memory" else (FileStore, STORE_FIELDS)
    extra = {k: row[k] for k in names if k in row}
    cuts = CutReplies(row.get("cut_chars", 0), row.get("cut_count", -1))
    return model(name=base.name, kind="bus", address=base.address, answers=base.answers, faults=base.faults,
                 cuts=cuts, **extra)
