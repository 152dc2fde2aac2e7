#!/usr/bin/python3
"""What logger programs must do, worked out with python3's own arithmetic, for the compiler's model tests.

  sarn_reference.py for          rows "first bound step up|down" on stdin -> "passes final" per row: a loop
                                 ends at the bound before the step is added, or once it is past the bound
  sarn_reference.py timeswitch   one JSON list of cases on stdin, clock starts as arguments -> for each start
                                 "NOW seconds", then "DELAY wait" and "PRINT name" of the case that runs (and of
                                 the cases of a time switch inside it), then "END"

A case is {"name": text, "items": [[time] or [first, last, step], ...], "inner": [cases]}. Times are seconds
since midnight; the wait is the time from now to the next of the case's times (a time equal to now comes
round a day later) or, inside a range, to its next step point, 1 to 86400 s; a tie goes to the later case.
"""
import json
import sys
from datetime import datetime, timedelta

DAY = 86400
MIDNIGHT = datetime(2026, 3, 29)


def loop(first, bound, step, up):
    values = range(first, bound + 1, step) if up else range(first, bound - 1, -step)
    if not values:
        return 0, first
    return len(values), values[-1] if values[-1] == bound else values[-1] + (step if up else -step)


def wait_until(now, time_of_day):
    """Seconds from now until the time of day next comes round, strictly later."""
    at = MIDNIGHT + timedelta(seconds=time_of_day)
    while at <= now:
        at += timedelta(days=1)
    return int((at - now).total_seconds())


def day_time(seconds):
    while seconds < 0:
        seconds += DAY
    return seconds % DAY


def item_wait(now, item):
    if len(item) == 1:
        return wait_until(now, day_time(item[0]))
    first, last, step = day_time(item[0]), day_time(item[1]), item[2]
    clock = int((now - MIDNIGHT).total_seconds()) % DAY
    today = now.replace(hour=0, minute=0, second=0)
    if first < last and first <= clock < last:
        start = today + timedelta(seconds=first)
    elif first > last and clock >= first:
        start = today + timedelta(seconds=first)
    elif first > last and clock < last:
        start = today - timedelta(days=1) + timedelta(seconds=first)
    else:
        return wait_until(now, first)
    end = start + timedelta(seconds=(last - first) % DAY)
    step = timedelta(seconds=step if step > 0 else DAY)
    point = start + ((now - start) // step + 1) * step
    if point > end:
        return wait_until(now, first)
    return int((point - now).total_seconds())


def run(now, cases, out):
    waits = [min(item_wait(now, item) for item in case['items']) for case in cases]
    if not cases:
        return
    best = max(i for i, w in enumerate(waits) if w == min(waits))
    out.append('DELAY %d' % waits[best])
    out.append('PRINT %s' % cases[best]['name'])
    run(now + timedelta(seconds=waits[best]), cases[best].get('inner', []), out)


def main():
    if sys.argv[1] == 'for':
        for row in sys.stdin.read().splitlines():
            first, bound, step, direction = row.split()
            print('%d %d' % loop(int(first), int(bound), int(step), direction == 'up'))
        return
    cases = json.loads(sys.stdin.read())
    out = []
    for start in sys.argv[2:]:
        out.append('NOW %s' % start)
        run(MIDNIGHT + timedelta(seconds=int(start)), cases, out)
        out.append('END')
    print('\n'.join(out))


if __name__ == '__main__':
    main()
