"""Sends the window manager's close request (WM_DELETE_WINDOW) to every window with the given title."""
import sys

from Xlib import X, display, protocol


def windows(node):
    yield node
    for child in node.query_tree().children:
        yield from windows(child)


def main():
    title = sys.argv[1]
    d = display.Display()
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    sent = 0
    for window in windows(d.screen().root):
        try:
            name = window.get_wm_name()
        except Exception:
            continue
        if name != title:
            continue
        event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        sent += 1
    d.sync()
    return 0 if sent else 1


if __name__ == "__main__":
    sys.exit(main())
