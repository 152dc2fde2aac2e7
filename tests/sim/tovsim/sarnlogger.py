"""A model of the SarnDA logger's program memory and instruction set, kept apart from the compiler's own tables.

It takes the upload lines as the logger does ("IW00" instruction pairs at their index, "IC00" texts, "SW0401"
to close), rebuilds the listing's records and texts, and runs the program.

What it assumes is what the compiler's code generator assumes, not what the firmware is known to do:
  - registers 0-255 hold fixed-point numbers with up to 3 decimals (Python decimal), 0 at the start;
    comparisons, AND and OR put 1 or 0 into the left register; INV negates; NOT gives 1 for 0, else 0;
  - JT/JF jump on non-zero/zero, JMP to an index, JTR/JFR/JMPR to the index held in a register; MOVD of a
    resolved jump target loads that index;
  - GET/SET and their R and INC/DEC forms address a store of (channel, code) pairs, 0 until written; the R forms
    take the channel from a register; GET of code 34821 reads the model clock (seconds since midnight);
    DELAY r moves the clock on by r seconds; AT is recorded and leaves the clock;
  - DIV cuts the quotient to 3 decimals; MOD of a negative value, and MOD or DIV by 0, fail the model;
  - PRINT/LOG/COMMENT record their text with "$hh" replaced by register hh and "$$" by "$";
  - STOP and END halt; so does a jump past the last instruction.
"""
import struct
from decimal import Decimal, ROUND_DOWN, ROUND_HALF_UP, InvalidOperation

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
CLOCK_CODE = 34821
DAY = 86400
MILLI = Decimal('0.001')


class ModelError(Exception):
    """The program did something the model refuses (and the logger would not survive)."""


def word(v):
    return struct.pack('>H', v & 0xffff).hex()


def immediate(text):
    try:
        d = Decimal(text).quantize(MILLI, rounding=ROUND_HALF_UP)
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
    """An assembled line "MNEMONIC,operand,...#line" as its 32 hex characters; None when an immediate fails."""
    text, tag = line.rsplit('#', 1)
    name, *operands = [p for p in text.split(',') if p]
    opcode, kinds = INSTRUCTIONS[name]
    out = word(opcode)
    for kind, operand in zip(kinds, operands):
        if kind == 1:
            digits = immediate(operand)
            if digits is None:
                return None
            out += digits
        elif kind in (0, 4):
            out += format(int(operand) & 0xff, '02x')
        else:
            out += word(int(operand))
    return out.ljust(28, '0') + word(int(tag))


def decode(record):
    """A hex record as (mnemonic, operands, source line); immediates are Decimals, the rest ints."""
    name, kinds = BY_OPCODE[struct.unpack('>H', bytes.fromhex(record[0:4]))[0]]
    pos, operands = 4, []
    for kind in kinds:
        field = record[pos:pos + WIDTH[kind]]
        pos += WIDTH[kind]
        if kind == 1:
            scaled = struct.unpack('>i', bytes.fromhex(field[:8]))[0]
            operands.append(Decimal(scaled).scaleb(-int(field[8:], 16)))
        elif kind in (0, 4):
            operands.append(int(field, 16))
        else:
            operands.append(struct.unpack('>H', bytes.fromhex(field))[0])
    if record[pos:28] != '0' * (28 - pos):
        raise ModelError('operand fill is not zero: ' + record)
    return name, operands, struct.unpack('>H', bytes.fromhex(record[28:32]))[0]


def decoded_text(record):
    name, operands, line = decode(record)
    return ','.join([name] + [str(o) for o in operands]) + ' ' + str(line)


def number_text(value):
    """A register value as the logger prints it: no exponent, no trailing zero decimals."""
    text = format(value.quantize(MILLI), 'f')
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    return '0' if text == '-0' else text


class Upload:
    """The program memory as the upload lines fill it."""

    def __init__(self, lines):
        self.records, self.strings, self.closed = {}, {}, False
        for line in lines:
            try:
                self.take(line)
            except ValueError:
                raise ModelError('bad command: ' + line) from None
        if not self.closed:
            raise ModelError('the upload was never closed')
        for name, table in (('instruction', self.records), ('text', self.strings)):
            if sorted(table) != list(range(len(table))):
                raise ModelError('a gap in the %s indexes' % name)
        self.program = [decode(self.records[i]) for i in range(len(self.records))]
        self.texts = [self.strings[i] for i in range(len(self.strings))]

    def take(self, line):
        """One upload line."""
        if self.closed:
            raise ModelError('command after the upload was closed: ' + line)
        if line == 'SW0401':
            self.closed = True
        elif line.startswith('IW00'):
            count, index = int(line[4:6], 16), int(line[6:10], 16)
            body = line[10:]
            if count not in (1, 2) or len(body) != 32 * count:
                raise ModelError('bad instruction command: ' + line)
            for k in range(count):
                self.records[index + k] = body[32 * k:32 * (k + 1)]
        elif line.startswith('IC00'):
            self.strings[int(line[4:8], 16)] = bytes.fromhex(line[8:]).decode('cp1252', 'replace')
        else:
            raise ModelError('unknown command: ' + line)

    def listing(self):
        return ([':-----TEXT-----'] + [self.records[i] for i in range(len(self.records))] + [':-----DATA-----'] +
                [self.texts[i].encode('cp1252').hex() for i in range(len(self.texts))])


