#!/usr/bin/python3
"""The HTTP server in the real program on the display of the test.

  program_http.py PROGRAM IPC_CLIENT

An offline run answers "/values.xml" and the mode "Offline" on 127.0.0.1:3803 while its main window lives, and nothing once the
window is closed; a run whose settings hold AllowRemoteSystemCommands=1 warns at start-up. WebSocket clients that
send pings without end and never read leave the program's resident size where it was, and while another user
holds every connection it may, the user's own requests are still served. An exec whose command fails (a save
into a folder that is not there, a program that cannot start) is answered 400 with the command's warning, or 403
while the setting refuses the command; the same execute through the IPC service is traced as failed, and the client's conversation goes on.
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "app"))
from demo_run import close, wait_window  # noqa: E402  the window helpers of the program's other run test
from ownnet import end_with_parent, own_loopback, private_runtime_folder  # noqa: E402

CROWD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "httpserver", "wscrowd.py")
# Growth of the program's resident size that the floods may cause at most: a few socket buffers. Answering
# them without bound added tens of MB a second.
FLOOD_GROWTH_KB = 32 * 1024

MAIN_TITLE = "Quorvantel-3.40"
VALUES = (b"HTTP/1.1 200 OK\r\nServer: Quorvantel-3\r\nAccess-Control-Allow-Origin: *\r\n"
          b"Content-Type: application/xml\r\nContent-Length: 20\r\n\r\n<values>100</values>")
WARNING = b"AllowRemoteSystemCommands is 1: HTTP and remote clients may run"
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAILED: " + text, flush=True)


def curl(path):
    return subprocess.run(["/usr/bin/curl", "-sS", "-D", "-", "--max-time", "10", "http://127.0.0.1:3803" + path],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def curl_exec(line):
    return subprocess.run(["/usr/bin/curl", "-sS", "-D", "-", "--max-time", "10", "--data-binary", line,
                           "http://127.0.0.1:3803/rest/exec"], stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def crowd(*args):
    return subprocess.run(["/usr/bin/python3", CROWD, "3803", *args], stdout=subprocess.PIPE, text=True,
                          timeout=120).stdout


def check_crowds(proc):
    as_root = os.geteuid() == 0
    before = resident_kb(proc.pid)
    most = [before]
    done = threading.Event()

    def watch():
        while not done.wait(0.1):
            most[0] = max(most[0], resident_kb(proc.pid))

    watcher = threading.Thread(target=watch)
    watcher.start()
    got = crowd("8", *(["--others", "flood:2"] if as_root else []), "--requests", "flood:4")
    done.set()
    watcher.join()
    expected = (("others: 101 x2\n" if as_root else "") + "own: 101 x4\nduring: GET 200, POST 200\n" +
                ("others after: flood open x2\n" if as_root else "") + "own after: flood open x4\n")
    print("resident size under the floods: %d kB, at most %d kB" % (before, most[0]), flush=True)
    check(got == expected, "ping floods leave the other requests answered: %r" % got)
    check(most[0] - before < FLOOD_GROWTH_KB,
          "ping floods do not grow the program: %d kB to %d kB" % (before, most[0]))
    if as_root:
        got = crowd("3", "--others", "silent:128", "--requests")
        check(got == "others: 101 x96, 503 x32\nduring: GET 200, POST 200\n"
                     "others after: silent closed x32, silent open x96\n",
              "another user holding its share leaves the user's requests served: %r" % got)


def ipc_execute(client, socket_path, text):
    """The client's answers to connecting, executing the text and asking for the version afterwards."""
    orders = "connect App\nexec %s\nrequest AppVersion\nquit\n" % (text.encode() + b"\0").hex()
    done = subprocess.run([client, socket_path], input=orders.encode(), stdout=subprocess.PIPE, timeout=60)
    return done.stdout.decode().split()


def run(program, d, settings, client=None):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home)
        for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env.pop(var, None)
        # A runtime folder of the run's own: the instance lock and the IPC socket of a program that another
        # test or the user runs meanwhile stay apart.
        env["XDG_RUNTIME_DIR"] = private_runtime_folder(home)
        # A sanitizer build keeps freed memory aside up to 256 MB, which would read as growth.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=8"]))
        if settings:
            with open(os.path.join(home, ".Quorvantel-3"), "w") as f:
                f.write(settings)
        proc = subprocess.Popen([program, "/OFFLINE"], stdout=subprocess.PIPE, env=env)
        main = wait_window(d, MAIN_TITLE, 60)
        check(main is not None, "the main window is shown")
        answer = curl("/values.xml")
        check(answer.stdout == VALUES, "values.xml answers while the window lives: %r %r" % (answer.stdout, answer.stderr))
        mode = curl("/rest/get/Mode").stdout
        check(mode.endswith(b"\r\n\r\nOffline"), "the mode of an offline run reads Offline: %r" % mode)
        ran = curl_exec("$x = 1")
        check(ran.startswith(b"HTTP/1.1 200"), "an exec line runs in a batch engine: %r" % ran)
        failed = curl_exec("$x = = 1")
        check(failed.startswith(b"HTTP/1.1 400") and failed.endswith(b"Syntax error"),
              "a line that does not compile is answered 400 with the engine's error: %r" % failed)
        missing = os.path.join(home, "missing")
        save = curl_exec('Data.SaveTo "%s"' % missing)
        if settings:
            check(save.startswith(b"HTTP/1.1 400") and
                  save.endswith(b"SaveWithAutoFilename: no writable folder " + missing.encode()),
                  "a save into a folder that is not there is answered 400 with its warning: %r" % save)
            started = curl_exec('System.Exec "/nonexistent-binary"')
            check(started.startswith(b"HTTP/1.1 400") and started.endswith(
                  b"System.Exec cannot start /nonexistent-binary: No such file or directory"),
                  "an exec of a program that cannot start is answered 400 with the reason: %r" % started)
        else:
            check(save.startswith(b"HTTP/1.1 403"), "a save is refused while the setting is 0: %r" % save)
        if client:
            socket_path = os.path.join(env["XDG_RUNTIME_DIR"], "Quorvantel.ipc")
            answers = ipc_execute(client, socket_path, 'Data.SaveTo "%s"' % missing)
            check(answers[:3] == ["connected", "ok", "5"],
                  "the IPC conversation goes on after the execute: %r" % answers)
        if not settings:
            check_crowds(proc)
        if main is not None:
            close(d, main)
        try:
            status = proc.wait(30)
        except subprocess.TimeoutExpired:
            proc.kill()
            status = None
        out = proc.stdout.read()
        check(status == 0, "closing the window ends the program with 0, not %r" % status)
        if client:
            check(b"IPC: execute failed: SaveWithAutoFilename: no writable folder " + missing.encode() in out,
                  "the failed IPC execute is traced: %r" % out[-600:])
        check(curl("/values.xml").returncode != 0, "nothing answers once the program has ended")
        return out


def main():
    program, client = sys.argv[1], sys.argv[2]
    end_with_parent()
    own_loopback()
    d = display.Display()
    out = run(program, d, "")
    check(WARNING not in out, "no start-up warning while the setting is 0")
    out = run(program, d, "AllowRemoteSystemCommands=1\n", client)
    check(WARNING in out, "with AllowRemoteSystemCommands=1 start-up warns: %r" % out[-400:])
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
