#!/usr/bin/python3
"""The demonstration and two runs of one user, each with the real program on the display of the test.

  demo_run.py PROGRAM [SCENARIO]   (without a scenario, all of them one after the other)

The demonstration: the search's texts appear, its result shows the main window with the instrument's pages
(named in the program's trace), the instrument goes on answering; Ctrl+S typed into the main window starts a
pulse, whose measurement becomes the newest report line and, once the SAT-Chart page is shown, that page's
instrument column and side row; the instrument's Ft lies inside the chart page's default scale and its clock
reads the computer's time; closing that window (not saving the pulse) ends the program and the
simulator with status 0 and leaves no autosave file; with port 10001 taken it starts nothing; the channel dialog of "/CONFIG", closed, goes on as OK. Two runs: while a first run holds the per-user instance lock, a second one does not offer the crash's
autosave file and leaves it; an offline first run has let the lock go, and then the file is offered and, having
become the autosave path offline, deleted by the clean exit. A first run stopped while a second one takes the
IPC socket over leaves that socket when it goes on and is closed. Ends from the search, Cancel in the retry question
and closing the search window: status 0 and the crash's file left as it was. Another user's application-data
folder: the run says why in a box, offers nothing from it and writes nothing there; the user's own at 0755, or in
a home 0775 of the user's private group, is made 0700 and used. With no place for the instance lock that other users cannot take or replace, the run says why in
a box and does not start.
"""
import fcntl
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import display

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tests", "support"))
from xwindows import click, close, focus, press, wait_window, windows  # noqa: E402
from ownnet import end_with_parent, own_loopback, private_runtime_folder  # noqa: E402
DEMO = os.path.join(TOP, "scripts", "demo.sh")
# The simulated instrument is a stored-file fluorometer, which the search finds and creates.
RESULT = "COMPLETED"
# The pages the main window adds for it, as its trace names them: the memory page only for a live instrument
# with a file store, the group's pages for a live fluorometer.
INSTRUMENT_PAGES = ("Memory", "Control", "Sensors", "Settings", "Light Curve", "Induct. Curve", "SAT-Chart")
# How long the instrument must go on answering after the search: a silent one is lost well before.
ANSWERING_SECONDS = 10
# The chart page's Ft axis before any autoscale ends here: the demonstration's curve must show on it.
DEFAULT_SCALE_END = 1000
# How far the instrument's clock may be from the computer's time: the run's own length, and then some.
CLOCK_SLACK_SECONDS = 600
# The main window's title: the program name and its version.
MAIN_TITLE = "Quorvantel-3.40"
# The waits for what must come are long: the program starts slowly under the sanitizers, and more slowly
# still beside other tests on two cores. What comes in time ends the wait at once.
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAILED: " + text, flush=True)


def read_until(proc, wanted, seconds, lines):
    """Reads trace lines into lines until one holds wanted (a text, or a test of the line)."""
    found = wanted if callable(wanted) else (lambda text: wanted in text)
    end = time.monotonic() + seconds
    buffer = b""
    while time.monotonic() < end:
        ready, _, _ = select.select([proc.stdout], [], [], 0.2)
        if not ready:
            continue
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            return False
        buffer += chunk
        while b"\n" in buffer:
            line, buffer = buffer.split(b"\n", 1)
            text = line.decode("utf-8", "replace")
            lines.append(text)
            if found(text):
                return True
    return False


def environment(home):
    """The user of a run: a home, a temporary folder and a runtime folder of its own, so that the instance locks
    and the IPC socket of a program that another test or the user runs meanwhile stay apart."""
    env = dict(os.environ)
    env["HOME"] = home
    for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env.pop(var, None)
    # The instance locks and the IPC service of one user: the runs of one scenario share them, no other does.
    env["XDG_RUNTIME_DIR"] = private_runtime_folder(home)
    env["TMPDIR"] = os.path.join(home, "tmp")
    os.makedirs(env["TMPDIR"], mode=0o700, exist_ok=True)
    return env


def runtime_folder(home):
    return os.path.join(home, "runtime")


def lock_folders(home):
    """The runtime folders that hold the instance locks, the same with XDG_RUNTIME_DIR and without."""
    return [os.path.join(home, "tmp", "quorvantel-runtime-%d" % os.geteuid()), os.path.join(home, ".quorvantel-runtime")]


