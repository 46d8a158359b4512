import QtQuick
import QtTest
import Ostrel.Core
import Ostrel

// The picker and the animated faces, driven through what screen readers see.
Item {
    id: root
    width: 600
    height: 500

    Component {
        id: pickerComponent
        SmileyPicker { }
    }

    Component {
        id: smileyComponent
        AnimatedSmiley { }
    }

    SignalSpy {
        id: picks
        signalName: "picked"
    }

    TestCase {
        name: "Smileys"
        when: windowShown

        // The first shown button below `item` with this accessible name.
        function button(item, name) {
            if (!item || !item.visible)
                return null
            if (item.Accessible.name === name && item.Accessible.role === Accessible.Button)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = button(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function openPicker() {
            const picker = createTemporaryObject(pickerComponent, root)
            verify(picker)
            picks.clear()
            picks.target = picker
            picker.open()
            tryCompare(picker, "opened", true)
            return picker
        }

        function test_pickerOffersEverySmileyInOrder() {
            const picker = openPicker()
            const grid = findChild(picker.contentItem, "smileyGrid")
            verify(grid)
            const names = []
            for (let i = 0; i < grid.children.length; ++i) {
                const child = grid.children[i]
                if (child.Accessible.role === Accessible.Button)
                    names.push(child.Accessible.name)
            }
            compare(names, [":smile:", ":laugh:", ":wink:", ":heart:", ":cool:", ":smile-static:"])
        }

        function test_clickOnASmileyEmitsItsCode_data() {
            return [
                { tag: "smile", name: ":smile:", code: "smile" },
                { tag: "cool", name: ":cool:", code: "cool" },
                { tag: "smile-static", name: ":smile-static:", code: "smile-static" },
            ]
        }

        function test_clickOnASmileyEmitsItsCode(data) {
            const picker = openPicker()
            const cell = button(picker.contentItem, data.name)
            verify(cell, data.name)
            mouseClick(cell)
            compare(picks.count, 1)
            compare(picks.signalArguments[0][0], data.code)
            // Closing is the opener's decision.
            verify(picker.opened)
        }

        function test_cancelClosesWithoutPicking() {
            const picker = openPicker()
            const cancel = button(picker.contentItem, "Отмена")
            verify(cancel)
            mouseClick(cancel)
            tryCompare(picker, "visible", false)
            compare(picks.count, 0)
        }

        function test_escapeIsLeftToTheShell() {
            const picker = openPicker()
            keyClick(Qt.Key_Escape)
            wait(50)
            verify(picker.opened)
        }

        function test_smileCyclesItsFacesEvery300Ms() {
            const smiley = createTemporaryObject(smileyComponent, root, { code: "smile", size: 28 })
            verify(smiley)
            compare(smiley.frame, 0)
            const start = Date.now()
            tryCompare(smiley, "frame", 1, 1000)
            const elapsed = Date.now() - start
            verify(elapsed >= 250, "changed after " + elapsed + " ms")
            tryCompare(smiley, "frame", 2, 1000)
            tryCompare(smiley, "frame", 3, 1000)
            tryCompare(smiley, "frame", 0, 1000)
        }

        function test_aStillFaceNeverChangesFrame() {
            const smiley = createTemporaryObject(smileyComponent, root, { code: "smile-static", size: 28 })
            verify(smiley)
            verify(!smiley.animated)
            wait(700)
            compare(smiley.frame, 0)
        }
    }
}
