"""The light list "L" and the algae-analysis answer "XC" of a bus fluorometer, built from values.

light list  13 intensities, 4 hex digits each; a list given as a text is sent as it stands
algae       after "XC": 2 unused, 2 read but unused, the record number (4), the reference F450-F660 of the
            cyano, green and brown groups (signed words), the three reference gains (2 each), the three
            reference chlorophylls (signed 32 bits), the measured F450-F660 (4 each), PM gain (2), error code
            (4), three further signed words, the chlorophyll of cyano, green and brown (signed 32 bits).
            None in a signed field is its no-value marker ("8000", "80000000"); a text is sent as it stands.
"""

LIGHT_STEPS = 13
ALGAE_DEFAULTS = {
    "record": 1,
    "cyano_ref": [0, 0, 0, 0], "green_ref": [0, 0, 0, 0], "brown_ref": [0, 0, 0, 0],
    "gains": [0, 0, 0], "ref_chlorophyll": [0, 0, 0],
    "measured": [0, 0, 0, 0], "pm_gain": 0, "error": 0, "further": [0, 0, 0],
    "chlorophyll": [None, None, None],
}


def word(value) -> str:
    return "8000" if value is None else "%04x" % (value & 0xffff)


def long(value) -> str:
    return "80000000" if value is None else "%08x" % (value & 0xffffffff)


def byte(value) -> str:
    return "%02x" % (value & 0xff)


def light_list(lights) -> str:
    if isinstance(lights, str):
        return lights
    steps = list(lights)[:LIGHT_STEPS]
    return "".join(word(v) for v in steps + [0] * (LIGHT_STEPS - len(steps)))


def algae_text(algae) -> str:
    if isinstance(algae, str):
        return algae
    f = {**ALGAE_DEFAULTS, **algae}
    return ("00" "00" + word(f["record"])
            + "".join(word(v) for group in ("cyano_ref", "green_ref", "brown_ref") for v in f[group])
            + "".join(byte(v) for v in f["gains"]) + "".join(long(v) for v in f["ref_chlorophyll"])
            + "".join(word(v) for v in f["measured"]) + byte(f["pm_gain"]) + word(f["error"])
            + "".join(word(v) for v in f["further"]) + "".join(long(v) for v in f["chlorophyll"]))
