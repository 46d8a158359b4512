#!/usr/bin/python3
"""Start-up benchmark of the desktop client beside other XMPP clients.

Each run starts one program from a fresh home (a new HOME, data folder, D-Bus
session and keyring: scripts/with-keyring) on a shared Xvfb display with
software rendering, and measures from the moment the program's process is
started:

- Ostrel, to the first frame of the login screen (nothing stored) and of the
  shell (signed in from stored credentials, with a store of 200 conversations
  of 500 messages each), as the client reports it with OSTREL_STARTUP_REPORT=1;
- every program, Ostrel too, to its first top-level window being mapped;
- the resident memory (VmRSS of the process and its children) at that point.

Repetitions are interleaved; the table gives the median and the range. The
Markdown table goes to standard output, progress to standard error.
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# Other clients from the distribution: (label, Debian package, command,
# whether it refuses to run as root). Kaidan needs libqt5sql5-sqlite too,
# which Debian only recommends.
OTHER_CLIENTS = [
    ("Kaidan", "kaidan", ["kaidan"], False),
    ("Dino", "dino-im", ["dino-im"], False),
    ("Gajim", "gajim", ["gajim"], True),
]
INSTALL_HINT = "apt-get install --no-install-recommends kaidan libqt5sql5-sqlite dino-im gajim"
# Who runs a program that refuses root, when the benchmark runs as root.
UNPRIVILEGED = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
SHELL_GOAL_MS = 500
RSS_GOAL_MIB = 160
RUN_TIMEOUT = 60
FIRST_FRAME = re.compile(r"\[main\] first frame: (\w+)")
# The stored account's host: a loopback address where nothing listens, so the
# client's connection attempt is refused at once and every run is the same.
UNREACHABLE_HOST = "127.0.0.2"


def progress(text):
    print("[startup_bench] " + text, file=sys.stderr, flush=True)


def process_tree(pid):
    """pid and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [pid]
    while todo:
        current = todo.pop()
        tree.append(current)
        todo.extend(children.get(current, []))
    return tree


def resident_kib(pid):
    total = 0
    for member in process_tree(pid):
        try:
            with open("/proc/%d/status" % member) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


class Xvfb:
    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode()

    def close(self):
        self.process.terminate()
        self.process.wait()


class Run:
    """One start of one program: its pid, start time and what was seen of it."""

    def __init__(self, stamp):
        self.stamp = stamp
        self.pid = None
        self.started = None  # seconds since the epoch
        self.mapped = None  # (seconds, RSS KiB)
        self.frames = {}  # screen -> (seconds, RSS KiB)
        self.lock = threading.Lock()

    def known_pid(self):
        """The program's pid once its stamp is written, else None. Call with the lock held."""
        if self.pid is None and os.path.exists(self.stamp):
            with open(self.stamp) as file:
                parts = file.read().split()
            if len(parts) == 2:
                self.started = float(parts[1].replace(",", "."))
                self.pid = int(parts[0])
        return self.pid


class WindowWatch:
    """The window watcher's lines, credited to the run in progress."""

    def __init__(self, executable, display):
        self.current = None
        self.process = subprocess.Popen([executable], env=dict(os.environ, DISPLAY=display),
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("the window watcher did not start")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            when_us, _window, pid = (int(part) for part in line.split())
            run = self.current
            if run is None:
                continue
            with run.lock:
                if run.mapped is not None or run.known_pid() is None:
                    continue
                if pid and pid not in process_tree(run.pid):
                    continue
                run.mapped = (when_us / 1e6, resident_kib(run.pid))

    def close(self):
        self.process.terminate()
        self.process.wait()


class Case:
    def __init__(self, label, screen, command, wanted_frame=None, prepare="", unprivileged=False):
        self.label = label
        self.unprivileged = unprivileged and os.geteuid() == 0
        self.screen = screen
        self.command = command
        self.wanted_frame = wanted_frame
        self.prepare = prepare
        self.runs = []


def run_once(case, args, display, watch):
    stamp_dir = tempfile.mkdtemp(prefix="startup-bench.")
    if case.unprivileged:
        os.chmod(stamp_dir, 0o777)
    stamp = os.path.join(stamp_dir, "stamp")
    # The stamp is written by the process that then becomes the program
    # (exec keeps the pid), right before it is started.
    launcher = case.prepare + 'echo "$$ $EPOCHREALTIME" > "$0"; exec "$@"'
    env = ["DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "QT_QUICK_BACKEND=software", "LIBGL_ALWAYS_SOFTWARE=1",
           "OSTREL_STARTUP_REPORT=1", "OSTREL_SERVICE_DOMAIN=localhost", "OSTREL_BENCH_SEED=" + args.seed,
           # The release check at start fails at once on a closed loopback port.
           "OSTREL_APPCAST_URL=https://127.0.0.1:9/appcast.xml"]
    command = [args.with_keyring, "--secret-service", "--", "env", *env, "bash", "-c", launcher, stamp,
               *case.command]
    if case.unprivileged:
        command = UNPRIVILEGED + command
    run = Run(stamp)
    watch_run = watch is not None
    if watch_run:
        watch.current = run
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)

    def read_stdout():
        for line in process.stdout:
            found = FIRST_FRAME.search(line)
            if found:
                seen = time.time()
                with run.lock:
                    if run.known_pid() is not None:
                        run.frames.setdefault(found.group(1), (seen, resident_kib(run.pid)))

    reader = threading.Thread(target=read_stdout, daemon=True)
    reader.start()
    deadline = time.monotonic() + RUN_TIMEOUT
    try:
        while True:
            with run.lock:
                run.known_pid()
                done = (run.mapped is not None or not watch_run) and (
                    case.wanted_frame is None or case.wanted_frame in run.frames)
            if done or process.poll() is not None or time.monotonic() > deadline:
                break
            time.sleep(0.01)
    finally:
        if watch_run:
            watch.current = None
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
        shutil.rmtree(stamp_dir, ignore_errors=True)
    case.runs.append(run)
    return run


