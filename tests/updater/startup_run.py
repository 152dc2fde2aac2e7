"""The update program started as a user starts it while the main program runs (a stand-in serves the main
program's IPC socket): it shows its one message box and no window of its own, ends once the box is closed,
and leaves no socket of its own behind.

usage: startup_run.py <tov-firmware-update> <ipc test client>"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from Xlib import display  # noqa: E402

import xwindows  # noqa: E402

PROBLEM = "TOV Firmware-Update problem"
WINDOW = "TOV Firmware-Update - V. 3.40"


def main():
    program, client = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as home:
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime)
        stand_in = subprocess.Popen([client, "--serve", os.path.join(runtime, "Quorvantel.ipc")],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        try:
            if stand_in.stdout.readline().strip() != b"serving":
                print("FAILED: the stand-in does not serve")
                return 1
            proc = subprocess.Popen([program], stdout=subprocess.DEVNULL, env=env)
            d = display.Display()
            box = xwindows.wait_window(d, PROBLEM, 30)
            if box is None:
                failures.append("the message box \"%s\" is shown" % PROBLEM)
            if xwindows.windows(d).get(WINDOW):
                failures.append("no window of the program is shown")
            if box is not None:
                xwindows.close(d, box)
            try:
                proc.wait(20)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                failures.append("the program ends once the box is closed")
            if os.path.exists(os.path.join(runtime, "Quorvantel firmwareupdate.ipc")):
                failures.append("the program leaves no socket of its own")
        finally:
            stand_in.stdin.close()
            stand_in.wait(10)
    for text in failures:
        print("FAILED: " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
