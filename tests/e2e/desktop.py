"""A private desktop for one test: an X display (Xvfb) and the accessibility bus.

Runs inside a D-Bus session of its own (scripts/with-keyring), so the
accessibility bus started here serves only the programs of this test.
"""

import os
import shutil
import subprocess
import time

from gi.repository import Gio, GLib

AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SCREEN_SIZE = "1280x800x24"


class DesktopError(RuntimeError):
    pass


def _session_bus_has_name(name):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                          Gio.DBusCallFlags.NONE, 2000, None)
    return reply.unpack()[0]


class Desktop:
    """Xvfb on a free display number, and AT-SPI's bus launcher on the session bus."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.display = None
        self._xvfb = None
        self._bus_launcher = None

    def __enter__(self):
        self._start_xvfb()
        self._start_accessibility_bus()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def environment(self):
        """What a program needs to show its window here and to be seen on the accessibility bus."""
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return env

    def _start_xvfb(self):
        # Xvfb picks a free display itself and writes its number once it accepts clients.
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.log_dir, "xvfb.log"), "wb")
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN_SIZE, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise DesktopError("Xvfb did not start (see %s)" % log.name)
        self.display = ":" + number.decode().strip()

    def _start_accessibility_bus(self):
        # Toolkits ask the session bus's org.a11y.Bus for the accessibility
        # bus; starting the launcher ourselves keeps it under this test's control.
        env = dict(os.environ, DISPLAY=self.display)
        log = open(os.path.join(self.log_dir, "at-spi-bus-launcher.log"), "wb")
        self._bus_launcher = subprocess.Popen([AT_SPI_BUS_LAUNCHER, "--launch-immediately"], env=env,
                                              stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not _session_bus_has_name("org.a11y.Bus"):
            if self._bus_launcher.poll() is not None:
                raise DesktopError("at-spi-bus-launcher exited with %s (see %s)"
                                   % (self._bus_launcher.returncode, log.name))
            if time.monotonic() > deadline:
                raise DesktopError("the accessibility bus did not come up")
            time.sleep(0.05)
        # pyatspi finds the accessibility bus through the display and the session bus.
        os.environ["DISPLAY"] = self.display

    def screenshot(self, path):
        """Saves the whole screen as PNG; returns whether it worked."""
        if not self.display or shutil.which("import") is None:
            return False
        result = subprocess.run(["import", "-display", self.display, "-window", "root", path],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        return result.returncode == 0 and os.path.exists(path)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=self.display), check=True,
                       stdout=subprocess.DEVNULL, timeout=30)

    def click(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def move(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y))

    def type_text(self, text):
        self.xdotool("type", "--delay", "30", "--", text)

    def key(self, *names):
        self.xdotool("key", *names)

    def close(self):
        for process in (self._bus_launcher, self._xvfb):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