def describe(run, case):
    parts = []
    if run.started is None:
        return "did not start"
    if run.mapped:
        parts.append("window %.0f ms" % ((run.mapped[0] - run.started) * 1000))
    if case.wanted_frame:
        frame = run.frames.get(case.wanted_frame)
        parts.append("frame %s" % ("%.0f ms, %.0f MiB" % ((frame[0] - run.started) * 1000, frame[1] / 1024)
                                     if frame else "not reported"))
    elif run.mapped:
        parts.append("%.0f MiB" % (run.mapped[1] / 1024))
    return ", ".join(parts) or "no window"


def summary(values, digits=0):
    if not values:
        return "—"
    text = "%.*f" % (digits, statistics.median(values))
    if len(values) > 1:
        text += " (%.*f–%.*f)" % (digits, min(values), digits, max(values))
    return text


def package_version(package):
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ostrel", required=True)
    parser.add_argument("--seed", required=True, help="the startup_seed program")
    parser.add_argument("--with-keyring", required=True, help="scripts/with-keyring")
    parser.add_argument("--window-watch", default="", help="the startup_window_watch program")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--clients", default=",".join(client[1] for client in OTHER_CLIENTS),
                        help="Debian packages of other clients to measure, when installed (default: all known)")
    parser.add_argument("--conversations", type=int, default=200)
    parser.add_argument("--messages-per-conversation", type=int, default=500)
    args = parser.parse_args()

    seed = ('"$OSTREL_BENCH_SEED" --jid bench@localhost --password bench-password --host %s '
            '--conversations %d --messages-per-conversation %d >&2 || exit 1; '
            % (UNREACHABLE_HOST, args.conversations, args.messages_per_conversation))
    messages = args.conversations * args.messages_per_conversation
    cases = [
        Case("Ostrel", "login screen", [args.ostrel], wanted_frame="login"),
        Case("Ostrel", "shell, signed in, %s messages in %d conversations" % (format(messages, ","), args.conversations),
             [args.ostrel], wanted_frame="shell", prepare=seed),
    ]
    wanted = [name for name in args.clients.split(",") if name]
    missing = []
    for label, package, command, refuses_root in OTHER_CLIENTS:
        if package not in wanted:
            continue
        version = package_version(package)
        if version is None or shutil.which(command[0]) is None:
            missing.append(package)
            continue
        cases.append(Case("%s %s" % (label, version.split("-")[0]), "first window", command,
                          unprivileged=refuses_root))
    if missing:
        progress("not installed, so not measured: %s (%s)" % (", ".join(missing), INSTALL_HINT))
    if not args.window_watch:
        progress("built without the window watcher (libxcb): only Ostrel's own report is measured")
        cases = [case for case in cases if case.wanted_frame]

    xvfb = Xvfb()
    watch = WindowWatch(args.window_watch, xvfb.display) if args.window_watch else None
    try:
        # One round to warm the page cache, not counted.
        for case in cases:
            progress("warm-up: %s, %s: %s" % (case.label, case.screen, describe(run_once(case, args, xvfb.display, watch), case)))
            case.runs.clear()
        for repetition in range(args.repetitions):
            # Interleaved, and each round starts with another program.
            shift = repetition % len(cases)
            for case in cases[shift:] + cases[:shift]:
                run = run_once(case, args, xvfb.display, watch)
                progress("%d/%d %s, %s: %s" % (repetition + 1, args.repetitions, case.label, case.screen,
                                                describe(run, case)))
    finally:
        if watch:
            watch.close()
        xvfb.close()

    print("Start-up on %s, %d cores, Xvfb 1280×800, software rendering, a fresh home for every start; "
          "median (range) of %d interleaved runs." % (os.uname().nodename, os.cpu_count(), args.repetitions))
    print()
    print("| Program | Screen | Start → window mapped, ms | Start → first frame, ms | RSS at that point, MiB |")
    print("|---|---|---|---|---|")
    shell_frame, shell_rss = [], []
    for case in cases:
        measured = [run for run in case.runs if run.started]
        mapped = [(run.mapped[0] - run.started) * 1000 for run in measured if run.mapped]
        frame_ms = []
        if case.wanted_frame:
            framed = [run for run in measured if case.wanted_frame in run.frames]
            frame_ms = [(run.frames[case.wanted_frame][0] - run.started) * 1000 for run in framed]
            rss = [run.frames[case.wanted_frame][1] / 1024 for run in framed]
        else:
            rss = [run.mapped[1] / 1024 for run in measured if run.mapped]
        if case.wanted_frame == "shell":
            shell_frame, shell_rss = frame_ms, rss
        print("| %s | %s | %s | %s | %s |" % (case.label, case.screen, summary(mapped),
                                             summary(frame_ms) if case.wanted_frame else "—", summary(rss)))
    print()
    print("Goals: shell first frame under %d ms: %s; resident memory there under %d MiB: %s."
          % (SHELL_GOAL_MS, verdict(shell_frame, SHELL_GOAL_MS, "ms"),
             RSS_GOAL_MIB, verdict(shell_rss, RSS_GOAL_MIB, "MiB")))
    print()
    print("Ostrel's first frame is the frame swapped on screen (its own report); the other programs are timed "
          "to their first mapped window, which comes before their first frame.")
    return 0


def verdict(values, goal, unit):
    if not values:
        return "not measured"
    median = statistics.median(values)
    return "%.0f %s, %s" % (median, unit, "met" if median < goal else "missed")


if __name__ == "__main__":
    sys.exit(main())
