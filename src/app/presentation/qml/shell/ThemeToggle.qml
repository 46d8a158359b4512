import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The app bar's theme switch: a pill with a sun while the theme is dark and a
// moon while it is light.
AbstractButton {
    id: root

    property bool dark: true

    implicitWidth: 36
    implicitHeight: 24
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: dark ? "Switch to light theme" : "Switch to dark theme"

    background: Rectangle {
        radius: 10
        color: Theme.hoverFill
        border.width: root.hovered || root.visualFocus ? 1 : 0
        border.color: Theme.hairline
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.dark ? "sun" : "moon"
            size: 14
            color: Theme.textSecondary
            opacity: root.pressed ? 0.7 : 1.0
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