def lock_held(path):
    """Whether a process holds the lock file; the file itself stays when its holder lets it go."""
    try:
        fd = os.open(path, os.O_RDWR)
    except FileNotFoundError:
        return False
    try:
        # A lock of the process's own conflicts with the program's lock of its open file.
        fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        fcntl.lockf(fd, fcntl.LOCK_UN)
        return False
    except OSError:
        return True
    finally:
        os.close(fd)


def autosave_file(home):
    return os.path.join(home, ".config", "Quorvantel-3", "tovautosave.tov")


def status_within(proc, seconds=90):
    """The exit status, or None for a process that had to be killed."""
    try:
        return proc.wait(seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


def leave_crash_file(home):
    os.makedirs(os.path.dirname(autosave_file(home)), exist_ok=True)
    with open(autosave_file(home), "w") as f:
        f.write("crash\n")


def trace_cells(line, head):
    """The cells of a trace line "head | cell | ...", or None for another line."""
    return line.split(" | ")[1:] if line.startswith(head + " | ") else None


def instrument_replies(sim_log):
    """The replies the simulator sent, from the address digits on (positions as the program counts them)."""
    return [line[3:] for line in open(sim_log).read().splitlines() if line.startswith("TX ")]


def measures_in_scale_with_the_computers_clock(sim_log):
    replies = instrument_replies(sim_log)
    fts = [int(r[3:7], 16) for r in replies if r[2:3] == "O" and len(r) >= 7]
    check(bool(fts) and all(0 <= ft <= DEFAULT_SCALE_END for ft in fts),
          "the instrument's Ft lies inside the default scale: %r" % sorted(set(fts))[-5:])
    clocks = [int.from_bytes(bytes.fromhex(r[4:12]), "little") for r in replies if r[2:4] == "AR" and len(r) >= 12]
    check(bool(clocks) and all(abs(c - time.time()) < CLOCK_SLACK_SECONDS for c in clocks),
          "the instrument's clock reads the computer's time: %r against %d" % (clocks[:3], time.time()))


def pulse_shown(proc, d, main, sim_log):
    """Ctrl+S in the main window, given the keyboard as a window manager gives it, puts "B01" on the wire; the
    pulse the simulator answers (its first, number 1) becomes the newest report line. The SAT-Chart page
    follows the data only while shown: a click on the selected page's tab gives the page tabs the keyboard,
    and Ctrl+Page Down steps through the pages until the SAT-Chart page shows its column and side row."""
    check("B01" not in open(sim_log).read(), "no pulse is started before Ctrl+S")
    focus(d, main)
    press(d, "Control_L", "s")
    lines = []
    newest = lambda text: (trace_cells(text, "Report: newest line") or [""] * 5)[4:5] == ["1"]
    check(read_until(proc, newest, 60, lines), "the pulse becomes the newest report line: %r" % lines[-5:])
    check("B01" in open(sim_log).read(), "Ctrl+S puts B01 on the simulator's wire")
    report = trace_cells(lines[-1], "Report: newest line") or []
    check(not any(l.startswith("SAT-Chart: ") for l in lines), "the hidden SAT-Chart page stays as it was")
    # The selected tab is the first, at the notebook's top left below the menu bar.
    click(d, main, 70, 48)
    side = []
    for _ in range(12):
        press(d, "Control_L", "Page_Down")
        if read_until(proc, lambda text: text.startswith("SAT-Chart: side row "), 3, side):
            break
    check("SAT-Chart: column #1" in side, "the SAT-Chart page shows the instrument's column: %r" % side[-5:])
    row = trace_cells(side[-1] if side else "", "SAT-Chart: side row 0")
    # Date, time and number of the pulse, and its report row counted from 1.
    check(row is not None and report[1:3] == row[:2] and row[2:] == ["1", report[0]],
          "the side row shows the pulse: %r against the report's %r" % (row, report))


def demonstration(program, d):
    with tempfile.TemporaryDirectory() as home:
        sim_log = os.path.join(home, "sim.log")
        proc = subprocess.Popen([DEMO, program], stdout=subprocess.PIPE, env=dict(environment(home),
                                                                                  QV_DEMO_SIM_LOG=sim_log))
        lines = []
        check(read_until(proc, "TovSearchFrame: " + RESULT, 180, lines), "the search ends with " + RESULT)
        texts = [l for l in lines if l.startswith("TovSearchFrame: ")]
        check(len(texts) >= 2, "the search's texts appear before its result: %r" % texts)
        sim = [l for l in lines if l.startswith("Simulator listening")]
        check(bool(sim), "the simulator was started")
        pages = [l[len("MainFrame: page "):] for l in lines if l.startswith("MainFrame: page ")]
        for page in INSTRUMENT_PAGES:
            check(page in pages, "the main window has the instrument's page %r: %r" % (page, pages))
        main = wait_window(d, MAIN_TITLE, 60)
        # The instrument goes on answering its status polls, and the hot-plug probe's looks at the free
        # addresses, which nothing answers, are no communication errors.
        polled = open(sim_log).read().count("RX 01O")
        later = []
        read_until(proc, "\0", ANSWERING_SECONDS, later)
        check(open(sim_log).read().count("TX 01O") > polled,
              "the instrument answers its status polls after the search")
        check(not any(l.startswith("Communication error") for l in later),
              "no communication errors while the instrument answers: %r" % later[-5:])
        measures_in_scale_with_the_computers_clock(sim_log)
        check(main is not None, "the main window is shown")
        if main is not None:
            pulse_shown(proc, d, main, sim_log)
            close(d, main)
            # The pulse is unsaved data, so the question whether to save it comes: "No", the first of its
            # three buttons along the bottom (No, Cancel, Yes), leaves without saving.
            box = wait_window(d, "Exit", 30)
            check(box is not None, "closing the main window with a measurement asks to save it")
            if box is not None:
                time.sleep(0.5)
                size = box.get_geometry()
                click(d, box, size.width // 6, size.height - 15)
        status = status_within(proc)
        check(status == 0, "closing the main window ends the demonstration with 0, not %r" % status)
        if sim:
            pid = int(sim[0].split("process ")[1].rstrip(")."))
            check(not os.path.exists("/proc/%d" % pid), "the simulator has ended")
        check(not os.path.exists(autosave_file(home)), "no autosave file is left")


def channel_dialog(program, d):
    """"/CONFIG" shows the channel dialog for the one instrument found. It has no Cancel: closing it is its
    Escape, which acts as OK, so the search goes on to its end with the choices as they stand."""
    with tempfile.TemporaryDirectory() as home:
        proc = subprocess.Popen([DEMO, program, "/CONFIG"], stdout=subprocess.PIPE, env=environment(home))
        dialog = wait_window(d, "Device Channel Configuration", 180)
        check(dialog is not None, "\"/CONFIG\" shows the channel dialog")
        if dialog is not None:
            close(d, dialog)
        lines = []
        check(read_until(proc, "TovSearchFrame: " + RESULT, 180, lines), "closing the channel dialog goes on to " + RESULT)
        main = wait_window(d, MAIN_TITLE, 60)
        check(main is not None, "after the channel dialog the main window is shown")
        if main is not None:
            close(d, main)
        status = status_within(proc)
        check(status == 0, "the run with the channel dialog ends with 0, not %r" % status)


def port_taken(program):
    blocker = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    blocker.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    blocker.bind(("127.0.0.1", 10001))
    blocker.listen(1)
    try:
        with tempfile.TemporaryDirectory() as home:
            out = subprocess.run([DEMO, program], stdout=subprocess.PIPE, env=environment(home), timeout=60)
            text = out.stdout.decode()
            check(out.returncode != 0, "a taken port fails the demonstration")
            check("taken" in text, "a taken port is named: %r" % text)
            check("TovSearchFrame" not in text, "with the port taken the program does not start")
    finally:
        blocker.close()


def two_runs(program, d, first_args, offered):
    with tempfile.TemporaryDirectory() as home:
        env = environment(home)
        first = subprocess.Popen([program] + first_args, stdout=subprocess.DEVNULL, env=env)
        # The first run is settled once its window shows: the main window offline, the retry question of a
        # search that finds no port online.
        check(wait_window(d, MAIN_TITLE if "/OFFLINE" in first_args else "No device found", 90) is not None,
              "the first run is up")
        # The lock is in the runtime folders, not a visible file in the home folder; an offline run lets it go
        # before its window shows, and keeps its presence for the update program.
        held = "/OFFLINE" not in first_args
        for folder in lock_folders(home):
            check(lock_held(os.path.join(folder, "Quorvantel-3.lock")) == held,
                  "the instance lock in %s is %sheld: %r" % (folder, "" if held else "no longer ", os.listdir(folder)))
            check(lock_held(os.path.join(folder, "Quorvantel-3.runs")), "the presence lock in %s is held" % folder)
        check(not any(name.startswith("Quorvantel-3-") for name in os.listdir(home)),
              "no lock in the home folder: %r" % os.listdir(home))
        leave_crash_file(home)
        second = subprocess.Popen([DEMO, program], stdout=subprocess.PIPE, env=env)
        lines = []
        check(read_until(second, "TovSearchFrame: " + RESULT, 180, lines), "the second run's search ends")
        box = wait_window(d, "Existing Autosave - File", 5)
        check((box is not None) == offered, "the crash's file is %soffered" % ("" if offered else "not "))
        if box is not None:
            close(d, box)
        # The notice belongs to a completed search while the lock is held; an offline end autosaves nothing.
        notice = windows(d).get("Other instance found")
        told = RESULT == "COMPLETED" and not offered
        check(bool(notice) == told, "\"Other instance found\" is %sshown" % ("" if told else "not "))
        for w in notice or []:
            close(d, w)
        for w in windows(d).get(MAIN_TITLE, []):
            close(d, w)
        status = status_within(second)
        check(status == 0, "the second run ends with 0, not %r" % status)
        first.send_signal(signal.SIGKILL)
        first.wait()
        # Offered offline, the file became the autosave path, which the clean exit deletes; not offered, the
        # first run's file is left alone.
        check(os.path.exists(autosave_file(home)) != offered,
              "the crash's file is %s after the second run" % ("gone" if offered else "still there"))


class SilentBox:
    """A box on the simulator's port that takes connections and never answers: the search runs on, its window
    shown, until every address has timed out."""

    def __init__(self):
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 10001))
        self.server.listen(4)
        self.server.settimeout(0.2)
        self.clients = []
        self.running = True
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while self.running:
            try:
                client, _ = self.server.accept()
                self.clients.append(client)
            except socket.timeout:
                pass
            for client in self.clients:
                try:
                    client.setblocking(False)
                    client.recv(4096)
                except (BlockingIOError, OSError):
                    pass

    def close(self):
        self.running = False
        self.thread.join()
        for client in self.clients:
            client.close()
        self.server.close()


