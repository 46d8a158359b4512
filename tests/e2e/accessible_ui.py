"""Finds a program's items through AT-SPI, the way a screen reader sees them,
and acts on them through the X display, the way a person would: the pointer
clicks where an item is drawn and the keyboard types into what has focus."""

import time

import pyatspi

ROLE_NAMES = {
    "button": {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON},
    "text": {pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY},
    "password text": {pyatspi.ROLE_PASSWORD_TEXT},
    "menu item": {pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM},
    "check box": {pyatspi.ROLE_CHECK_BOX},
    "label": {pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC},
}


class UiTimeout(AssertionError):
    pass


class Item:
    """One accessible item as found at one moment."""

    def __init__(self, accessible):
        self.accessible = accessible
        self.name = accessible.name or ""
        self.role = accessible.getRoleName()

    def extents(self):
        box = self.accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def centre(self):
        x, y, width, height = self.extents()
        return x + width // 2, y + height // 2

    def text(self):
        try:
            text = self.accessible.queryText()
        except NotImplementedError:
            return self.name
        return text.getText(0, text.characterCount)

    def description(self):
        return self.accessible.description or ""

    def is_enabled(self):
        return self.accessible.getState().contains(pyatspi.STATE_ENABLED)

    def __repr__(self):
        return "%s %r at %s" % (self.role, self.name, self.extents())


def _showing(accessible):
    states = accessible.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def _matches(accessible, name, roles):
    if roles is not None and accessible.getRole() not in roles:
        return False
    return name is None or (accessible.name or "") == name


class AccessibleApp:
    """A running program on the accessibility bus, found by its process id."""

    def __init__(self, desktop, pid, what="the app", alive=None):
        self.desktop = desktop
        self.pid = pid
        self.what = what
        # Raises when the program has gone, so a wait fails at once with the reason.
        self._alive = alive or (lambda: None)
        self._root = None

    def root(self, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            self._alive()
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == self.pid:
                    self._root = app
                    return app
            if time.monotonic() > deadline:
                raise UiTimeout("%s (pid %d) never appeared on the accessibility bus" % (self.what, self.pid))
            time.sleep(0.2)

    def _walk(self, accessible, visit, depth=0):
        # Only what is on screen: hidden screens and closed popups do not count.
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is None or not _showing(child):
                continue
            visit(child, depth)
            self._walk(child, visit, depth + 1)

    def find_all(self, name=None, role=None):
        roles = ROLE_NAMES[role] if role else None
        root = self._root or self.root()
        # Names and states change under us; read them fresh every time.
        root.clearCache()
        found = []
        self._walk(root, lambda child, depth: found.append(Item(child)) if _matches(child, name, roles) else None)
        return found

    def wait_for(self, name, role=None, timeout=30, where=""):
        """The first showing item with this name (and role); fails after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            self._alive()
            try:
                found = self.find_all(name, role)
            except Exception:  # The tree changes while it is read: try again.
                found = []
            if found:
                return found[0]
            if time.monotonic() > deadline:
                raise UiTimeout("no %s named %r showed up within %d s%s"
                                % (role or "item", name, timeout, " " + where if where else ""))
            time.sleep(0.2)

    def wait_for_another(self, item, timeout=30, where=""):
        """A showing item with the name and role of `item` drawn elsewhere (a dialog's button
        named like the one that opened it)."""
        deadline = time.monotonic() + timeout
        box = item.extents()
        while True:
            self._alive()
            try:
                others = [found for found in self.find_all(item.name) if found.role == item.role
                          and found.extents() != box]
            except Exception:
                others = []
            if others:
                return others[0]
            if time.monotonic() > deadline:
                raise UiTimeout("no second %s named %r showed up within %d s%s"
                                % (item.role, item.name, timeout, " " + where if where else ""))
            time.sleep(0.2)

    def wait_until_gone(self, name, role=None, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            self._alive()
            try:
                if not self.find_all(name, role):
                    return
            except Exception:
                pass
            if time.monotonic() > deadline:
                raise UiTimeout("the %s named %r was still showing after %d s" % (role or "item", name, timeout))
            time.sleep(0.2)

    def wait_for_any(self, choices, timeout=30):
        """Waits until one of (name, role) shows (a name of None: any name); returns (index, item)."""
        deadline = time.monotonic() + timeout
        while True:
            self._alive()
            for index, (name, role) in enumerate(choices):
                try:
                    found = self.find_all(name, role)
                except Exception:
                    found = []
                if found:
                    return index, found[0]
            if time.monotonic() > deadline:
                raise UiTimeout("none of %s showed up within %d s" % (choices, timeout))
            time.sleep(0.2)

    def click(self, item):
        """Clicks the middle of the item once it has stopped moving (popups and pages slide in)."""
        box = item.extents()
        deadline = time.monotonic() + 5
        while True:
            time.sleep(0.15)
            settled = item.extents()
            if settled == box or time.monotonic() > deadline:
                break
            box = settled
        x, y, width, height = box
        self.desktop.click(x + width // 2, y + height // 2)

    def hover(self, item):
        """Rests the pointer on the middle of the item (hover actions show up)."""
        x, y = item.centre()
        self.desktop.move(x - 1, y - 1)
        time.sleep(0.1)
        self.desktop.move(x, y)

    def type_into(self, item, text):
        """Clicks into the field and types; checks that the field took every character."""
        self.click(item)
        time.sleep(0.2)
        self.desktop.type_text(text)
        deadline = time.monotonic() + 10
        while len(item.text()) < len(text):
            if time.monotonic() > deadline:
                raise UiTimeout("the field %r took %d of %d typed characters"
                                % (item.name, len(item.text()), len(text)))
            time.sleep(0.1)

    def dump(self):
        """The showing tree as indented lines of role and name, for failure reports."""
        lines = []
        try:
            root = self._root or self.root(timeout=2)
            root.clearCache()
            lines.append("%s %r" % (root.getRoleName(), root.name))

            def visit(child, depth):
                try:
                    box = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    where = " (%d,%d %dx%d)" % (box.x, box.y, box.width, box.height)
                except Exception:
                    where = ""
                lines.append("%s%s %r%s" % ("  " * (depth + 1), child.getRoleName(), child.name, where))

            self._walk(root, visit)
        except Exception as error:
            lines.append("(the tree could not be read: %s)" % error)
        return "\n".join(lines)
