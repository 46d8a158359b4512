import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core

// Where playback stands, and where to go: follows `fraction` until the user
// takes the handle, then shows the dragged value; the seek is asked for only
// when the drag ends.
Slider {
    id: root

    // Position ÷ duration, within 0..1.
    property real fraction: 0

    signal seekRequested(real fraction)

    from: 0
    to: 1
    padding: 0
    implicitHeight: 24
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Slider
    Accessible.name: "Seek"

    // Released while dragging, the binding leaves the dragged value in place
    // until the player reports the new position.
    Binding on value {
        when: !root.pressed
        value: Math.max(0, Math.min(1, root.fraction))
        restoreMode: Binding.RestoreNone
    }

    onPressedChanged: {
        if (!pressed)
            seekRequested(value)
    }
    // Keys move the handle without a drag: each step is a seek of its own.
    onMoved: {
        if (!pressed)
            seekRequested(value)
    }

    background: Item {
        x: root.leftPadding
        y: root.topPadding + root.availableHeight / 2 - height / 2
        width: root.availableWidth
        height: 4

        // The hover fill would vanish on the frame's neutral5: the
        // unplayed part takes the voice bars' inactive colour.
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: Qt.rgba(Theme.neutral7.r, Theme.neutral7.g, Theme.neutral7.b, 0.75)
        }

        Rectangle {
            width: root.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Theme.accent
        }
    }

    handle: Rectangle {
        x: root.leftPadding + root.visualPosition * (root.availableWidth - width)
        y: root.topPadding + root.availableHeight / 2 - height / 2
        width: root.pressed || root.hovered || root.visualFocus ? 14 : 12
        height: width
        radius: width / 2
        color: Theme.accent

        Behavior on width { NumberAnimation { duration: 100 } }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
