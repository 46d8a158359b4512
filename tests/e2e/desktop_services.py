"""Fake desktop services for one test: python3-dbusmock templates (a
notification server, logind) on the test's private buses.

The notification server runs on the test's own session bus
(scripts/with-keyring); logind on a D-Bus daemon started here that stands in
for the system bus (the client finds it through DBUS_SYSTEM_BUS_ADDRESS).
Each service records the calls it receives and emits signals on request.
"""

import os
import subprocess
import time

from gi.repository import Gio, GLib

MOCK_INTERFACE = "org.freedesktop.DBus.Mock"
# Debian's python3-dbusmock belongs to the system's Python.
PYTHON = "/usr/bin/python3"


def _connect(address):
    if address is None:
        return Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


class PrivateSystemBus:
    """A D-Bus daemon of the test's own in the place of the system bus."""

    def __init__(self, log_dir):
        self._log = open(os.path.join(log_dir, "system-bus.log"), "wb")
        self._daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=self._log)
        self.address = self._daemon.stdout.readline().decode().strip()
        if not self.address:
            raise RuntimeError("the private system bus did not start (see %s)" % self._log.name)

    def close(self):
        if self._daemon.poll() is None:
            self._daemon.terminate()
            self._daemon.wait(timeout=10)
        self._log.close()


class FakeService:
    """One python3-dbusmock template, owning `bus_name` with its main object at `path`."""

    def __init__(self, template, bus_name, path, log_dir, parameters=None, system_bus_address=None):
        self.bus_name = bus_name
        self.path = path
        arguments = [PYTHON, "-m", "dbusmock", "--template", template]
        if parameters:
            arguments += ["--parameters", parameters]
        env = dict(os.environ)
        if system_bus_address:
            env["DBUS_SYSTEM_BUS_ADDRESS"] = system_bus_address
            arguments.append("--system")
        else:
            arguments.append("--session")
        # It logs every call it receives.
        self._log = open(os.path.join(log_dir, template + ".log"), "wb")
        self._process = subprocess.Popen(arguments, env=env, stdout=self._log, stderr=subprocess.STDOUT)
        self._bus = _connect(system_bus_address)
        deadline = time.monotonic() + 30
        while not self._has_owner():
            if self._process.poll() is not None:
                raise RuntimeError("the fake %s exited with %s (see %s)"
                                   % (template, self._process.returncode, self._log.name))
            if time.monotonic() > deadline:
                raise RuntimeError("the fake %s never took the name %s" % (template, bus_name))
            time.sleep(0.05)

    def _has_owner(self):
        reply = self._bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", GLib.Variant("(s)", (self.bus_name,)),
                                    GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 2000, None)
        return reply.unpack()[0]

    def _mock(self, method, arguments, reply_type=None):
        return self._bus.call_sync(self.bus_name, self.path, MOCK_INTERFACE, method, arguments,
                                   GLib.VariantType(reply_type) if reply_type else None,
                                   Gio.DBusCallFlags.NONE, 5000, None)

    def calls(self, method):
        """The arguments of every call of `method` so far, as Python values."""
        reply = self._mock("GetMethodCalls", GLib.Variant("(s)", (method,)), "(a(tav))")
        return [list(arguments) for _, arguments in reply.unpack()[0]]

    def emit(self, interface, name, signature, arguments):
        """Emits a signal from the main object; `signature` lists one basic type per argument."""
        values = [GLib.Variant(kind, value) for kind, value in zip(signature, arguments)]
        self._mock("EmitSignal", GLib.Variant("(sssav)", (interface, name, signature, values)))

    def close(self):
        if self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._log.close()


class NotificationServer(FakeService):
    """A desktop notification server with the given capabilities."""

    INTERFACE = "org.freedesktop.Notifications"

    def __init__(self, log_dir, capabilities):
        super().__init__("notification_daemon", "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         log_dir, parameters='{"capabilities": "%s"}' % " ".join(capabilities))

    def notifications(self):
        """Every Notify call as a dict of its fields, each with the id the server answered."""
        shown = []
        next_id = 1
        for app_name, replaces_id, icon, summary, body, actions, hints, timeout in self.calls("Notify"):
            # The fake numbers new notifications from 1 and keeps the id of a replaced one.
            if replaces_id:
                notification_id = replaces_id
            else:
                notification_id = next_id
                next_id += 1
            shown.append({"id": notification_id, "app_name": app_name, "replaces_id": replaces_id, "icon": icon,
                          "summary": summary, "body": body, "actions": list(actions), "hints": dict(hints),
                          "timeout": timeout})
        return shown

    def click(self, notification_id):
        self.emit(self.INTERFACE, "ActionInvoked", "us", [notification_id, "default"])

    def reply(self, notification_id, text):
        self.emit(self.INTERFACE, "NotificationReplied", "us", [notification_id, text])


class Logind(FakeService):
    """logind's manager on the private system bus."""

    INTERFACE = "org.freedesktop.login1.Manager"

    def __init__(self, log_dir, system_bus):
        super().__init__("logind", "org.freedesktop.login1", "/org/freedesktop/login1", log_dir,
                         system_bus_address=system_bus.address)

    def sleep_and_wake(self):
        self.emit(self.INTERFACE, "PrepareForSleep", "b", [True])
        self.emit(self.INTERFACE, "PrepareForSleep", "b", [False])
