#!/usr/bin/python3
"""Reference sun times, one tab-separated row per case: day-of-year latitude longitude offset rising seconds.

"almanac": a direct transcription of the almanac steps in floats; -2147483648 when the sun neither rises nor sets.
"astral": Debian's python3-astral for the same places (2025 dates), as seconds since local standard midnight.
"""
import datetime
import math
import sys

DEG = 0.017453292519943295
TURN = 6.2831852
QUARTER = 1.5707963267948966
NO_VALUE = -2147483648


def into_turn(x):
    if x >= TURN:
        x -= TURN
    if x < 0:
        x += TURN
    return x


def almanac(n, lat, lng, offset, rising):
    lng_hour = lng / 15
    t = n + ((6 if rising else 18) - lng_hour) / 24
    m = 0.017201965 * t - 0.057403879
    l = into_turn(m + 0.033440508 * math.sin(m) + 0.0003490658504 * math.sin(2 * m) + 4.932893878)
    ra = into_turn(math.atan(0.91764 * math.tan(l)))
    ra_h = ((math.floor(l / QUARTER) - math.floor(ra / QUARTER)) * 90 + ra / DEG) / 15
    sin_dec = 0.39782 * math.sin(l)
    cos_dec = math.cos(math.asin(sin_dec))
    try:
        cos_h = (-0.01454389765157688 - sin_dec * math.sin(lat * DEG)) / (cos_dec * math.cos(lat * DEG))
    except ZeroDivisionError:
        return NO_VALUE
    if not -1 <= cos_h <= 1:
        return NO_VALUE
    h = math.acos(cos_h) / DEG
    if rising:
        h = 360 - h
    h /= 15
    ut = h + ra_h - 0.06571 * t - 6.622 - lng_hour
    if ut < 0:
        ut += 24
    if ut >= 24:
        ut -= 24
    s = math.trunc(ut * 3600 + offset)
    if s < 0:
        s += 86400
    elif s >= 86400:
        s -= 86400
    return s


# (latitude, longitude, standard offset in seconds)
PLACES = [(37.8, -122.4, -28800), (52.5, 13.4, 3600), (0.0, 0.0, 0), (-33.9, 151.2, 36000),
          (48.1, 11.6, 3600), (-23.5, -46.6, -10800), (60.2, 24.9, 7200), (35.7, 139.7, 32400),
          (19.4, -99.1, -21600), (-45.9, 170.5, 43200), (64.1, -21.9, 0), (1.3, 103.8, 28800)]
DAYS = [1, 32, 80, 120, 172, 200, 266, 300, 355, 365]


def main():
    mode = sys.argv[1]
    rows = []
    if mode == "almanac":
        places = PLACES + [(78.2, 15.6, 3600), (-77.8, 166.7, 43200), (90.0, 0.0, 0), (69.6, 18.9, 3600)]
        for lat, lng, offset in places:
            for n in DAYS:
                for rising in (1, 0):
                    rows.append((n, lat, lng, offset, rising, almanac(n, lat, lng, offset, rising)))
    else:
        from astral import Astral
        sky = Astral()
        for lat, lng, offset in PLACES:
            if abs(lat) > 60:
                continue
            for n in DAYS:
                day = datetime.date(2025, 1, 1) + datetime.timedelta(days=n - 1)
                for rising in (1, 0):
                    when = (sky.sunrise_utc if rising else sky.sunset_utc)(day, lat, lng)
                    s = (when.hour * 3600 + when.minute * 60 + when.second + offset) % 86400
                    rows.append((n, lat, lng, offset, rising, s))
    for row in rows:
        print("\t".join(str(c) for c in row))


main()
