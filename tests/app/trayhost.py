"""A notification area for the tray tests: it takes the system-tray selection of the display's screen, docks
every icon that asks (XEmbed), and prints "icons N" whenever the number of icons shown in it changes. It
prints "READY" once it owns the selection and ends when its standard input closes."""
import select
import sys

from Xlib import X, display
from Xlib.protocol import event

REQUEST_DOCK = 0
EMBEDDED_NOTIFY = 0

d = display.Display()
screen = d.screen()
root = screen.root
host = root.create_window(0, 0, 240, 40, 0, screen.root_depth,
                          event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
host.map()
selection = d.intern_atom("_NET_SYSTEM_TRAY_S%d" % d.get_default_screen())
opcode = d.intern_atom("_NET_SYSTEM_TRAY_OPCODE")
xembed = d.intern_atom("_XEMBED")
host.set_selection_owner(selection, X.CurrentTime)
root.send_event(event.ClientMessage(window=root, client_type=d.intern_atom("MANAGER"),
                                    data=(32, [X.CurrentTime, selection, host.id, 0, 0])),
                event_mask=X.StructureNotifyMask)
d.flush()
print("READY", flush=True)

docked = {}  # window id -> shown
told = 0


def tell():
    global told
    shown = sum(1 for v in docked.values() if v)
    if shown != told:
        told = shown
        print("icons %d" % shown, flush=True)


while True:
    while d.pending_events():
        e = d.next_event()
        if e.type == X.ClientMessage and e.client_type == opcode and e.data[1][1] == REQUEST_DOCK:
            icon = d.create_resource_object("window", e.data[1][2])
            icon.change_attributes(event_mask=X.StructureNotifyMask)
            icon.reparent(host, 24 * len(docked), 0)
            icon.map()
            icon.send_event(event.ClientMessage(window=icon, client_type=xembed,
                                                data=(32, [X.CurrentTime, EMBEDDED_NOTIFY, 0, host.id, 0])))
            docked[icon.id] = True
        elif e.type == X.MapNotify and e.window.id in docked:
            docked[e.window.id] = True
        elif e.type == X.UnmapNotify and e.window.id in docked:
            docked[e.window.id] = False
        elif e.type == X.DestroyNotify and e.window.id in docked:
            del docked[e.window.id]
        elif e.type == X.ReparentNotify and e.window.id in docked and e.parent.id != host.id:
            del docked[e.window.id]
        tell()
    ready, _, _ = select.select([d.fileno(), sys.stdin], [], [], 1.0)
    if sys.stdin in ready and not sys.stdin.readline():
        break
