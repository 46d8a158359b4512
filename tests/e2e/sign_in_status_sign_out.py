#!/usr/bin/python3
"""The desktop client as a person uses it, from outside.

The real `ostrel` binary runs on a private X display against the local test
server, with a private keyring and D-Bus session (run this under
scripts/with-keyring --secret-service). Everything is done through the
accessibility tree and the X pointer and keyboard: sign in, see the own
status in the footer, change it and see a second account (ostrel-cli listen)
receive it, sign out and see the login screen again.

On failure it keeps a screenshot, the accessibility tree and every program's
output in the artifacts folder and prints where they are.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import traceback

from accessible_ui import AccessibleApp
from desktop import Desktop
from peer import CliAccount, add_user, session_of, unique_user

PASSWORD = "e2e-password"
ONLINE_TITLE = "В сети"
AWAY_TITLE = "Отошёл"

started = time.monotonic()


def step(text):
    print("[e2e %6.1fs] %s" % (time.monotonic() - started, text), flush=True)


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
        "OSTREL_SERVICE_DOMAIN": "localhost",
        "OSTREL_UPLOAD_SERVICE": "upload.localhost",
        "SSL_CERT_FILE": os.path.join(server_dir, "ca.crt"),
        # A fixed scale, so the extents the tree reports are the pixels the pointer hits.
        "QT_SCALE_FACTOR": "1",
        "QT_ENABLE_HIGHDPI_SCALING": "0",
    })
    return env


def scenario(ui, app, alice_name, alice_jid, bob):
    ui.root()
    step("the login screen is shown")
    username = ui.wait_for("Username", "text", timeout=60, where="(login screen)")
    # Qt withholds the accessible name of a field while it hides what is
    # typed (AT-SPI shows it nameless, as a password text): then the login
    # screen's only password field is the one.
    password = ui.wait_for_any([("Password", "text"), (None, "password text")])[1]
    ui.wait_for("Sign in", "button")

    step("typing %r and the password, then pressing Sign in" % alice_name)
    # A bare user name: the login screen completes it with the service domain.
    ui.type_into(username, alice_name)
    ui.type_into(password, PASSWORD)
    ui.click(ui.wait_for("Sign in", "button"))

    status_button = "Status: " + ONLINE_TITLE
    step("the shell shows the own status in the footer")
    ui.wait_for(status_button, "button", timeout=60, where="(footer after sign-in)")

    # A new account gets a key once signed in, and its recovery code is shown once, modally.
    step("the recovery code is shown: pressing I saved it")
    ui.click(ui.wait_for("I saved it", "button", timeout=90, where="(recovery code dialog)"))
    ui.wait_until_gone("I saved it", "button")

    step("the peer %s writes to %s" % (bob.jid, alice_jid))
    # The peer needs alice's published key; right after sign-in it may still be on its way.
    for attempt in range(1, 4):
        code, _ = bob.run("send-%d" % attempt, "send", alice_jid, "hello from the peer", "--timeout", "60")
        if code == 0:
            break
        step("send ended with %d, trying again" % code)
        time.sleep(3)
    else:
        raise AssertionError("the peer could not send a message to %s (exit %d); see %s" % (alice_jid, code, bob.folder))
    peer_tile = bob.jid.split("@")[0]
    step("the conversation with %s shows in the list" % peer_tile)
    ui.wait_for(peer_tile, "button", timeout=60, where="(conversation list)")

    step("the peer starts listening; the two accounts subscribe to each other's presence")
    listen = bob.listen()
    try:
        listen.wait_for(lambda line: (session_of(line, alice_jid) or {}).get("isOnline") is True, 60,
                        "%s online" % alice_jid)

        step("opening the status popup and choosing %s" % AWAY_TITLE)
        seen_before_status = len(listen.lines())
        ui.click(ui.wait_for(status_button, "button"))
        # The rows are menu items; Qt 6.4's buttons report their own role
        # (push button) over the one the view sets, so either is taken.
        ui.click(ui.wait_for_any([(AWAY_TITLE, "menu item"), (AWAY_TITLE, "button")])[1])
        ui.wait_for("Status: " + AWAY_TITLE, "button", where="(footer after choosing a status)")
        ui.wait_until_gone(AWAY_TITLE)

        step("the peer receives the new status")
        listen.wait_for(lambda line: line.get("kind") == "event" and line.get("type") == "presence"
                        and line.get("peer") == alice_jid, 30, "a presence event from %s" % alice_jid,
                        after=seen_before_status)
        away = listen.wait_for(
            lambda line: (session_of(line, alice_jid) or {}).get("standardId") == "away", 30,
            "%s with the standard status away" % alice_jid, after=seen_before_status)
        session = session_of(away, alice_jid)
        if session.get("show") != "away" or not session.get("isOnline"):
            raise AssertionError("the peer stores %s as %s" % (alice_jid, session))

        step("signing out: the footer's Sign out, then the dialog's Sign out")
        footer_sign_out = ui.wait_for("Sign out", "button", where="(footer)")
        ui.click(footer_sign_out)
        dialog_sign_out = ui.wait_for_another(footer_sign_out, where="(sign-out dialog)")
        ui.wait_for("Cancel", "button", where="(sign-out dialog)")
        seen_before_sign_out = len(listen.lines())
        ui.click(dialog_sign_out)

        step("the login screen is back")
        ui.wait_for("Username", "text", timeout=30, where="(login screen after sign-out)")
        ui.wait_for("Sign in", "button")
        ui.wait_until_gone("Status: " + AWAY_TITLE, "button")

        step("the peer sees %s go offline" % alice_jid)
        listen.wait_for(lambda line: (session_of(line, alice_jid) or {}).get("isOnline") is False, 30,
                        "%s offline after the sign-out" % alice_jid, after=seen_before_sign_out)
    finally:
        code = listen.stop()
        if code != 0:
            step("the peer's listen ended with %s" % code)
    app.check_alive()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", required=True, help="the ostrel executable")
    parser.add_argument("--cli", required=True, help="the ostrel-cli executable")
    parser.add_argument("--server-dir", required=True, help="folder of the running test server")
    parser.add_argument("--server-script", required=True, help="scripts/test-server")
    parser.add_argument("--artifacts", required=True, help="folder for logs and failure pictures")
    args = parser.parse_args()

    if os.environ.get("OSTREL_TEST_KEYRING") != "secret-service":
        print("run this under scripts/with-keyring --secret-service", file=sys.stderr)
        return 2
    shutil.rmtree(args.artifacts, ignore_errors=True)
    os.makedirs(args.artifacts)

    alice_name = unique_user("alice")
    alice_jid = alice_name + "@localhost"
    bob_jid = unique_user("bob") + "@localhost"
    for jid in (alice_jid, bob_jid):
        add_user(args.server_script, args.server_dir, jid, PASSWORD)

    with Desktop(args.artifacts) as desktop:
        env = client_environment(desktop, args.server_dir)
        bob = CliAccount(args.cli, bob_jid, PASSWORD, os.path.join(args.artifacts, "peer"), env)
        step("starting %s on display %s" % (args.app, desktop.display))
        app = AppProcess(args.app, env, args.artifacts)
        ui = AccessibleApp(desktop, app.pid, "ostrel", alive=app.check_alive)
        try:
            scenario(ui, app, alice_name, alice_jid, bob)
        except Exception:
            traceback.print_exc()
            picture = os.path.join(args.artifacts, "failure.png")
            tree = os.path.join(args.artifacts, "accessibility-tree.txt")
            with open(tree, "w") as file:
                file.write(ui.dump() + "\n")
            saved = desktop.screenshot(picture)
            print("FAILED. What the test saw is kept in %s:" % args.artifacts)
            print("  screen:             %s" % (picture if saved else "(no screenshot could be taken)"))
            print("  accessibility tree: %s" % tree)
            print("  ostrel output:      %s, %s" % (app.stdout_path, app.stderr_path))
            print("  peer output:        %s" % bob.folder)
            return 1
        finally:
            app.stop()
    step("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
