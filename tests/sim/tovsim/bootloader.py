"""An instrument as the firmware update program meets it: its firmware answers the version, its details and
the settings commands, and its bootloader takes the image page by page.

firmware_device: "V" gives "V" + code + version; "T" (bus fluorometers) and "TR" (the PEX family) give the
four 20-byte detail fields as hex; "P" or "PP" switches into the bootloader, which answers at 255 with
version "01" for kinds 1 and 2 and at the own address with "02" for kinds 12 and 14 ("uncrypted": at 255 with
"0000"). The bootloader acknowledges the erase or init, the pages, the last page and the info page; "E"
leaves it. It maps page numbers to image offsets by its own reading of the page formats, and only when the
flash it received equals the image file byte for byte does it take the image's version.
Porometer slots ("slots": [{"state": "01", "version": 16, "type": "09"}]) answer "QQ", "QI", "QX00", "QB",
"QPP", "QE" and "QX01"; the blocks must equal the block image ("porometer_image") before a slot takes its
version.
Faults: "silent_page" (the n-th page command of an attempt stays unanswered, for "silent_attempts"
attempts), "refuse_page" (the n-th page is answered "X"), "block_answer" (every block answered with these two
digits instead of "00"), "quiet_after_leave" (the firmware answers nothing to its first n requests after "E").
"""
from dataclasses import dataclass, field

from .instrument import Instrument

# Page formats: page size, first payload byte in the image, how a page number maps to an image page.
FORMATS = {
    1: (128, 16, lambda n, pages: pages - 1 if n == 0x017f else n),
    2: (256, 16, lambda n, pages: pages - 1 if n == 0 else n - 1),
    12: (128, 32, lambda n, pages: n),
    14: (128, 32, lambda n, pages: n),
}
DETAIL_FIELDS = 4
DETAIL_BYTES = 20


def _detail_hex(texts):
    out = ""
    for text in (list(texts) + [""] * DETAIL_FIELDS)[:DETAIL_FIELDS]:
        raw = text.encode("cp1252")[:DETAIL_BYTES]
        out += (raw + b"\x00" * (DETAIL_BYTES - len(raw))).hex()
    return out