def crash_file_kept(program, d, window, silent_box):
    """The program ends at once from its search: the retry question's Cancel (closing the question is its
    Cancel) or closing the search window. Status 0, and the crash's file is still there."""
    with tempfile.TemporaryDirectory() as home:
        env = environment(home)
        leave_crash_file(home)
        box = SilentBox() if silent_box else None
        try:
            proc = subprocess.Popen([program, "/NET", "127.0.0.1", "/PORT", "NET1"], stdout=subprocess.PIPE, env=env)
            shown = wait_window(d, window, 90)
            check(shown is not None, "the window %r is shown" % window)
            if shown is not None:
                close(d, shown)
            status = status_within(proc)
            out = proc.stdout.read().decode("utf-8", "replace")
        finally:
            if box is not None:
                box.close()
        check(status == 0, "closing %r ends the program with 0, not %r" % (window, status))
        check(("TovSearchFrame: FAILED" in out) != silent_box,
              "closing %r: the search had %sfailed: %r" % (window, "not " if silent_box else "", out))
        kept = os.path.exists(autosave_file(home)) and open(autosave_file(home)).read() == "crash\n"
        check(kept, "closing %r leaves the crash's file as it was" % window)


def app_data_folder_refused(program, d):
    """The program's configuration folder made beforehand by the user nobody, open to all, with a file of theirs
    at the autosave's name: the run says why in a box with the whole text, offers nothing from there, keeps no
    autosave there and leaves the file as it was."""
    if os.geteuid() != 0:
        print("SKIPPED app_data_folder_refused: a folder of another user needs root")
        return
    with tempfile.TemporaryDirectory() as home:
        os.chmod(home, 0o755)
        env = environment(home)
        leave_crash_file(home)
        folder = os.path.dirname(autosave_file(home))
        os.chmod(folder, 0o777)
        os.chown(folder, 65534, 65534)
        os.chown(autosave_file(home), 65534, 65534)
        proc = subprocess.Popen([DEMO, program], stdout=subprocess.PIPE, env=env)
        warning = wait_window(d, "Error", 90)
        check(warning is not None, "the warning shows in a box")
        if warning is not None:
            close(d, warning)
        lines = []
        check(read_until(proc, "TovSearchFrame: " + RESULT, 180, lines), "the search ends")
        check(wait_window(d, MAIN_TITLE, 90) is not None, "the main window shows")
        box = wait_window(d, "Existing Autosave - File", 5)
        check(box is None, "nothing is offered from a folder that is not the user's own")
        if box is not None:
            close(d, box)
        check(wait_window(d, "Error", 2) is None, "the warning is shown once")
        for w in windows(d).get(MAIN_TITLE, []):
            close(d, w)
        status = status_within(proc)
        out = "\n".join(lines) + proc.stdout.read().decode("utf-8", "replace")
        check(status == 0, "the run ends with 0, not %r" % status)
        said = "The application-data folder %s is not this user's own: it belongs to another user" % folder
        check(out.count(said) == 1, "the run says once why it does not use the folder: %r" % out[-2000:])
        check(open(autosave_file(home)).read() == "crash\n", "the file there is left as it was")
        check(os.listdir(folder) == ["tovautosave.tov"], "nothing is written there: %r" % os.listdir(folder))


