"""The logger model's own rules: how it takes the upload lines, and what it refuses to run."""
import os
import sys
import unittest
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tovsim.sarnlogger import Machine, ModelError, Upload, encode  # noqa: E402


def commands(lines, texts=()):
    """The upload lines of assembled instructions and texts, as the compiler builds them."""
    records = [encode(line) for line in lines]
    out = ['IW00%02x%04x' % (len(records[i:i + 2]), i) + ''.join(records[i:i + 2]) for i in range(0, len(records), 2)]
    out += ['IC00%04x' % i + text.encode('cp1252').hex() for i, text in enumerate(texts)]
    return out + ['SW0401']


def run(lines, texts=(), now=0):
    return Machine(Upload(commands(lines, texts)), now).run()


class Uploads(unittest.TestCase):
    def test_records_and_texts_land_at_their_indexes(self):
        upload = Upload(commands(['MOVD,0,2.5#1', 'PRINT,1#2', 'END#3'], ['a', '\u20ac $$']))
        self.assertEqual([name for name, _, _ in upload.program], ['MOVD', 'PRINT', 'END'])
        self.assertEqual(upload.program[0][1], [0, Decimal('2.5')])
        self.assertEqual(upload.texts, ['a', '\u20ac $$'])
        self.assertEqual(upload.listing()[-1], '80202424')

    def test_what_the_logger_would_not_take(self):
        rows = [  # upload lines, what is wrong
            (['IW0001'], 'bad command'),
            (['IW00030000' + '0' * 96, 'SW0401'], 'bad instruction command'),
            (['IW00010001' + encode('END#1'), 'SW0401'], 'a gap in the instruction indexes'),
            (['IC00000141', 'IC00000242', 'SW0401'], 'a gap in the text indexes'),
            (['IC00000141'], 'never closed'),
            (['SW0401', 'IC00000041'], 'after the upload was closed'),
            (['XX00'], 'unknown command'),
        ]
        for lines, message in rows:
            with self.assertRaises(ModelError, msg=lines) as caught:
                Upload(lines)
            self.assertIn(message, str(caught.exception))


class Runs(unittest.TestCase):
    def test_texts_put_registers_in(self):
        events = run(['MOVD,3,1.5#1', 'MOVD,4,-2#1', 'PRINT,0#1', 'END#2'], ['$03$04 $$ x'])
        self.assertEqual(events, [('PRINT', '1.5-2 $ x'), ('END',)])

    def test_the_clock_and_the_settings(self):
        events = run(['GET,0,129,34821#1', 'DELAY,0#1', 'GET,1,129,34821#1', 'SET,3,268,1#1', 'SETINC,3,268#1',
                      'GET,2,3,268#1', 'PRINT,0#1', 'STOP#2'], ['$00 $01 $02'], now=86000)
        self.assertEqual(events, [('DELAY', Decimal(86000)), ('SET', 3, 268, Decimal(85600)),
                                  ('SET', 3, 268, Decimal(85601)), ('PRINT', '86000 85600 85601'), ('STOP',)])

    def test_comparisons_and_jumps(self):
        events = run(['MOVD,0,2#1', 'MOVD,1,3#1', 'LT,0,1#1', 'JT,0,5#1', 'PRINT,0#1', 'MOVD,2,8#1', 'JMPR,2#1',
                      'PRINT,0#1', 'PRINT,1#1', 'END#1'], ['no', 'yes'])
        self.assertEqual(events, [('PRINT', 'yes'), ('END',)])

    def test_what_the_model_refuses(self):
        rows = [
            (['MOVD,0,-1#1', 'MOVD,1,3#1', 'MOD,0,1#1'], 'MOD'),
            (['MOVD,0,1#1', 'DIV,0,1#1'], 'DIV'),
            (['JMP,0#1'], 'step limit'),
            (['PRINT,0#1'], 'no text 0'),
        ]
        for lines, message in rows:
            with self.assertRaises(ModelError, msg=lines) as caught:
                Machine(Upload(commands(lines)), limit=1000).run()
            self.assertIn(message, str(caught.exception))
        with self.assertRaises(ModelError):
            run(['PRINT,0#1'], ['cut $0'])


if __name__ == '__main__':
    unittest.main()
