"""Accounts on the test server, and a second account run by ostrel-cli."""

import json
import os
import signal
import subprocess
import threading
import time
import uuid


def unique_user(prefix):
    return prefix + uuid.uuid4().hex[:10]


def server_address(server_dir):
    """The address clients connect to: localhost and the port the test server chose."""
    with open(os.path.join(server_dir, "port")) as file:
        return "localhost:" + file.read().strip()


def add_user(server_script, server_dir, jid, password):
    subprocess.run([server_script, "adduser", server_dir, jid, password], check=True,
                   stdout=subprocess.DEVNULL, timeout=60)


class CliAccount:
    """One account driven by ostrel-cli, with its own store and password file."""

    def __init__(self, cli, jid, password, folder, environment):
        self.cli = cli
        self.jid = jid
        self.folder = folder
        self.environment = environment
        os.makedirs(folder, exist_ok=True)
        self.password_file = os.path.join(folder, "password")
        with open(self.password_file, "w") as file:
            file.write(password + "\n")

    def arguments(self, *command):
        # The server the desktop client is pointed at (see client_environment).
        host = self.environment["OSTREL_SERVICE_DOMAIN"]
        return [self.cli, "--jid", self.jid, "--password-file", self.password_file, "--host", host,
                "--data-dir", os.path.join(self.folder, "data"), "--memory-secrets", *command]

    def run(self, name, *command, timeout=120):
        """Runs one command to its end; returns (exit code, stdout); the output is kept in the folder."""
        stdout_path = os.path.join(self.folder, name + ".stdout.log")
        stderr_path = os.path.join(self.folder, name + ".stderr.log")
        with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
            result = subprocess.run(self.arguments(*command), env=self.environment, stdout=out, stderr=err,
                                    timeout=timeout)
        with open(stdout_path, encoding="utf-8", errors="replace") as out:
            return result.returncode, out.read()

    def listen(self):
        return Listener(self)


class Listener:
    """`ostrel-cli listen`: every JSON line it prints, as it arrives."""

    def __init__(self, account):
        self.stderr_path = os.path.join(account.folder, "listen.stderr.log")
        self.stdout_path = os.path.join(account.folder, "listen.stdout.log")
        self._stderr = open(self.stderr_path, "wb")
        self._process = subprocess.Popen(account.arguments("listen"), env=account.environment,
                                         stdout=subprocess.PIPE, stderr=self._stderr)
        self._lines = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        with open(self.stdout_path, "wb") as copy:
            for raw in self._process.stdout:
                copy.write(raw)
                copy.flush()
                try:
                    line = json.loads(raw)
                except ValueError:
                    line = {"kind": "not json", "text": raw.decode(errors="replace")}
                with self._lock:
                    self._lines.append(line)

    def lines(self):
        with self._lock:
            return list(self._lines)

    def wait_for(self, match, timeout, what, after=0):
        """The first line from index `after` on that matches."""
        deadline = time.monotonic() + timeout
        while True:
            for line in self.lines()[after:]:
                if match(line):
                    return line
            if self._process.poll() is not None:
                raise AssertionError("the peer's listen ended (exit %s) before %s; see %s"
                                     % (self._process.returncode, what, self.stderr_path))
            if time.monotonic() > deadline:
                raise AssertionError("the peer never saw %s within %d s; see %s and %s"
                                     % (what, timeout, self.stdout_path, self.stderr_path))
            time.sleep(0.2)

    def stop(self, timeout=30):
        """Ends listen the way a user does (SIGTERM); returns its exit code."""
        if self._process.poll() is None:
            self._process.send_signal(signal.SIGTERM)
            try:
                self._process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
                return None
        self._reader.join(timeout=5)
        self._stderr.close()
        return self._process.returncode


def session_of(line, peer):
    """The conversation with `peer` in a controller state line, or None."""
    if line.get("kind") != "state":
        return None
    for session in line.get("sessions", []):
        if session.get("remoteJid") == peer:
            return session
    return None
