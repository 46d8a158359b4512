import QtQuick
import QtTest
import Ostrel
import Ostrel.Core

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: field
        FilledField { width: 240; hint: "yourname"; accessibleName: "Username" }
    }

    Component {
        id: fieldWithEye
        FilledField {
            width: 240
            leftIcon: "search"
            rightItem: IconButton { iconName: "eye"; tip: "Show password" }
        }
    }

    Item {
        id: elsewhere
        focus: true
    }

    TestCase {
        name: "FilledField"
        when: windowShown

        function test_border_follows_focus() {
            const input = createTemporaryObject(field, root)
            verify(Qt.colorEqual(input.background.border.color, Theme.inputBorder))
            input.forceActiveFocus()
            verify(Qt.colorEqual(input.background.border.color, Theme.accent))
            elsewhere.forceActiveFocus()
            verify(Qt.colorEqual(input.background.border.color, Theme.inputBorder))
        }

        function test_defaults() {
            const input = createTemporaryObject(field, root)
            compare(input.radius, 9)
            compare(input.fontSize, 14)
            compare(input.placeholderText, "yourname")
            verify(Qt.colorEqual(input.background.color, Theme.inputFill))
            verify(Qt.colorEqual(input.color, Theme.textPrimary))
            verify(Qt.colorEqual(input.placeholderTextColor, Theme.textMuted))
        }

        function test_typing_reaches_text() {
            const input = createTemporaryObject(field, root)
            input.forceActiveFocus()
            keyClick("a")
            keyClick("b")
            compare(input.text, "ab")
        }

        function test_icon_and_right_item_keep_text_clear() {
            const plain = createTemporaryObject(field, root)
            const dressed = createTemporaryObject(fieldWithEye, root)
            verify(dressed.leftPadding > plain.leftPadding)
            verify(dressed.rightPadding >= plain.rightPadding + 32)
            const eye = dressed.rightItem
            const eyeRight = eye.mapToItem(dressed, eye.width, 0).x
            verify(eyeRight <= dressed.width)
            verify(eyeRight > dressed.width - dressed.rightPadding)
        }
    }
}