def has_private_group():
    """Whether the user's primary group is the user's alone: named as the user, no other member, nobody else's
    primary group."""
    import grp
    import pwd
    me = pwd.getpwuid(os.geteuid())
    group = grp.getgrgid(me.pw_gid)
    return (group.gr_name == me.pw_name and all(m == me.pw_name for m in group.gr_mem)
            and not any(p.pw_gid == me.pw_gid and p.pw_uid != me.pw_uid for p in pwd.getpwall()))


def app_data_folder_of_the_user(program, d, home_mode, folder_mode):
    """The user's own folders as usual setups leave them (a copy that made the application-data folder 0755, a
    home 0775 of the user's private group under umask 002): the run uses the folder, makes it 0700 and says so,
    offers the crash's file and shows no warning."""
    if home_mode & 0o020 and not has_private_group():
        print("SKIPPED app_data_folder_of_the_user: the user has no private group here")
        return
    with tempfile.TemporaryDirectory() as home:
        env = environment(home)
        leave_crash_file(home)
        folder = os.path.dirname(autosave_file(home))
        os.chmod(folder, folder_mode)
        os.chmod(home, home_mode)
        proc = subprocess.Popen([DEMO, program], stdout=subprocess.PIPE, env=env)
        lines = []
        check(read_until(proc, "TovSearchFrame: " + RESULT, 180, lines), "the search ends")
        box = wait_window(d, "Existing Autosave - File", 90)
        check(box is not None, "the crash's file is offered")
        if box is not None:
            close(d, box)
        check(wait_window(d, MAIN_TITLE, 90) is not None, "the main window shows")
        check("Error" not in windows(d), "no warning box")
        for w in windows(d).get(MAIN_TITLE, []):
            close(d, w)
        status = status_within(proc)
        out = "\n".join(lines) + proc.stdout.read().decode("utf-8", "replace")
        check(status == 0, "the run ends with 0, not %r" % status)
        check("is not this user's own" not in out, "the folder is not refused: %r" % out[-2000:])
        check(os.stat(folder).st_mode & 0o7777 == 0o700, "the folder is made 0700: %o" % os.stat(folder).st_mode)
        repaired = folder_mode != 0o700
        check(("made 0700, the user's alone" in out) == repaired, "the trace says what was repaired: %r" % out[-2000:])


