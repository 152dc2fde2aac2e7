"""Reports the line speed that the program sets on the simulator's pty: "BAUD <rate>" whenever it changes.

The speed is read on the simulator's own side (tcgetattr of the master; a pty's two sides share one setting).
"""
import termios

RATES = {getattr(termios, "B%d" % rate): rate
         for rate in (1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600)}


def line_rate(fd):
    """The line speed of the pty in baud; 0 when it cannot be read or is not in the table."""
    try:
        return RATES.get(termios.tcgetattr(fd)[5], 0)
    except termios.error:
        return 0


class BaudWatch:
    def __init__(self, fd, log):
        self.fd = fd
        self.log = log
        self.last = None

    def poll(self):
        try:
            speed = termios.tcgetattr(self.fd)[5]
        except termios.error:
            return
        if speed != self.last:
            self.last = speed
            self.log("BAUD %d" % RATES.get(speed, 0))
