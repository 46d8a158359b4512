import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The send button: a paper plane (a tick while editing) on the brand
// gradient. Faded to 0.45 while there is nothing to send.
AbstractButton {
    id: root

    property bool editing: false

    implicitWidth: 32
    implicitHeight: 32
    padding: 0
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45

    Behavior on opacity {
        NumberAnimation { duration: 140; easing.type: Easing.OutCubic }
    }

    Accessible.role: Accessible.Button
    Accessible.name: "Send"

    background: BrandGradientFill {
        radius: 8
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.editing ? "check" : "send"
            size: 16
            color: Theme.neutral0
            opacity: root.pressed ? 0.7 : 1
        }
    }

    HoverHandler {
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
    }
}