def no_lock_place(program, d):
    """No session runtime folder, the user nobody's folder at the temporary folder's runtime name and nobody's
    file at the lock's name there, and a home folder its group may write: there is no place for the instance
    lock that another user cannot take or replace. The run says so and does not start; it never runs as the
    only one without knowing."""
    if os.geteuid() != 0:
        print("SKIPPED no_lock_place: folders of another user need root")
        return
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as tmp:
        env = environment(home)
        env.pop("XDG_RUNTIME_DIR")
        os.chmod(home, 0o770)
        # A group of other users: one that is the user's alone would leave the home folder the user's.
        os.chown(home, -1, 65534)
        # A temporary folder as the system's: sticky and open to all, in a folder that others cannot change.
        os.chmod(tmp, 0o1777)
        env["TMPDIR"] = tmp
        taken = os.path.join(tmp, "quorvantel-runtime-%d" % os.geteuid())
        os.mkdir(taken)
        os.chown(taken, 65534, 65534)
        placed = os.path.join(tmp, "quorvantel-%d-Quorvantel-3.lock" % os.geteuid())
        open(placed, "w").close()
        os.chown(placed, 65534, 65534)
        proc = subprocess.Popen([program, "/OFFLINE"], stdout=subprocess.PIPE, env=env)
        box = wait_window(d, "Quorvantel-3", 90)
        check(box is not None, "the run shows why it cannot start")
        check(MAIN_TITLE not in windows(d), "the main window is not shown")
        if box is not None:
            close(d, box)
        status = status_within(proc)
        out = proc.stdout.read().decode("utf-8", "replace")
        check(status not in (None, 0), "the run ends with a failure, not %r" % status)
        check("Quorvantel cannot start: there is no place for its instance lock" in out,
              "the trace says why: %r" % out[-2000:])
        check(placed + " belongs to another user" in out, "the other user's file is passed over: %r" % out[-2000:])


