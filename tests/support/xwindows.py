"""The X windows of a program under test, as a script sees them: found by name, waited for and closed the way
a window manager closes them."""

import time

from Xlib import X, protocol


def windows(d):
    """Every viewable window with a name, by name."""
    found = {}
    pending = [d.screen().root]
    while pending:
        w = pending.pop()
        try:
            name = w.get_wm_name()
            viewable = w.get_attributes().map_state == X.IsViewable
            pending.extend(w.query_tree().children)
        except Exception:
            continue
        if name and viewable:
            found.setdefault(name, []).append(w)
    return found


def wait_window(d, name, seconds):
    end = time.time() + seconds
    while time.time() < end:
        found = windows(d).get(name)
        if found:
            return found[0]
        time.sleep(0.2)
    return None


def close(d, w):
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    w.send_event(event, event_mask=X.NoEventMask)
    d.flush()
