"""The fixed code page as python3's cp1252 codec gives it: each byte 0-255, a tab, and its character's code.

The five bytes that Windows-1252 leaves unassigned (the codec refuses them) stand for the control character
of the same code, so that every byte string survives a round trip.
"""

for byte in range(256):
    try:
        character = bytes([byte]).decode("cp1252")
    except UnicodeDecodeError:
        character = chr(byte)
    print(f"{byte}\t{ord(character)}")
