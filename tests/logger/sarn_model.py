#!/usr/bin/python3
"""A model of the SarnDA logger's instructions, kept apart from the compiler's own tables.

  sarn_model.py encode   lines "MNEMONIC,operand,...#line" on stdin -> one hex record per line ("-" if none)
  sarn_model.py decode   hex records on stdin -> "MNEMONIC,operand,... line" per record

Operands decode to what the logger reads: registers and channels as bytes, indexes and codes as 16-bit
words, immediates as signed fixed-point numbers with their decimals.
"""
import struct
import sys
from decimal import Decimal, ROUND_HALF_UP, InvalidOperation

# mnemonic: (opcode, operand kinds) -- 0 register, 1 immediate, 2 index, 3 code, 4 channel
INSTRUCTIONS = {
    'MOV': (0x80, [0, 0]), 'MOVD': (0x81, [0, 1]), 'MOVR': (0x82, [0, 0]), 'MOVRD': (0x83, [0, 1]),
    'GET': (0x84, [0, 4, 3]), 'SET': (0x85, [4, 3, 0]), 'SETINC': (0x86, [4, 3]), 'SETDEC': (0x87, [4, 3]),
    'GETR': (0x88, [0, 0, 3]), 'SETR': (0x89, [0, 3, 0]), 'SETINCR': (0x8A, [0, 3]),
    'SETDECR': (0x8B, [0, 3]), 'DELAY': (0x20, [0]), 'AT': (0x21, [0]),
    'ADD': (0x40, [0, 0]), 'SUB': (0x41, [0, 0]), 'MUL': (0x42, [0, 0]), 'DIV': (0x43, [0, 0]),
    'MOD': (0x44, [0, 0]), 'INC': (0x45, [0]), 'DEC': (0x46, [0]), 'INV': (0x47, [0]),
    'LT': (0x60, [0, 0]), 'GT': (0x61, [0, 0]), 'E': (0x62, [0, 0]), 'NE': (0x63, [0, 0]),
    'LE': (0x64, [0, 0]), 'GE': (0x65, [0, 0]), 'JT': (0x30, [0, 2]), 'JF': (0x31, [0, 2]),
    'JMP': (0x32, [2]), 'JTR': (0x33, [0, 0]), 'JFR': (0x34, [0, 0]), 'JMPR': (0x35, [0]),
    'AND': (0xA0, [0, 0]), 'OR': (0xA1, [0, 0]), 'NOT': (0xA2, [0]),
    'PRINT': (0x13, [2]), 'LOG': (0x14, [2]), 'COMMENT': (0x15, [2]), 'STOP': (0xFE, []), 'END': (0xFF, []),
}
BY_OPCODE = {op: (name, kinds) for name, (op, kinds) in INSTRUCTIONS.items()}
WIDTH = {0: 2, 1: 10, 2: 4, 3: 4, 4: 2}


def word(v):
    return struct.pack('>H', v & 0xffff).hex()


def immediate(text):
    try:
        d = Decimal(text).quantize(Decimal('0.001'), rounding=ROUND_HALF_UP)
    except InvalidOperation:
        return None
    decimals = 3
    while decimals > 0 and (d * 10 ** decimals) % 10 == 0:
        decimals -= 1
    scaled = int(d * 10 ** decimals)
    if not -2 ** 31 < scaled < 2 ** 31:
        return None
    return format(scaled & 0xffffffff, '08x') + format(decimals, '02x')


def encode(line):
    text, tag = line.rsplit('#', 1)
    name, *operands = [p for p in text.split(',') if p]
    opcode, kinds = INSTRUCTIONS[name]
    out = word(opcode)
    for kind, operand in zip(kinds, operands):
        if kind == 1:
            digits = immediate(operand)
            if digits is None:
                return '-'
            out += digits
        elif kind in (0, 4):
            out += format(int(operand) & 0xff, '02x')
        else:
            out += word(int(operand))
    return out.ljust(28, '0') + word(int(tag))


def decode(record):
    name, kinds = BY_OPCODE[struct.unpack('>H', bytes.fromhex(record[0:4]))[0]]
    pos, operands = 4, []
    for kind in kinds:
        field = record[pos:pos + WIDTH[kind]]
        pos += WIDTH[kind]
        if kind == 1:
            scaled = struct.unpack('>i', bytes.fromhex(field[:8]))[0]
            decimals = int(field[8:], 16)
            operands.append(str(Decimal(scaled).scaleb(-decimals)))
        elif kind in (0, 4):
            operands.append(str(int(field, 16)))
        else:
            operands.append(str(struct.unpack('>H', bytes.fromhex(field))[0]))
    assert record[pos:28] == '0' * (28 - pos), record
    return ','.join([name] + operands) + ' ' + str(struct.unpack('>H', bytes.fromhex(record[28:32]))[0])


def main():
    convert = encode if sys.argv[1] == 'encode' else decode
    for line in sys.stdin.read().splitlines():
        print(convert(line))


if __name__ == '__main__':
    main()
