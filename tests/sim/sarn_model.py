#!/usr/bin/python3
"""The logger model (tovsim/sarnlogger.py) for the compiler's tests.

  sarn_model.py encode    lines "MNEMONIC,operand,...#line" on stdin -> one hex record per line ("-" if none)
  sarn_model.py decode    hex records on stdin -> "MNEMONIC,operand,... line" per record
  sarn_model.py listing   upload lines on stdin -> the listing rebuilt from them
  sarn_model.py run [--now SECONDS]... [--set CHANNEL,CODE=VALUE]...
                          upload lines on stdin -> for each clock start "NOW seconds", then what the program
                          does, one event per line: "PRINT text", "DELAY seconds", "SET channel code value",
                          "END", ...

A program the model refuses prints "FAIL reason" and exits with 2.
"""
import argparse
import os
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tovsim.sarnlogger import Machine, ModelError, Upload, decoded_text, encode, number_text  # noqa: E402


def event_text(event):
    return ' '.join(number_text(x) if isinstance(x, Decimal) else str(x) for x in event)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('command', choices=['encode', 'decode', 'listing', 'run'])
    parser.add_argument('--now', type=int, action='append')
    parser.add_argument('--set', action='append', default=[])
    args = parser.parse_args()
    lines = sys.stdin.read().splitlines()
    try:
        if args.command == 'encode':
            out = [encode(line) or '-' for line in lines]
        elif args.command == 'decode':
            out = [decoded_text(line) for line in lines]
        elif args.command == 'listing':
            out = Upload(lines).listing()
        else:
            settings = {}
            for item in args.set:
                where, value = item.split('=')
                channel, code = where.split(',')
                settings[(int(channel), int(code))] = Decimal(value)
            upload, out = Upload(lines), []
            for now in args.now or [0]:
                out.append('NOW %d' % now)
                out += [event_text(e) for e in Machine(upload, now, settings).run()]
    except ModelError as error:
        print('FAIL', error)
        sys.exit(2)
    print('\n'.join(out))


if __name__ == '__main__':
    main()
