"""The build's check of the firmware images it carries (updater/checkimage.cmake): the test set passes, and
each fault stops the check with the file's name.

usage: check_images.py <cmake> <updater/checkimage.cmake> <tests/updater/engine/make_images.py>"""
import os
import subprocess
import sys
import tempfile

# name of the image in the test set, its model's number, what is done to it, what the message names
FAULTS = [
    ("type02", 2, lambda b: b[:2] + bytes([14]) + b[3:], "kind 14"),
    ("type02", 2, lambda b: b[:4] + bytes([0x40]) + b[5:], "device ID 40"),
    ("type05", 5, lambda b: b[:-1], "not whole pages"),
    ("type15", 15, lambda b: b[:20], "shorter than its 32-byte header"),
    ("type17", 17, lambda b: b"FW", "shorter than its 32-byte header"),
    ("type13", 13, lambda b: b"WF" + b[2:], "does not begin with"),
    ("porometer", 100, lambda b: b[:2] + bytes([0x10]) + b[3:], "kind 16"),
    ("porometer", 100, lambda b: b[:2] + bytes([0x11]) + b[3:], "kind 17"),
    ("porometer", 100, lambda b: b[:3] + bytes([0]) + b[4:], "no format byte"),
    ("porometer", 100, lambda b: b[:32], "not whole pages"),
]
KEYS = {"type%02d" % k: k for k in (2, 3, 4, 5, 9, 13, 14, 15, 16, 17, 18, 19, 20)}
KEYS["porometer"] = 100


def check(cmake, script, path, key):
    # The message is wrapped at blanks: it is read with its blanks joined again.
    return subprocess.run([cmake, "-DIMAGE=" + path, "-DKEY=%d" % key, "-P", script], capture_output=True,
                          text=True)


def main():
    cmake, script, make_images = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, make_images, folder], check=True)
        for name, key in KEYS.items():
            result = check(cmake, script, os.path.join(folder, name + ".bin"), key)
            if result.returncode != 0:
                failures.append("%s passes: %s" % (name, result.stderr.strip()))
        for n, (name, key, spoil, reason) in enumerate(FAULTS):
            with open(os.path.join(folder, name + ".bin"), "rb") as f:
                data = spoil(f.read())
            path = os.path.join(folder, "bad%d_%s.bin" % (n, name))
            with open(path, "wb") as f:
                f.write(data)
            result = check(cmake, script, path, key)
            if result.returncode == 0:
                failures.append("%s (%s) stops the build" % (path, reason))
            elif path not in " ".join(result.stderr.split()) or reason not in " ".join(result.stderr.split()):
                failures.append("%s: the message names the file and says %r: %s" % (path, reason, result.stderr))
    for text in failures:
        print("FAILED: " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
