import QtQuick
import QtTest
import Ostrel
import Ostrel.Core

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: dialogComponent
        SignOutDialog {}
    }

    TestCase {
        name: "SignOutDialog"
        when: windowShown

        property var dialog: null

        SignalSpy {
            id: confirmations
            signalName: "confirmed"
        }

        function init() {
            dialog = createTemporaryObject(dialogComponent, root)
            confirmations.target = dialog
            confirmations.clear()
            dialog.open()
            tryCompare(dialog, "opened", true)
        }

        function button(name) { return findChild(dialog.contentItem, name) }

        function test_buttons() {
            compare(button("cancelButton").Accessible.name, "Cancel")
            compare(button("cancelButton").Accessible.role, Accessible.Button)
            compare(button("signOutButton").Accessible.name, "Sign out")
            compare(button("signOutButton").Accessible.role, Accessible.Button)
        }

        function test_cancelOnlyCloses() {
            mouseClick(button("cancelButton"))
            tryCompare(dialog, "visible", false)
            compare(confirmations.count, 0)
        }

        function test_signOutConfirms() {
            mouseClick(button("signOutButton"))
            compare(confirmations.count, 1)
            tryCompare(dialog, "visible", false)
        }

        function test_clickOutsideKeepsItOpen() {
            mouseClick(root, 10, 10)
            wait(50)
            verify(dialog.opened)
            compare(confirmations.count, 0)
        }

        function test_registersWithTheOverlayStack() {
            if (typeof Overlays === "undefined")
                skip("no overlay stack")
            const count = Overlays.count
            verify(count >= 1)
            verify(Overlays.closeTop())
            tryCompare(dialog, "visible", false)
            compare(Overlays.count, count - 1)
            compare(confirmations.count, 0)
        }
    }
}
