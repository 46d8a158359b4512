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

import os
import sys
import time

from client import PASSWORD, client_environment, prepare, run_scenario, sign_in, step
from desktop import Desktop
from peer import CliAccount, session_of

ONLINE_TITLE = "В сети"
AWAY_TITLE = "Отошёл"


def scenario(ui, app, alice_name, alice_jid, bob):
    sign_in(ui, alice_name, ONLINE_TITLE)
    status_button = "Status: " + ONLINE_TITLE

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
    prepared = prepare(__doc__.split("\n\n")[0])
    if prepared is None:
        return 2
    args, alice_name, alice_jid, bob_jid = prepared

    with Desktop(args.artifacts) as desktop:
        env = client_environment(desktop, args.server_dir)
        bob = CliAccount(args.cli, bob_jid, PASSWORD, os.path.join(args.artifacts, "peer"), env)
        return run_scenario(args, desktop, env, bob, lambda ui, app: scenario(ui, app, alice_name, alice_jid, bob))


if __name__ == "__main__":
    sys.exit(main())
