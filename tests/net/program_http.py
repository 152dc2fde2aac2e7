#!/usr/bin/python3
"""The HTTP server in the real program on the display of the test.

  program_http.py PROGRAM

An offline run answers "/values.xml" on 127.0.0.1:3803 while its main window lives, and nothing once the
window is closed; a run whose settings hold AllowRemoteSystemCommands=1 warns at start-up.
"""
import os
import select
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

MAIN_TITLE = "Quorvantel-3.40"
VALUES = (b"HTTP/1.1 200 OK\r\nServer: Quorvantel-3\r\nAccess-Control-Allow-Origin: *\r\n"
          b"Content-Type: application/xml\r\nContent-Length: 20\r\n\r\n<values>100</values>")
WARNING = b"AllowRemoteSystemCommands is 1: HTTP and remote clients may run"
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAILED: " + text, flush=True)


def find_window(d, name, seconds):
    end = time.time() + seconds
    while time.time() < end:
        pending = [d.screen().root]
        while pending:
            w = pending.pop()
            try:
                if w.get_wm_name() == name and w.get_attributes().map_state == X.IsViewable:
                    return w
                pending.extend(w.query_tree().children)
            except Exception:
                continue
        time.sleep(0.2)
    return None


def close(d, w):
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    w.send_event(event, event_mask=X.NoEventMask)
    d.flush()


def curl(path):
    return subprocess.run(["/usr/bin/curl", "-sS", "-D", "-", "--max-time", "10", "http://127.0.0.1:3803" + path],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def run(program, d, settings):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home)
        for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env.pop(var, None)
        if settings:
            with open(os.path.join(home, ".Quorvantel-3"), "w") as f:
                f.write(settings)
        proc = subprocess.Popen([program, "/OFFLINE"], stdout=subprocess.PIPE, env=env)
        main = find_window(d, MAIN_TITLE, 60)
        check(main is not None, "the main window is shown")
        answer = curl("/values.xml")
        check(answer.stdout == VALUES, "values.xml answers while the window lives: %r %r" % (answer.stdout, answer.stderr))
        if main is not None:
            close(d, main)
        try:
            status = proc.wait(30)
        except subprocess.TimeoutExpired:
            proc.kill()
            status = None
        out = proc.stdout.read()
        check(status == 0, "closing the window ends the program with 0, not %r" % status)
        check(curl("/values.xml").returncode != 0, "nothing answers once the program has ended")
        return out


def main():
    program = sys.argv[1]
    d = display.Display()
    out = run(program, d, "")
    check(WARNING not in out, "no start-up warning while the setting is 0")
    out = run(program, d, "AllowRemoteSystemCommands=1\n")
    check(WARNING in out, "with AllowRemoteSystemCommands=1 start-up warns: %r" % out[-400:])
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
