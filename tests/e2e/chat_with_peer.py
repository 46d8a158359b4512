#!/usr/bin/python3
"""A conversation in the desktop client, as a person has it, from outside.

The real `ostrel` binary runs on a private X display against the local test
server, with a private keyring and D-Bus session (run this under
scripts/with-keyring --secret-service) and a private PulseAudio whose
microphone plays a tone. Signed in as alice, the test starts a chat with bob
through the new-chat dialog and writes to him; bob (ostrel-cli) receives the
text and answers; the answer shows in alice's conversation and as the
preview in her list; alice edits and then deletes her message and bob sees
both; alice records a voice message and bob receives an attachment that
plays.

On failure it keeps a screenshot, the accessibility tree and every program's
output in the artifacts folder and prints where they are.
"""

import json
import os
import ssl
import subprocess
import sys
import time
import urllib.request

from client import PASSWORD, client_environment, prepare, run_scenario, sign_in, step
from desktop import Desktop
from peer import CliAccount
from virtual_microphone import VirtualMicrophone

ONLINE_TITLE = "В сети"
FIRST_TEXT = "Is the 9:40 train still on?"
EDITED_TEXT = "Is the 9:45 train still on?"
REPLY_TEXT = "Yes, see you on platform 3"


def is_event(line, kind, peer):
    return line.get("kind") == "event" and line.get("type") == kind and line.get("peer") == peer


def wait_connected(listen):
    listen.wait_for(lambda line: line.get("kind") == "event" and line.get("type") == "connected", 60,
                    "its own connection")


def send_text(ui, desktop, text):
    field = ui.wait_for("Message", "text", timeout=30, where="(composer)")
    ui.type_into(field, text)
    desktop.key("Return")


def row_actions(ui, text, action):
    """Hovers the message row showing `text` and clicks one of its actions."""
    row_text = ui.wait_for(text, "label", timeout=30, where="(message row)")
    ui.hover(row_text)
    button = ui.wait_for(action, "button", timeout=10, where="(hover actions of %r)" % text)
    ui.click(button)


def fetch(url, ca_file, folder):
    context = ssl.create_default_context(cafile=ca_file)
    path = os.path.join(folder, "voice-received" + os.path.splitext(url)[1])
    with urllib.request.urlopen(url, context=context, timeout=30) as answer, open(path, "wb") as out:
        out.write(answer.read())
    return path


