"""The spectrometer record of a bus fluorometer's "XS" answer, built from values.

After "XS": the record kind (2), the header length (2, 4e: the samples begin at character 82), six calibration
coefficients (IEEE single precision, 8 digits each, most significant byte first), the reference integration
time and the integration time (4 each), the unit flag, the averaging and the offset (2 each), two unused
bytes, PAR, depth and temperature (signed words; None is "8000"), then the samples (4 digits each; None is
"ffff"). A record given as a text is sent as it stands.

A record built from values waits on the instrument: the status reply ends in a "KO" item with block 50, whose
byte 0 bit 1 stays set until "Ha1fd00" clears it in register a1. A scripted record is not flagged.
"""
import struct

HEADER_LENGTH = 0x4e
SPECTRUM_REGISTER, SPECTRUM_READY = 0xa1, 0x02
SPECTRUM_DEFAULTS = {
    "kind": 1,
    "coefficients": [300.0, 0.5, 0.0, 0.0, 0.0, 0.0],
    "reference_time": 100, "integration_time": 100, "unit": 0, "averaging": 1, "offset": 0,
    "par": None, "depth": None, "temperature": None,
    "samples": [],
}


def _word(value) -> str:
    return "8000" if value is None else "%04x" % (value & 0xffff)


def spectrum_record(spectrum) -> str:
    if isinstance(spectrum, str):
        return spectrum
    f = {**SPECTRUM_DEFAULTS, **spectrum}
    text = "%02x%02x" % (f["kind"], HEADER_LENGTH)
    text += "".join(struct.pack(">f", c).hex() for c in f["coefficients"])
    text += "%04x%04x%02x%02x%02x0000" % (f["reference_time"], f["integration_time"], f["unit"], f["averaging"],
                                          f["offset"])
    text += _word(f["par"]) + _word(f["depth"]) + _word(f["temperature"])
    return text + "".join("ffff" if s is None else "%04x" % s for s in f["samples"])


def spectrum_item(spectrum, registers: dict) -> str:
    """The "KO" item that flags a waiting spectrum, empty for a scripted one."""
    if not isinstance(spectrum, dict):
        return ""
    return "KO5002%02x" % (registers.get(SPECTRUM_REGISTER, 0) & SPECTRUM_READY)
