"""The simulator's "--report-baud": the line speed set on the far side of its pty shows up in its log."""
import os
import subprocess
import sys
import termios
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


class BaudReportTest(unittest.TestCase):
    def test_speed_set_on_the_far_side_is_reported(self):
        # --seconds: a line that never comes ends at the simulator's exit instead of hanging the test
        proc = subprocess.Popen([sys.executable, "-u", os.path.join(HERE, "tovsim.py"), "--pty",
                                 "--report-baud", "--seconds", "10"], stdout=subprocess.PIPE, text=True)
        self.addCleanup(proc.wait, 5)
        self.addCleanup(proc.stdout.close)
        self.addCleanup(proc.terminate)
        banner = {}
        for line in proc.stdout:
            if line.strip() == "READY":
                break
            key, value = line.strip().split(" ", 1)
            banner[key] = value
        fd = os.open(banner["PTY"], os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, fd)
        self.assertTrue(proc.stdout.readline().startswith("BAUD "))  # the speed before anyone sets one
        for speed, rate in ((termios.B19200, 19200), (termios.B115200, 115200), (termios.B9600, 9600)):
            with self.subTest(rate=rate):
                attrs = termios.tcgetattr(fd)
                attrs[4] = attrs[5] = speed
                termios.tcsetattr(fd, termios.TCSANOW, attrs)
                self.assertEqual(proc.stdout.readline().strip(), "BAUD %d" % rate)


if __name__ == "__main__":
    unittest.main()