def playable_seconds(path):
    """The duration ffprobe reads after decoding the whole audio stream; 0 when it cannot."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=codec_name:format=duration", "-of", "json", path],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if probe.returncode != 0:
        raise AssertionError("ffprobe cannot read %s: %s" % (path, probe.stderr.decode(errors="replace")))
    info = json.loads(probe.stdout)
    codecs = [stream.get("codec_name") for stream in info.get("streams", [])]
    if "aac" not in codecs:
        raise AssertionError("%s holds %s, not AAC audio" % (path, codecs))
    decode = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
    if decode.returncode != 0 or decode.stderr.strip():
        raise AssertionError("%s does not decode cleanly: %s" % (path, decode.stderr.decode(errors="replace")))
    return float(info.get("format", {}).get("duration", 0))


def scenario(ui, desktop, app, alice_name, alice_jid, bob, microphone, args):
    sign_in(ui, alice_name, ONLINE_TITLE)

    step("the peer %s comes online" % bob.jid)
    listen = bob.listen()
    try:
        wait_connected(listen)

        step("starting a chat with %s through the new-chat dialog" % bob.jid)
        ui.click(ui.wait_for("New chat", "button", where="(panel header)"))
        ui.type_into(ui.wait_for("Name", "text", where="(new-chat dialog)"), bob.jid)
        # The search answers after a pause and the dialog grows or shrinks with
        # it: Start is clicked where it stands once the answer is in.
        ui.wait_for_any([("No matching users", "label"), (bob.jid.split("@")[0], None)], timeout=20)
        ui.click(ui.wait_for("Start", "button", where="(new-chat dialog)"))
        ui.wait_until_gone("Start", "button")

        step("typing a message and pressing Enter")
        seen = len(listen.lines())
        send_text(ui, desktop, FIRST_TEXT)
        ui.wait_for(FIRST_TEXT, "label", timeout=30, where="(alice's own message row)")
        step("the peer receives it")
        listen.wait_for(lambda line: is_event(line, "message", alice_jid) and line.get("body") == FIRST_TEXT, 90,
                        "the message %r from %s" % (FIRST_TEXT, alice_jid), after=seen)
    finally:
        listen.stop()

    step("the peer answers with ostrel-cli send")
    code, _ = bob.run("reply", "send", alice_jid, REPLY_TEXT, "--timeout", "60")
    if code != 0:
        raise AssertionError("the peer could not answer (exit %d); see %s" % (code, bob.folder))
    step("the answer shows in the conversation and as the list's preview")
    ui.wait_for(REPLY_TEXT, "label", timeout=60, where="(the peer's row in the conversation)")
    tile_name = bob.jid.split("@")[0]
    deadline = time.monotonic() + 30
    while REPLY_TEXT not in ui.wait_for(tile_name, "button", where="(conversation list)").description():
        if time.monotonic() > deadline:
            raise AssertionError("the tile of %s does not show the answer as its preview" % tile_name)
        time.sleep(0.3)

    listen = bob.listen()
    try:
        wait_connected(listen)

        step("editing the message: its Edit action, a new text, Enter")
        seen = len(listen.lines())
        row_actions(ui, FIRST_TEXT, "Edit")
        field = ui.wait_for("Message", "text")
        ui.click(field)
        desktop.key("ctrl+a")
        desktop.type_text(EDITED_TEXT)
        desktop.key("Return")
        ui.wait_for(EDITED_TEXT, "label", timeout=30, where="(the edited row)")
        listen.wait_for(lambda line: is_event(line, "edited", alice_jid) and line.get("body") == EDITED_TEXT, 60,
                        "the correction %r" % EDITED_TEXT, after=seen)

        step("deleting the message: Delete, then Click again to delete")
        seen = len(listen.lines())
        row_actions(ui, EDITED_TEXT, "Delete")
        ui.click(ui.wait_for("Click again to delete", "button", timeout=10))
        ui.wait_until_gone(EDITED_TEXT, "label", timeout=30)
        listen.wait_for(lambda line: is_event(line, "retracted", alice_jid), 60, "the retraction", after=seen)

        step("recording a voice message from the microphone")
        microphone.start_feeding()
        seen = len(listen.lines())
        ui.click(ui.wait_for("Attach", "button"))
        ui.click(ui.wait_for_any([("Voice message", "menu item"), ("Voice message", "button")])[1])
        shown = ui.wait_for_any([("1s", "label"), ("Microphone permission denied", None),
                                 ("Could not start recording", None)], timeout=20)
        if shown[0] != 0:
            raise AssertionError("recording did not start: %r" % shown[1].name)
        time.sleep(4)
        # The recording bar's send button stands above the message field's.
        ui.click(min(ui.find_all("Send", "button"), key=lambda button: button.extents()[1]))
        ui.wait_until_gone("Cancel", "button", timeout=20)
        voice = listen.wait_for(lambda line: is_event(line, "message", alice_jid) and line.get("attachmentUrl"), 90,
                                "the voice message", after=seen)
    finally:
        listen.stop()

    url = voice["attachmentUrl"]
    step("the peer's attachment %s plays" % url)
    if voice.get("attachmentMime") != "audio/mp4":
        raise AssertionError("the voice message came as %s" % voice.get("attachmentMime"))
    seconds = playable_seconds(fetch(url, os.path.join(args.server_dir, "ca.crt"), args.artifacts))
    if seconds < 2:
        raise AssertionError("the voice message lasts only %.1f s" % seconds)
    step("it lasts %.1f s" % seconds)
    app.check_alive()


def main():
    prepared = prepare(__doc__.split("\n\n")[0])
    if prepared is None:
        return 2
    args, alice_name, alice_jid, bob_jid = prepared

    with Desktop(args.artifacts) as desktop, VirtualMicrophone(os.path.join(args.artifacts, "pulse")) as microphone:
        env = microphone.environment(client_environment(desktop, args.server_dir))
        bob = CliAccount(args.cli, bob_jid, PASSWORD, os.path.join(args.artifacts, "peer"), env)
        return run_scenario(args, desktop, env, bob, lambda ui, app: scenario(
            ui, desktop, app, alice_name, alice_jid, bob, microphone, args))


if __name__ == "__main__":
    sys.exit(main())
