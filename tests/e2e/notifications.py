#!/usr/bin/python3
"""Notifications of the desktop client, from outside, against fake desktop services.

The real `ostrel` binary runs on a private X display against the local test
server, with a private keyring and D-Bus session (run this under
scripts/with-keyring --secret-service). A fake notification server that
offers inline replies (python3-dbusmock) owns the notification service on
that session bus, and a fake logind sits on a private bus that the client
takes for the system bus. Signed in as alice: bob writes while no chat is
open, and exactly one notification shows his name and text; clicking it
opens his chat, which withdraws it; his next message, in the open chat of
the focused window, notifies nothing; carol writes, and a reply typed into
her notification reaches carol, not bob; a wake from sleep makes the client
start a new connection at once.

On failure it keeps a screenshot, the accessibility tree and every program's
output in the artifacts folder and prints where they are.
"""

import os
import sys
import time

from client import PASSWORD, client_environment, prepare, run_scenario, sign_in, step
from desktop import Desktop
from desktop_services import Logind, NotificationServer, PrivateSystemBus
from peer import CliAccount, add_user, unique_user

ONLINE_TITLE = "В сети"
FIRST_TEXT = "Are you coming to the rehearsal?"
SECOND_TEXT = "It starts at seven"
CAROL_TEXT = "Can you bring the sheet music & the stand?"
# The server reads markup in bodies: peer text comes escaped.
CAROL_BODY = "Can you bring the sheet music &amp; the stand?"
REPLY_TEXT = "Yes, all of it"
RESUME_LINE = "[reconnect] system resume"


def wait_until(condition, timeout, what, alive):
    deadline = time.monotonic() + timeout
    while True:
        alive()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("%s did not happen within %d s" % (what, timeout))
        time.sleep(0.1)


def send(peer, to_jid, text, name):
    # The peer needs alice's published key; right after sign-in it may still be on its way.
    for attempt in range(1, 4):
        code, _ = peer.run("%s-%d" % (name, attempt), "send", to_jid, text, "--timeout", "60")
        if code == 0:
            return
        step("send ended with %d, trying again" % code)
        time.sleep(3)
    raise AssertionError("%s could not send to %s (exit %d); see %s" % (peer.jid, to_jid, code, peer.folder))


def is_message(line, sender, body):
    return (line.get("kind") == "event" and line.get("type") == "message" and line.get("peer") == sender
            and line.get("body") == body)


def check_notification(notification, title, body):
    problems = []
    if notification["summary"] != title:
        problems.append("title %r, not %r" % (notification["summary"], title))
    if notification["body"] != body:
        problems.append("body %r, not %r" % (notification["body"], body))
    if notification["actions"][:2] != ["default", "Open"] or "inline-reply" not in notification["actions"]:
        problems.append("actions %r without the click and the inline reply" % notification["actions"])
    if notification["app_name"] != "Ostrel":
        problems.append("app name %r" % notification["app_name"])
    if problems:
        raise AssertionError("the notification has " + "; ".join(problems))


def log_lines(app):
    with open(app.stdout_path, encoding="utf-8", errors="replace") as out:
        return out.read().splitlines()


def scenario(ui, desktop, app, alice_name, alice_jid, bob, carol, server, logind):
    sign_in(ui, alice_name, ONLINE_TITLE)
    bob_name = bob.jid.split("@")[0]
    carol_name = carol.jid.split("@")[0]

    step("bob writes while no chat is open")
    send(bob, alice_jid, FIRST_TEXT, "first")
    shown = wait_until(server.notifications, 60, "a notification of bob's message", app.check_alive)
    time.sleep(2)  # a second one would come now
    shown = server.notifications()
    if len(shown) != 1:
        raise AssertionError("%d notifications for one message: %r" % (len(shown), shown))
    check_notification(shown[0], bob_name, FIRST_TEXT)
    bob_notification = shown[0]["id"]

    step("clicking the notification opens bob's chat")
    server.click(bob_notification)
    ui.wait_for(FIRST_TEXT, "label", timeout=30, where="(bob's message in the opened chat)")
    field = ui.wait_for("Message", "text", timeout=30, where="(composer of the opened chat)")
    step("the notification of the chat now read is withdrawn")
    wait_until(lambda: [bob_notification] in server.calls("CloseNotification"), 30,
               "the withdrawal of bob's notification", app.check_alive)

    step("bob writes into the open chat of the focused window: no notification")
    ui.click(field)
    send(bob, alice_jid, SECOND_TEXT, "second")
    ui.wait_for(SECOND_TEXT, "label", timeout=60, where="(bob's second message in the open chat)")
    time.sleep(2)
    if len(server.notifications()) != 1:
        raise AssertionError("a message in the open, focused chat notified: %r" % server.notifications()[1:])

    step("carol writes; her notification takes a reply")
    listen = carol.listen()
    try:
        listen.wait_for(lambda line: line.get("kind") == "event" and line.get("type") == "connected", 60,
                        "carol's own connection")
        send(carol, alice_jid, CAROL_TEXT, "carol")
        shown = wait_until(lambda: server.notifications()[1:], 60, "a notification of carol's message",
                           app.check_alive)
        check_notification(shown[0], carol_name, CAROL_BODY)
        if shown[0]["replaces_id"]:
            raise AssertionError("carol's notification replaced another one: %r" % shown[0])
        seen = len(listen.lines())
        server.reply(shown[0]["id"], REPLY_TEXT)
        step("the reply reaches carol")
        listen.wait_for(lambda line: is_message(line, alice_jid, REPLY_TEXT), 60,
                        "the reply %r from %s" % (REPLY_TEXT, alice_jid), after=seen)
    finally:
        listen.stop()

    step("the computer wakes from sleep: the client connects anew at once")
    before = len(log_lines(app))
    woke = time.monotonic()
    logind.sleep_and_wake()
    wait_until(lambda: any(RESUME_LINE in line for line in log_lines(app)[before:]), 1,
               "a new connection on waking", app.check_alive)
    step("reconnecting after %.2f s" % (time.monotonic() - woke))
    step("the new connection carries messages: bob writes after the wake")
    send(bob, alice_jid, "after the wake", "after-wake")
    ui.wait_for("after the wake", "label", timeout=60, where="(bob's message after the wake)")
    app.check_alive()


def main():
    prepared = prepare(__doc__.split("\n\n")[0])
    if prepared is None:
        return 2
    args, alice_name, alice_jid, bob_jid = prepared
    carol_jid = unique_user("carol") + "@localhost"
    add_user(args.server_script, args.server_dir, carol_jid, PASSWORD)

    with Desktop(args.artifacts) as desktop:
        services = os.path.join(args.artifacts, "services")
        os.makedirs(services)
        server = NotificationServer(services, ["body", "body-markup", "actions", "inline-reply"])
        system_bus = PrivateSystemBus(services)
        try:
            logind = Logind(services, system_bus)
            try:
                env = client_environment(desktop, args.server_dir)
                env["DBUS_SYSTEM_BUS_ADDRESS"] = system_bus.address
                bob = CliAccount(args.cli, bob_jid, PASSWORD, os.path.join(args.artifacts, "peer"), env)
                carol = CliAccount(args.cli, carol_jid, PASSWORD, os.path.join(args.artifacts, "carol"), env)
                return run_scenario(args, desktop, env, bob, lambda ui, app: scenario(
                    ui, desktop, app, alice_name, alice_jid, bob, carol, server, logind))
            finally:
                logind.close()
        finally:
            system_bus.close()
            server.close()


if __name__ == "__main__":
    sys.exit(main())
