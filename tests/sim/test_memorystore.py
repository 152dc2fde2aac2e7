"""The simulator's ring memory and file store: layout, blocks around the ring end, memory info, file pages,
datasets around the memory end, scripted broken datasets, cut replies; the fluorometer with a file store."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tovsim.instrument import from_table  # noqa: E402


class Ring(unittest.TestCase):
    def test_layout_and_blocks(self):
        ring = from_table({"model": "ring_memory", "address": 3, "first": 5, "next": 16383})
        rows = [("ML", "ML00053fff4000"),
                ("MR0010", "MR0010" + "0010a5a5a5a5a5a5" + "0011a5a5a5a5a5a5" + "0012a5a5a5a5a5a5"
                 + "0013a5a5a5a5a5a5"),
                ("MR3ffe", "MR3ffe" + "3ffea5a5a5a5a5a5" + "3fffa5a5a5a5a5a5" + "0000a5a5a5a5a5a5"
                 + "0001a5a5a5a5a5a5")]
        for command, reply in rows:
            with self.subTest(command=command):
                self.assertEqual(ring.answer(command), reply)
        self.assertEqual(from_table({"model": "ring_memory", "first": None}).answer("ML")[2:6], "ffff")

    def test_cut_reply(self):
        ring = from_table({"model": "ring_memory", "cut_chars": 10, "cut_count": 1})
        self.assertEqual(len(ring.answer("MR0000")), 6 + 64 - 10)
        self.assertEqual(len(ring.answer("MR0000")), 6 + 64, "only the first reply is cut")


class Store(unittest.TestCase):
    ROW = {"model": "file_store", "memory_size": 10, "per_reply": 4,
           "files": [{"number": 7, "first": 8, "start": 0x10, "end": 0x20,
                      "datasets": [["N", "abcd"], ["F", "01"], ["T", "99"]]},
                     {"number": 8, "first": 2, "datasets": [["raw", "0000"]]}]}

    def test_info_list_and_data(self):
        store = from_table(dict(self.ROW))
        self.assertEqual(store.answer("MI"), "MI0000000a010000")
        listing = store.answer("ML00")
        self.assertEqual(listing[:12], "ML0200000002")
        self.assertEqual(listing[12:48], "0007" "00000008" "00000010" "00000000" "00000020")
        self.assertEqual(store.answer("ML01"), "ML0000000002", "a page beyond the end: no entry, two files")
        data = store.answer("MR00000008")
        self.assertEqual(data, "MR0004" + "000a4eabcd" + "000846" "01" + "000854" "99" + "000a46gap0")
        self.assertEqual(store.answer("MR00000002")[6:10], "0000", "a scripted dataset of length 0")
        self.assertEqual(store.answer("MR00000003"), "MR0004" + "000a46gap0" * 4)

    def test_pages_of_a_given_size(self):
        files = [{"number": n, "first": n, "datasets": [["F", "01"]]} for n in range(1, 24)]
        store = from_table({"model": "file_store", "memory_size": 40, "files": files, "page_size": 10})
        for page, numbers in ((0, range(1, 11)), (1, range(11, 21)), (2, range(21, 24)), (3, [])):
            with self.subTest(page=page):
                listing = store.answer("ML%02x" % page)
                self.assertEqual(listing[2:4], "%02x" % len(numbers))
                self.assertEqual(listing[8:12], "0017", "every page counts all 23 files")
                self.assertEqual([listing[k:k + 4] for k in range(12, len(listing), 36)],
                                 ["%04x" % n for n in numbers])

    def test_new_file_and_the_change_bit(self):
        store = from_table(dict(self.ROW))
        self.assertEqual(store.answer("O")[19:21], "00", "byte 21-22 of the reply, counted from the address")
        self.assertEqual(store.answer("MN"), "MN")
        self.assertEqual(store.answer("O")[19:21], "80", "the next status reply says the list changed")
        self.assertEqual(store.answer("O")[19:21], "00", "once")
        listing = store.answer("ML00")
        self.assertEqual(listing[2:4], "03")
        self.assertEqual(listing[8:12], "0003")
        self.assertEqual(listing[12 + 72:12 + 72 + 28], "0009" "00000003" "00000000" "00000003")

    def test_faults_of_the_table(self):
        store = from_table(dict(self.ROW, memory_size=0, count_extra=3))
        self.assertEqual(store.answer("MI")[2:10], "00000000")
        self.assertEqual(store.answer("MR00000000"), "MR0000", "no datasets in a memory of size 0")
        self.assertEqual(store.answer("ML00")[2:4], "05")


class FluorometerWithStore(unittest.TestCase):
    def test_store_status_bit_and_network(self):
        row = {"model": "vell2_store", "address": 2, "memory_size": 20,
               "files": [{"number": 1, "first": 0, "datasets": [["N", "00"], ["F", "01"]]}]}
        device = from_table(row)
        self.assertEqual(device.answer("MI"), "MI00000014010000")
        self.assertEqual(device.answer("ML00")[:12], "ML0100000001")
        self.assertEqual(device.answer("S")[:1], "S", "the fluorometer's own polls still answer")
        status = device.answer("O")
        self.assertEqual((status[:1], status[19:21]), ("O", "00"))
        self.assertEqual(device.answer("MN"), "MN")
        self.assertEqual(device.answer("O")[19:21], "80", "bit 7 after a new file")
        self.assertEqual(device.answer("O")[19:21], "00", "once")
        self.assertEqual(device.answer("KZ008000ab"), "KZ")
        self.assertEqual(device.answer("KL01"), "")
        self.assertEqual(device.take_notes(), ["STATE 02 network=008000ab", "STATE 02 upload=KL01"])


    def test_depth_sensor(self):
        device = from_table({"model": "vell2_store", "address": 3, "depth": -10, "depth_offset": 1200})
        self.assertEqual(device.answer("O")[57:61], "fff6", "the depth at 59-62 of the reply")
        self.assertEqual(device.answer("R")[37:41], "fff6")
        self.assertEqual(device.answer("S")[145:149], "04b0")
        self.assertEqual(device.answer("Id20bb8"), "")
        self.assertEqual(device.answer("S")[145:149], "0bb8", "the next settings reply shows the new offset")
        self.assertEqual(device.take_notes(), ["STATE 03 depth_offset=0bb8"])


if __name__ == "__main__":
    unittest.main()
