import QtQuick
import QtTest
import Ostrel
import Ostrel.Core

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: badge
        CountBadge {}
    }

    QtObject {
        id: owner
        property bool flag: false
    }

    Component {
        id: ownedCheckBox
        CompactCheckBox {
            checked: owner.flag
            onToggled: owner.flag = checked
        }
    }

    Component {
        id: toggledSpy
        SignalSpy { signalName: "toggled" }
    }

    TestCase {
        name: "CountBadge"
        when: windowShown

        function test_visibility_and_number_data() {
            return [
                { tag: "zero", count: 0, visible: false },
                { tag: "negative", count: -3, visible: false },
                { tag: "one", count: 1, visible: true },
                { tag: "many", count: 128, visible: true },
            ]
        }

        function test_visibility_and_number(data) {
            const pill = createTemporaryObject(badge, root, { count: data.count })
            compare(pill.visible, data.visible)
            if (data.visible)
                compare(pill.children[0].text, String(data.count))
        }

        function test_pill_is_at_least_min_width_and_grows() {
            const small = createTemporaryObject(badge, root, { count: 2 })
            const large = createTemporaryObject(badge, root, { count: 1234 })
            compare(small.width, 18)
            compare(small.height, 18)
            verify(large.width > 18)
            compare(small.radius, 9)
        }
    }

    TestCase {
        name: "CompactCheckBox"
        when: windowShown

        function init() { owner.flag = false }

        function test_click_toggles_and_owner_keeps_state() {
            const box = createTemporaryObject(ownedCheckBox, root)
            const toggles = createTemporaryObject(toggledSpy, root, { target: box })
            mouseClick(box)
            compare(toggles.count, 1)
            verify(owner.flag)
            verify(box.checked)
            // The owner's state still drives the box after a click.
            owner.flag = false
            verify(!box.checked)
            mouseClick(box)
            verify(owner.flag)
        }

        function test_fill_follows_checked() {
            const box = createTemporaryObject(ownedCheckBox, root)
            verify(Qt.colorEqual(box.background.border.color, Theme.inputBorder))
            owner.flag = true
            verify(Qt.colorEqual(box.background.color, Theme.accent))
        }
    }
}