class Machine:
    """Runs an uploaded program and records what it puts out."""

    def __init__(self, upload, now=0, settings=None, limit=2000000):
        self.upload = upload
        self.clock = now
        self.settings = dict(settings or {})
        self.registers = [Decimal(0)] * 256
        self.limit = limit
        self.events = []  # ("PRINT", text), ("DELAY", seconds), ("SET", channel, code, value), ...

    def get(self, channel, code):
        if code == CLOCK_CODE:
            return Decimal(self.clock % DAY)
        return self.settings.get((channel, code), Decimal(0))

    def put(self, channel, code, value):
        self.settings[(channel, code)] = value
        self.events.append(('SET', channel, code, value))

    def text(self, index):
        if index >= len(self.upload.texts):
            raise ModelError('no text %d' % index)
        source, out, i = self.upload.texts[index], '', 0
        while i < len(source):
            if source[i] != '$':
                out += source[i]
                i += 1
            elif source[i + 1:i + 2] == '$':
                out += '$'
                i += 2
            else:
                hh = source[i + 1:i + 3]
                if len(hh) != 2:
                    raise ModelError('cut placeholder in text %d: %r' % (index, source))
                out += number_text(self.registers[int(hh, 16)])
                i += 3
        return out

    def run(self):
        r, program, pc, steps = self.registers, self.upload.program, 0, 0
        compare = {'LT': lambda a, b: a < b, 'GT': lambda a, b: a > b, 'E': lambda a, b: a == b,
                   'NE': lambda a, b: a != b, 'LE': lambda a, b: a <= b, 'GE': lambda a, b: a >= b,
                   'AND': lambda a, b: a != 0 and b != 0, 'OR': lambda a, b: a != 0 or b != 0}
        while 0 <= pc < len(program):
            steps += 1
            if steps > self.limit:
                raise ModelError('step limit reached at %d' % pc)
            name, ops, _ = program[pc]
            pc += 1
            if name == 'MOV':
                r[ops[0]] = r[ops[1]]
            elif name == 'MOVD':
                r[ops[0]] = ops[1]
            elif name in ('GET', 'GETR'):
                r[ops[0]] = self.get(ops[1] if name == 'GET' else int(r[ops[1]]), ops[2])
            elif name in ('SET', 'SETR'):
                self.put(ops[0] if name == 'SET' else int(r[ops[0]]), ops[1], r[ops[2]])
            elif name in ('SETINC', 'SETDEC', 'SETINCR', 'SETDECR'):
                channel = ops[0] if len(name) == 6 else int(r[ops[0]])
                self.put(channel, ops[1], self.get(channel, ops[1]) + (1 if 'INC' in name else -1))
            elif name == 'DELAY':
                self.events.append(('DELAY', r[ops[0]]))
                self.clock += int(r[ops[0]])
            elif name == 'AT':
                self.events.append(('AT', r[ops[0]]))
            elif name == 'ADD':
                r[ops[0]] = r[ops[0]] + r[ops[1]]
            elif name == 'SUB':
                r[ops[0]] = r[ops[0]] - r[ops[1]]
            elif name == 'MUL':
                r[ops[0]] = (r[ops[0]] * r[ops[1]]).quantize(MILLI, rounding=ROUND_DOWN)
            elif name in ('DIV', 'MOD'):
                a, b = r[ops[0]], r[ops[1]]
                if b == 0 or (name == 'MOD' and (a < 0 or b < 0)):
                    raise ModelError('%s of %s by %s at %d' % (name, a, b, pc - 1))
                r[ops[0]] = (a / b).quantize(MILLI, rounding=ROUND_DOWN) if name == 'DIV' else a % b
            elif name in ('INC', 'DEC'):
                r[ops[0]] += 1 if name == 'INC' else -1
            elif name == 'INV':
                r[ops[0]] = -r[ops[0]]
            elif name == 'NOT':
                r[ops[0]] = Decimal(1 if r[ops[0]] == 0 else 0)
            elif name in compare:
                r[ops[0]] = Decimal(1 if compare[name](r[ops[0]], r[ops[1]]) else 0)
            elif name in ('JT', 'JF'):
                if (r[ops[0]] != 0) == (name == 'JT'):
                    pc = ops[1]
            elif name == 'JMP':
                pc = ops[0]
            elif name in ('JTR', 'JFR'):
                if (r[ops[0]] != 0) == (name == 'JTR'):
                    pc = int(r[ops[1]])
            elif name == 'JMPR':
                pc = int(r[ops[0]])
            elif name in ('PRINT', 'LOG', 'COMMENT'):
                self.events.append((name, self.text(ops[0])))
            elif name in ('STOP', 'END'):
                self.events.append((name,))
                return self.events
            else:
                raise ModelError('%s is not modelled' % name)
        return self.events
