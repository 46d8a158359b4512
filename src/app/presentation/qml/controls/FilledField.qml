import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core

// A filled text input: input fill, a hairline-like border at rest and the
// accent when focused, an optional icon in front and an optional item (such as
// an eye button) at the end.
TextField {
    id: root

    property real radius: 9
    property alias hint: root.placeholderText
    property real fontSize: 14
    property color fill: Theme.inputFill
    property color restBorderColor: Theme.inputBorder
    property color focusBorderColor: Theme.accent
    property string leftIcon: ""
    property real leftIconSize: 16
    property color leftIconColor: Theme.textSecondary
    property Item rightItem: null
    property string accessibleName: placeholderText
    // Space between the border and the text, icon or end item.
    property real sidePadding: 12

    readonly property color borderColor: activeFocus ? focusBorderColor : restBorderColor

    font: Theme.sans(fontSize)
    color: enabled ? Theme.textPrimary : Theme.textMuted
    placeholderTextColor: Theme.textMuted
    selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
    selectedTextColor: Theme.textPrimary
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true

    padding: 11
    leftPadding: sidePadding + (leftIcon !== "" ? leftIconSize + 8 : 0)
    rightPadding: sidePadding + (rightItem ? rightSlot.width + 6 : 0)

    Accessible.name: accessibleName
    // Qt leaves a field that hides its text nameless to assistive
    // technology; the description still says what it is for.
    Accessible.description: echoMode === TextInput.Normal ? "" : accessibleName

    background: Rectangle {
        radius: root.radius
        color: root.fill
        border.width: 1
        border.color: root.borderColor
    }

    // The text cursor in the accent; it blinks while the field has focus and
    // stays solid for a moment after every move.
    cursorDelegate: Rectangle {
        id: cursor
        width: 1
        color: Theme.accent
        visible: root.activeFocus && !root.readOnly && blink.on

        Connections {
            target: root
            function onCursorPositionChanged() { blink.restart(); blink.on = true }
            function onActiveFocusChanged() { blink.restart(); blink.on = true }
        }

        Timer {
            id: blink
            property bool on: true
            interval: 530
            repeat: true
            running: root.activeFocus
            onTriggered: on = !on
        }
    }

    Icon {
        visible: root.leftIcon !== ""
        name: root.leftIcon
        size: root.leftIconSize
        color: root.leftIconColor
        x: root.sidePadding
        anchors.verticalCenter: parent.verticalCenter
    }

    Item {
        id: rightSlot
        anchors.right: parent.right
        anchors.rightMargin: root.sidePadding - 4
        anchors.verticalCenter: parent.verticalCenter
        width: root.rightItem ? root.rightItem.width : 0
        height: root.rightItem ? root.rightItem.height : 0
    }

    onRightItemChanged: _placeRightItem()
    Component.onCompleted: _placeRightItem()

    function _placeRightItem() {
        if (rightItem) {
            rightItem.parent = rightSlot
            rightItem.anchors.centerIn = rightSlot
        }
    }
}
