"""Fixed instants with the local time of day that zoneinfo gives them, and the wait of an "at" statement:
the target (seconds, taken modulo a day) minus the time of day, plus a day unless the target is later.
Prints: zone instant_ms target_s wait_ms."""
from datetime import datetime
from zoneinfo import ZoneInfo

DAY_MS = 86400000
CASES = {
    # a second before midnight; before both changes of the clock on their days
    "Europe/Berlin": [(2026, 6, 15, 23, 59, 59), (2026, 3, 29, 1, 30, 0), (2026, 10, 25, 1, 30, 0)],
    "America/Los_Angeles": [(2026, 6, 15, 23, 59, 59), (2026, 3, 8, 1, 30, 0), (2026, 11, 1, 0, 30, 0)],
}
TARGETS = [0, 1, 12600, 43200, 86399]

for zone, instants in CASES.items():
    tz = ZoneInfo(zone)
    for fields in instants:
        local = datetime(*fields, tzinfo=tz)
        instant = int(local.timestamp()) * 1000
        tod = (local.hour * 3600 + local.minute * 60 + local.second) * 1000
        for target in TARGETS:
            t = target * 1000 % DAY_MS
            wait = t - tod if tod < t else t - tod + DAY_MS
            print(zone, instant, target, wait)
