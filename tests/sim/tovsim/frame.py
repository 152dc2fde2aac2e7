"""The two wire forms: the addressed bus frame and the classic CR-terminated line."""
import crcmod.predefined

CR = b"\r"
_crc8 = crcmod.predefined.mkCrcFun("crc-8-maxim")


def crc8(data: bytes) -> int:
    return _crc8(data)


def bus_frame(address: int, text: bytes) -> bytes:
    """Two lower-case hex digits of the address's low 8 bits, the text, the CRC-8/MAXIM over both, CR."""
    head = b"%02x" % (address & 0xFF) + text
    return head + b"%02x" % crc8(head) + CR


class FrameError(ValueError):
    pass


def parse_bus_frame(frame: bytes):
    """(address, text) of a complete bus frame, CR included; FrameError when it is not one."""
    if not frame.endswith(CR) or len(frame) < 5:
        raise FrameError("not a complete bus frame: %r" % frame)
    body, check = frame[:-3], frame[-3:-1]
    try:
        address = int(body[:2], 16)
    except ValueError:
        raise FrameError("bad address characters: %r" % frame)
    if check != b"%02x" % crc8(body):
        raise FrameError("bad checksum: %r" % frame)
    return address, body[2:]


def bus_frame_upper_address(address: int, text: bytes) -> bytes:
    """A frame whose address digits are upper case, with the checksum over the digits as sent."""
    head = b"%02X" % (address & 0xFF) + text
    return head + b"%02x" % crc8(head) + CR


def bus_frame_upper_checksum(address: int, text: bytes) -> bytes:
    """A frame whose checksum digits are upper case."""
    head = b"%02x" % (address & 0xFF) + text
    return head + b"%02X" % crc8(head) + CR


def xor_byte(data: bytes) -> int:
    """The XOR of all bytes, starting from 0: the checksum byte of the binary replies."""
    value = 0
    for b in data:
        value ^= b
    return value


def classic_line(text: bytes) -> bytes:
    return text + CR


def corrupt_checksum(frame: bytes) -> bytes:
    """The same frame with a checksum that is off by one, still two lower-case hex digits."""
    body, check = frame[:-3], int(frame[-3:-1], 16)
    return body + b"%02x" % ((check + 1) & 0xFF) + CR
