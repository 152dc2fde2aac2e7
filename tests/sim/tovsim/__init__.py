"""Device simulator: the instruments' side of the TOV protocols, for tests.

It is written apart from the program's own codecs (the CRC comes from crcmod), so that a misreading of a frame
on the program's side is not mirrored here.
"""