# Each scenario starts the program afresh; ctest runs them as tests of their own, side by side.
def answers_on_app(path):
    """Whether a server of the IPC protocol at the socket takes a conversation on the topic "App"."""
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    probe.settimeout(10)
    try:
        probe.connect(path)
        probe.sendall(bytes([10]) + (3).to_bytes(4, "little") + b"App")
        return probe.recv(1) == bytes([10])
    except OSError:
        return False
    finally:
        probe.close()


def stopped_run(program, d):
    """A first run stopped while a second one starts: the second takes the IPC socket over once the first has
    not answered in time; the first, continued and closed, must leave the second one's socket."""
    with tempfile.TemporaryDirectory() as home:
        env = environment(home)
        path = os.path.join(runtime_folder(home), "Quorvantel.ipc")
        first = subprocess.Popen([program, "/OFFLINE"], stdout=subprocess.PIPE, env=env)
        lines = []
        check(read_until(first, "IPC: serving at " + path, 90, lines), "the first run serves: %r" % lines[-5:])
        first_window = wait_window(d, MAIN_TITLE, 90)
        check(first_window is not None, "the first run's window shows")
        first.send_signal(signal.SIGSTOP)
        second = subprocess.Popen([program, "/OFFLINE"], stdout=subprocess.PIPE, env=env)
        lines = []
        check(read_until(second, "IPC: serving at " + path, 90, lines),
              "the second run takes the socket over: %r" % lines[-5:])
        end = time.monotonic() + 90
        while time.monotonic() < end and len(windows(d).get(MAIN_TITLE, [])) < 2:
            time.sleep(0.2)
        first.send_signal(signal.SIGCONT)
        if first_window is not None:
            close(d, first_window)
        check(status_within(first) == 0, "the first run ends with 0")
        check(answers_on_app(path), "the second run is still reached at its socket: %r" %
              os.listdir(runtime_folder(home)))
        for w in windows(d).get(MAIN_TITLE, []):
            close(d, w)
        check(status_within(second) == 0, "the second run ends with 0")


SCENARIOS = {
    "demonstration": demonstration,
    "channel_dialog": channel_dialog,
    "port_taken": lambda program, d: port_taken(program),
    # Online, with nothing listening yet on the box's port: the first run waits in its retry question.
    "two_runs_online": lambda program, d: two_runs(program, d, ["/NET", "127.0.0.1", "/PORT", "NET1"], offered=False),
    "two_runs_offline": lambda program, d: two_runs(program, d, ["/OFFLINE"], offered=True),
    # Online with nothing on the box's port the search fails at once and asks; a box that never answers keeps
    # the search window up.
    "stopped_run": stopped_run,
    "retry_question_cancelled": lambda program, d: crash_file_kept(program, d, "No device found", silent_box=False),
    "search_window_closed": lambda program, d: crash_file_kept(program, d, "Quorvantel 3", silent_box=True),
    "app_data_folder_refused": app_data_folder_refused,
    "app_data_folder_0755": lambda program, d: app_data_folder_of_the_user(program, d, 0o700, 0o755),
    "app_data_folder_home_0775": lambda program, d: app_data_folder_of_the_user(program, d, 0o775, 0o700),
    "no_lock_place": no_lock_place,
}


def main():
    program = sys.argv[1]
    chosen = sys.argv[2:] or list(SCENARIOS)
    end_with_parent()
    own_loopback()
    d = display.Display()
    for name in chosen:
        SCENARIOS[name](program, d)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
