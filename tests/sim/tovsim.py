#!/usr/bin/python3
"""Device simulator program.

  tovsim.py [--tcp PORT] [--pty [--report-baud]] [--sync] [--script TABLE.json] [--lines LINES.json]
            [--seconds N] [--quiet]

Prints "TCP 127.0.0.1:PORT" and/or "PTY /dev/pts/N", then "READY", then one line per request and reply
("RX ...", "TX ...", "FAULT ..."); with --report-baud also "BAUD <rate>" whenever the pty's line speed
changes; with --sync also "SYNC <requests> <bytes>" after each read, once the replies to it are written
(requests handled and bytes written on that connection so far). --lines serves several lines at once, each
with instruments of its own: a JSON list of {"name", "kind": "pty" or "tcp", "instruments"} and, for a noisy
line, "noise": {"rate", "request_max", "seed"} (each byte of the replies and of the requests up to request_max
bytes changed with the probability rate); each prints
"LINE <name> PTY <path>" or "LINE <name> TCP 127.0.0.1:<port>", and its SYNC lines read
"SYNC <name> <requests> <bytes>". Without --script it simulates one bus instrument at address 1 that answers
nothing. --tcp 0 picks a free port. --quiet leaves out the RX and TX lines, for long exchanges whose log
nobody reads.
"""
import argparse
import json
import signal
import sys

from tovsim.instrument import Instrument, from_table
from tovsim.transport import Server


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tcp", type=int, help="loopback TCP port (0: any free one)")
    ap.add_argument("--pty", action="store_true", help="serve on a pseudo-terminal")
    ap.add_argument("--report-baud", action="store_true", help="log the pty's line speed whenever it changes")
    ap.add_argument("--sync", action="store_true", help="log SYNC lines once replies are written")
    ap.add_argument("--script", help="JSON table of instruments and their scripted answers")
    ap.add_argument("--lines", help="JSON list of named lines, each a pty or a TCP port with its instruments")
    ap.add_argument("--seconds", type=float, help="stop after this many seconds")
    ap.add_argument("--quiet", action="store_true", help="leave the RX and TX lines out of the log")
    args = ap.parse_args(argv)
    if args.tcp is None and not args.pty and not args.lines:
        ap.error("give --tcp PORT, --pty, --lines or several of them")

    if args.script:
        with open(args.script, encoding="utf-8") as f:
            instruments = [from_table(row) for row in json.load(f)["instruments"]]
    else:
        instruments = [Instrument(name="bus1")]

    def log(text):
        if args.quiet and text.startswith(("RX ", "TX ")):
            return
        print(text, flush=True)

    server = Server(instruments, log, sync=args.sync)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if args.tcp is not None:
        log("TCP 127.0.0.1:%d" % server.listen_tcp(args.tcp))
    if args.pty:
        log("PTY " + server.open_pty(report_baud=args.report_baud))
    if args.lines:
        with open(args.lines, encoding="utf-8") as f:
            for line in json.load(f):
                served = [from_table(row) for row in line["instruments"]]
                if line["kind"] == "tcp":
                    port = server.listen_tcp(0, instruments=served, name=line["name"], noise=line.get("noise"))
                    log("LINE %s TCP 127.0.0.1:%d" % (line["name"], port))
                else:
                    path = server.open_pty(instruments=served, name=line["name"], noise=line.get("noise"))
                    log("LINE %s PTY %s" % (line["name"], path))
    log("READY")
    try:
        server.run(args.seconds)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
