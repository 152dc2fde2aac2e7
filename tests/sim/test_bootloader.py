"""The simulator's firmware device on its own: the firmware's answers, the switch into the bootloader of each
kind, the page numbering of each page format as the flash check reads it, the write faults and the porometer
slots."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402

# kind: page size, first payload byte
FORMATS = {1: (128, 16), 2: (256, 16), 12: (128, 32), 14: (128, 32)}


def write_image(folder, name, kind, pages, version=0x46, payload_seed=1):
    size, first = FORMATS[kind]
    header = bytes([ord("F"), ord("W"), kind, 1, 0x41, version]) + bytes(range(6, first))
    payload = bytes((payload_seed * 7 + i * 13) & 0xFF for i in range(pages * size))
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(header + payload)
    return path, header + payload


def page(number, data):
    return "P%04x%s" % (number, data.hex())


def program_order(kind, image):
    """The commands of one write as the update program sends them, the last being "E"."""
    size, first = FORMATS[kind]
    pages = [image[first + i * size:first + (i + 1) * size] for i in range((len(image) - first) // size)]
    if kind == 1:
        return ["P7fff46"] + [page(i, p) for i, p in enumerate(pages[:-1])] + [page(0x017f, pages[-1]), "E"]
    if kind == 2:
        return ["P7fff46"] + [page(i + 1, p) for i, p in enumerate(pages[:-1])] + [page(0, pages[-1]), "E"]
    return [page(0xffff, image[16:32])] + [page(i, p) for i, p in enumerate(pages)] + ["WW00", "E"]


class BootloaderTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def device(self, kind=1, address=5, pages=3, **extra):
        path, image = write_image(self.folder, "k%d_%d.bin" % (kind, pages), kind, pages)
        row = {"model": "firmware_device", "address": address, "code": "41", "firmware": "30", "mcu": kind,
               "image": path}
        row.update(extra)
        return from_table(row), image

    def test_firmware_answers(self):
        dev, _ = self.device(details=["Gerät", "x" * 25, "", "c"])
        self.assertEqual(dev.answer("V"), "V4130")
        details = dev.answer("T")
        self.assertEqual(len(details), 1 + 4 * 40)
        self.assertEqual(details[1:11], "476572e474", "cp1252, not UTF-8")
        self.assertEqual(details[41:81], "78" * 20, "a long field is cut at 20 bytes")
        self.assertEqual(details[81:121], "00" * 20, "an empty field is zeros")
        self.assertEqual(dev.answer("TR")[:2], "TR")
        dev.take_notes()
        self.assertEqual([dev.answer(c) for c in ("B0a", "C6b32", "I310000", "TS", "TC")], [""] * 5)
        self.assertEqual(dev.take_notes(),
                         ["SETTING instrument " + c for c in ("B0a", "C6b32", "I310000", "TS", "TC")])
        self.assertEqual(dev.answer("!09"), "")
        self.assertEqual((dev.address, dev.answer("V")), (9, "V4130"))

    def test_switch_of_each_kind(self):
        rows = [("kind 1", 1, {}, 255, "V4101"), ("kind 2", 2, {}, 255, "V4101"), ("kind 12", 12, {}, 5, "V4102"),
                ("kind 14", 14, {}, 5, "V4102"), ("uncrypted kind 12", 12, {"uncrypted": True}, 255, "V0000")]
        for name, kind, extra, address, version in rows:
            with self.subTest(name):
                dev, _ = self.device(kind, **extra)
                self.assertEqual(dev.answer("PP"), "")
                self.assertEqual((dev.address, dev.answer("V")), (address, version))
                dev.answer("E")
                self.assertEqual(dev.address, 5, "leaving returns to the own address")
                self.assertEqual(dev.answer("V"), "V4130", "nothing written, nothing changed")

    def test_flash_check_of_each_format(self):
        for kind in FORMATS:
            for pages in (1, 3):
                with self.subTest(kind=kind, pages=pages):
                    dev, image = self.device(kind, pages=pages, in_bootloader=True)
                    commands = program_order(kind, image)
                    pages_sent = [c for c in commands if c.startswith("P")]
                    self.assertEqual([dev.answer(c) for c in pages_sent], ["P"] * len(pages_sent))
                    for command in commands[len(pages_sent):]:
                        dev.answer(command)
                    self.assertEqual(dev.take_notes()[-1], "FLASH ok %d pages" % pages)
                    self.assertEqual(dev.answer("V"), "V4146", "the image's version once the flash is right")

    def test_flash_check_finds_a_wrong_write(self):
        def wrong_byte(commands):
            at = len(commands[1]) - 2
            commands[1] = commands[1][:at] + ("00" if commands[1][at:] != "00" else "01")

        def kind1_numbering(commands):
            commands[1:-2] = [page(n - 1, bytes.fromhex(c[5:])) for n, c in
                              ((int(c[1:5], 16), c) for c in commands[1:-2])]

        def last_page_missing(commands):
            del commands[-2]

        def wrong_init(commands):
            commands[0] = page(0xffff, bytes(16))

        rows = [("a byte changed", 1, wrong_byte), ("kind 2 numbered as kind 1", 2, kind1_numbering),
                ("last page missing", 1, last_page_missing), ("init block of another image", 12, wrong_init)]
        for name, kind, spoil in rows:
            with self.subTest(name):
                dev, image = self.device(kind, in_bootloader=True)
                commands = program_order(kind, image)
                spoil(commands)
                for command in commands:
                    dev.answer(command)
                self.assertEqual(dev.take_notes()[-1], "FLASH mismatch")
                self.assertEqual(dev.answer("V"), "V4130")

    def test_write_faults(self):
        dev, image = self.device(12, in_bootloader=True, silent_page=2, silent_attempts=2)
        commands = program_order(12, image)
        for attempt in range(3):
            self.assertEqual(dev.answer(commands[0]), "P", "the init starts an attempt")
            replies = [dev.answer(c) for c in commands[1:4]]
            self.assertEqual(replies, ["P", None, "P"] if attempt < 2 else ["P"] * 3, "attempt %d" % attempt)
        refusing, image = self.device(1, in_bootloader=True, refuse_page=3)
        self.assertEqual([refusing.answer(c) for c in program_order(1, image)[:4]], ["P", "P", "P", "X"])
        slow, image = self.device(1, in_bootloader=True, quiet_after_leave=2)
        self.assertEqual(slow.answer("V"), "V4101", "the bootloader itself is not quiet")
        for command in program_order(1, image):
            slow.answer(command)
        self.assertEqual([slow.answer("V") for _ in range(3)], [None, None, "V4146"])

    def test_half_frame_is_refused(self):
        dev, image = self.device(1, in_bootloader=True)
        commands = program_order(1, image)
        self.assertEqual(dev.answer(commands[0]), "P")
        cut = commands[1][:70] + "\x1b" + commands[2][5:]   # a cut page joined to the next
        for damaged in (cut, "Pzz01" + commands[1][5:], commands[1][:-1]):
            with self.subTest(damaged[:12]):
                self.assertEqual(dev.answer(damaged), "X")
        self.assertEqual([dev.answer(c) for c in commands[1:-1]], ["P"] * (len(commands) - 2), "and it goes on")
        dev.answer("E")
        self.assertEqual(dev.take_notes()[-1], "FLASH ok 3 pages")

    def test_porometer_slots(self):
        path, image = write_image(self.folder, "poro.bin", 12, 1)
        blocks = [image[32 + 64 * i:32 + 64 * (i + 1)] for i in range((len(image) - 32) // 64)]
        changed = blocks[:1] + [bytes(64)]
        rows = [("blocks of the image", "00", blocks, "POROMETER ok 2 blocks", "0146"),
                ("a block changed", "00", changed, "POROMETER mismatch", "0210"),
                ("blocks refused", "01", blocks, None, "0210")]
        for name, block_answer, sent, note, state in rows:
            with self.subTest(name):
                dev, _ = self.device(porometer_image=path, block_answer=block_answer,
                                     slots=[{"state": "01", "version": 16, "type": "09"}])
                self.assertEqual(dev.answer("QQ"), "QQ00000001")
                self.assertEqual(dev.answer("QI00"), "QI00011009")
                self.assertIsNone(dev.answer("QI01"), "no such slot")
                self.assertEqual((dev.answer("QX00"), dev.answer("QB00")), ("QX00", "QB"))
                self.assertEqual(dev.answer("QI00")[4:6], "02", "the module sits in its bootloader")
                self.assertEqual(dev.answer("QPP00ffff"), "Q00")
                replies = [dev.answer("QPP00%04x%s" % (i, b.hex())) for i, b in enumerate(sent)]
                self.assertEqual(replies, ["Q" + block_answer] * len(sent))
                if block_answer != "00":
                    continue  # the program stops at the first refused block
                self.assertEqual(dev.answer("QE00"), "QE")
                self.assertEqual(dev.take_notes(), [note])
                self.assertEqual(dev.answer("QI00"), "QI00" + state + "09")

if __name__ == "__main__":
    unittest.main()