@dataclass
class FirmwareDevice(Instrument):
    code: str = "41"
    firmware: int = 0x30
    mcu: int = 1
    image: str = ""                 # path of the image file the flash must equal
    porometer_image: str = ""
    details: list = field(default_factory=lambda: ["model", "nr", "serial", "comment"])
    uncrypted: bool = False
    in_bootloader: bool = False
    silent_page: int = 0
    silent_attempts: int = 0
    refuse_page: int = 0
    block_answer: str = "00"
    quiet_after_leave: int = 0      # requests that the firmware leaves unanswered after "E", as it starts up
    slots: list = field(default_factory=list)

    def __post_init__(self):
        self.own_address = self.address
        self.flash = {}
        self.init_block = b""
        self.page_count = 0         # page commands of the current attempt
        self.info_page = ""
        self.notes = []
        self.blocks = {}
        self._images = {}
        self.quiet = 0
        if self.in_bootloader:
            self._enter()

    def take_notes(self):
        notes, self.notes = self.notes, []
        return notes

    def _image_bytes(self, path):
        # Read once: a page of a long write must not cost a read of the whole image.
        if path not in self._images:
            with open(path, "rb") as f:
                self._images[path] = f.read()
        return self._images[path]

    def _enter(self):
        self.in_bootloader = True
        self.flash, self.page_count = {}, 0
        if self.mcu in (1, 2) or self.uncrypted:
            self.address = 255

    def _leave(self):
        self.in_bootloader = False
        self.address = self.own_address
        self.quiet = self.quiet_after_leave
        if self.uncrypted:
            return
        image = self._image_bytes(self.image)
        size, first, _ = FORMATS[self.mcu]
        pages = (len(image) - first) // size
        flash = b"".join(self.flash.get(i, b"") for i in range(pages))
        init_ok = self.mcu in (1, 2) or self.init_block == image[16:32]
        if init_ok and flash == image[first:first + pages * size]:
            self.firmware = image[5]
            self.notes.append("FLASH ok %d pages" % pages)
        else:
            self.notes.append("FLASH mismatch")

    def answer(self, command: str):
        if self.in_bootloader:
            return self._bootloader(command)
        if self.quiet > 0:
            self.quiet -= 1
            self.notes.append("FAULT quiet after leaving")
            return None
        if command == "V":
            return "V%s%02x" % (self.code, self.firmware & 0xFF)
        if command in ("T", "TR"):
            return command + _detail_hex(self.details)
        if command in ("P", "PP"):
            self._enter()
            return ""
        if command.startswith("!") and len(command) == 3:
            self.address = self.own_address = int(command[1:], 16)
            return ""
        if command in ("B0a", "C6b32", "I310000", "TS", "TC"):
            self.notes.append("SETTING %s %s" % (self.name, command))
            return ""
        if command.startswith("Q"):
            return self._porometer(command)
        return super().answer(command)

    def _bootloader(self, command: str):
        if command == "V":
            if self.uncrypted:
                return "V0000"
            return "V%s%s" % (self.code, "01" if self.mcu in (1, 2) else "02")
        if command == "E":
            self._leave()
            return ""
        if command.startswith("WW"):
            self.info_page = command[2:]
            self.notes.append("INFO " + self.info_page)
            return ""
        if not command.startswith("P") or len(command) < 5:
            return super().answer(command)
        try:
            number, data = int(command[1:5], 16), bytes.fromhex(command[5:])
        except ValueError:
            # A cut frame joined to the next can pass the line's check by chance: refused as a device would.
            self.notes.append("REFUSED page not hex")
            return "X"
        if number == 0x7fff or number == 0xffff:
            self.flash, self.page_count = {}, 0
            if number == 0xffff:
                self.init_block = data
            return "P"
        self.page_count += 1
        if self.silent_page and self.page_count == self.silent_page and self.silent_attempts != 0:
            self.silent_attempts -= 1
            self.notes.append("FAULT silent page")
            return None
        if self.refuse_page and self.page_count == self.refuse_page:
            return "X"
        size, first, to_page = FORMATS[self.mcu]
        image_len = len(self._image_bytes(self.image))
        self.flash[to_page(number, (image_len - first) // size)] = data
        return "P"

    def _porometer(self, command: str):
        if command == "QQ":
            return "QQ000000%02x" % len(self.slots)
        if command in ("QX00", "QX01"):
            return command
        slot = int(command[3:5], 16) if command.startswith("QPP") else int(command[2:4], 16)
        if slot >= len(self.slots):
            return None
        state = self.slots[slot]
        if command.startswith("QI"):
            return "QI%02x%s%02x%s" % (slot, state["state"], state["version"] & 0xFF, state["type"])
        if command.startswith("QB"):
            state["state"] = "02"
            self.blocks = {}
            return "QB"
        if command.startswith("QPP"):
            number, data = int(command[5:9], 16), bytes.fromhex(command[9:])
            if number == 0xffff:
                self.blocks = {}
                return "Q00"
            self.blocks[number] = data
            return "Q" + self.block_answer
        if command.startswith("QE"):
            image = self._image_bytes(self.porometer_image)
            payload = b"".join(self.blocks.get(i, b"") for i in range((len(image) - 32) // 64))
            if payload == image[32:]:
                state["state"], state["version"] = "01", image[5]
                self.notes.append("POROMETER ok %d blocks" % len(self.blocks))
            else:
                self.notes.append("POROMETER mismatch")
            return "QE"
        return None


FIELDS = ("code", "firmware", "mcu", "image", "porometer_image", "details", "uncrypted", "in_bootloader",
          "silent_page", "silent_attempts", "refuse_page", "block_answer", "quiet_after_leave", "slots")


def from_row(row: dict, base: Instrument) -> Instrument:
    extra = {k: row[k] for k in FIELDS if k in row}
    if isinstance(extra.get("firmware"), str):
        extra["firmware"] = int(extra["firmware"], 16)
    return FirmwareDevice(name=base.name, address=base.address, answers=base.answers, faults=base.faults,
                          **extra)
