"""The X windows of a program under test, as a script sees them: found by name, waited for and closed the way
a window manager closes them, given the keyboard as a window manager gives it, and typed and clicked at through
the server's test extension, as a user's keyboard and mouse do."""

import time

from Xlib import X, XK, protocol
from Xlib.ext import xtest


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
    end = time.monotonic() + seconds
    while time.monotonic() < end:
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


def focus(d, w):
    """The keyboard to this window, as a window manager gives it to the window the user picks: a bare X server
    has none, and its keys go wherever the pointer happens to stand."""
    w.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()


def press(d, *names):
    """One key chord, keys named as X names them ("Control_L", "s"): pressed in order, released in reverse."""
    codes = [d.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def click(d, w, x, y):
    """A left click at (x, y) inside the window."""
    at = d.screen().root.translate_coords(w, x, y)
    xtest.fake_input(d, X.MotionNotify, x=at.x, y=at.y)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()
