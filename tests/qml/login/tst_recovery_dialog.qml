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
        RecoveryDialog { code: "K7Q2-M9XA-4TPB" }
    }

    TestCase {
        name: "RecoveryDialog"
        when: windowShown

        property var dialog: null

        function openDialog() {
            dialog = createTemporaryObject(dialogComponent, root)
            dialog.open()
            tryCompare(dialog, "opened", true)
        }

        function button(name) { return findChild(dialog.contentItem, name) }

        function test_showsTheCodeSelectable() {
            openDialog()
            const code = button("recoveryCodeText")
            compare(code.text, "K7Q2-M9XA-4TPB")
            verify(code.readOnly)
            verify(code.selectByMouse)
        }

        function test_copyPutsTheCodeOnTheClipboardAgainAndAgain() {
            openDialog()
            Clipboard.setText("something else")
            const copy = button("copyButton")
            compare(copy.text, "Copy")
            mouseClick(copy)
            compare(Clipboard.text(), "K7Q2-M9XA-4TPB")
            compare(copy.text, "Copied!")
            compare(copy.Accessible.name, "Copied!")

            Clipboard.setText("something else")
            mouseMove(root, 0, 0) // not a double click
            mouseClick(copy)
            compare(Clipboard.text(), "K7Q2-M9XA-4TPB")
            compare(copy.text, "Copied!")
            verify(dialog.opened)
        }

        function test_onlyISavedItCloses() {
            openDialog()
            mouseClick(root, 10, 10)
            wait(50)
            verify(dialog.opened, "a click outside does not close it")
            keyClick(Qt.Key_Escape)
            wait(50)
            verify(dialog.opened, "Escape is the shell's")
            mouseClick(button("savedButton"))
            tryCompare(dialog, "visible", false)
        }

        function test_registersWithTheOverlayStack() {
            if (typeof Overlays === "undefined")
                skip("no overlay stack")
            const before = Overlays.count
            openDialog()
            compare(Overlays.count, before + 1)
            // Escape through the shell closes the top overlay.
            verify(Overlays.closeTop())
            tryCompare(dialog, "visible", false)
            compare(Overlays.count, before)
        }
    }
}
