"""The desktop client under test: its process, its environment, signing in."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

import traceback

from accessible_ui import AccessibleApp
from peer import add_user, server_address, unique_user

PASSWORD = "e2e-password"

_started = time.monotonic()


def step(text):
    print("[e2e %6.1fs] %s" % (time.monotonic() - _started, text), flush=True)


class AppProcess:
    """The client under test, its output kept in the artifacts folder."""

    def __init__(self, executable, environment, artifacts):
        self.stdout_path = os.path.join(artifacts, "ostrel.stdout.log")
        self.stderr_path = os.path.join(artifacts, "ostrel.stderr.log")
        self._out = open(self.stdout_path, "wb")
        self._err = open(self.stderr_path, "wb")
        self.process = subprocess.Popen([executable], env=environment, stdout=self._out, stderr=self._err)
        self.pid = self.process.pid

    def check_alive(self):
        code = self.process.poll()
        if code is not None:
            raise AssertionError("ostrel exited with %s; see %s" % (code, self.stderr_path))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._out.close()
        self._err.close()


def client_environment(desktop, server_dir):
    env = desktop.environment()
    env.update({
        # The port the test server chose; the accounts stay name@localhost.
        "OSTREL_SERVICE_DOMAIN": server_address(server_dir),
        "OSTREL_UPLOAD_SERVICE": "upload.localhost",
        "SSL_CERT_FILE": os.path.join(server_dir, "ca.crt"),
        # The release feed on a closed loopback port: the check at start
        # fails at once and the test never reaches outside the machine.
        "OSTREL_APPCAST_URL": "https://127.0.0.1:9/appcast.xml",
        # A fixed scale, so the extents the tree reports are the pixels the pointer hits.
        "QT_SCALE_FACTOR": "1",
        "QT_ENABLE_HIGHDPI_SCALING": "0",
    })
    return env


def sign_in(ui, user_name, status_title):
    """From the login screen to the shell, past the one-time recovery code."""
    ui.root()
    step("the login screen is shown")
    username = ui.wait_for("Username", "text", timeout=60, where="(login screen)")
    # Qt withholds the accessible name of a field while it hides what is
    # typed (AT-SPI shows it nameless, as a password text): then the login
    # screen's only password field is the one.
    password = ui.wait_for_any([("Password", "text"), (None, "password text")])[1]
    ui.wait_for("Sign in", "button")

    step("typing %r and the password, then pressing Sign in" % user_name)
    # A bare user name: the login screen completes it with the service domain.
    ui.type_into(username, user_name)
    ui.type_into(password, PASSWORD)
    ui.click(ui.wait_for("Sign in", "button"))

    step("the shell shows the own status in the footer")
    ui.wait_for("Status: " + status_title, "button", timeout=60, where="(footer after sign-in)")

    # A new account gets a key once signed in, and its recovery code is shown once, modally.
    step("the recovery code is shown: pressing I saved it")
    ui.click(ui.wait_for("I saved it", "button", timeout=90, where="(recovery code dialog)"))
    ui.wait_until_gone("I saved it", "button")


def report_failure(ui, desktop, app, artifacts, peer_folder):
    """Keeps what the test saw and prints where it is."""
    picture = os.path.join(artifacts, "failure.png")
    tree = os.path.join(artifacts, "accessibility-tree.txt")
    with open(tree, "w") as file:
        file.write(ui.dump() + "\n")
    saved = desktop.screenshot(picture)
    print("FAILED. What the test saw is kept in %s:" % artifacts)
    print("  screen:             %s" % (picture if saved else "(no screenshot could be taken)"))
    print("  accessibility tree: %s" % tree)
    print("  ostrel output:      %s, %s" % (app.stdout_path, app.stderr_path))
    print("  peer output:        %s" % peer_folder)


def prepare(description):
    """The test's arguments, a fresh artifacts folder and two new accounts on the
    test server: (arguments, alice's user name, alice's JID, bob's JID); None
    when not run under a private keyring."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--app", required=True, help="the ostrel executable")
    parser.add_argument("--cli", required=True, help="the ostrel-cli executable")
    parser.add_argument("--server-dir", required=True, help="folder of the running test server")
    parser.add_argument("--server-script", required=True, help="scripts/test-server")
    parser.add_argument("--artifacts", required=True, help="folder for logs and failure pictures")
    args = parser.parse_args()

    if os.environ.get("OSTREL_TEST_KEYRING") != "secret-service":
        print("run this under scripts/with-keyring --secret-service", file=sys.stderr)
        return None
    shutil.rmtree(args.artifacts, ignore_errors=True)
    os.makedirs(args.artifacts)

    alice_name = unique_user("alice")
    alice_jid = alice_name + "@localhost"
    bob_jid = unique_user("bob") + "@localhost"
    for jid in (alice_jid, bob_jid):
        add_user(args.server_script, args.server_dir, jid, PASSWORD)
    return args, alice_name, alice_jid, bob_jid


def run_scenario(args, desktop, env, bob, scenario):
    """Starts the client, runs `scenario(ui, app)` and keeps what it saw on
    failure; returns the exit code."""
    step("starting %s on display %s" % (args.app, desktop.display))
    app = AppProcess(args.app, env, args.artifacts)
    ui = AccessibleApp(desktop, app.pid, "ostrel", alive=app.check_alive)
    try:
        scenario(ui, app)
    except Exception:
        traceback.print_exc()
        report_failure(ui, desktop, app, args.artifacts, bob.folder)
        return 1
    finally:
        app.stop()
    step("passed")
    return 0
