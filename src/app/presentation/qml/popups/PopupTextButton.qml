import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// A quiet text button of the popups: a hairline outline, a fill on hover.
AbstractButton {
    id: root

    property color textColor: Theme.textSecondary
    property color hoverColor: Theme.hoverFill
    property real fontSize: 13
    property int fontWeight: 500
    property real radius: 9

    implicitHeight: 36
    padding: 0
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: root.radius
        color: root.hovered || root.visualFocus ? root.hoverColor : "transparent"
        border.width: 1
        border.color: Theme.hairline
        Behavior on color { ColorAnimation { duration: 80 } }
    }

    contentItem: Text {
        text: root.text
        font: Theme.sans(root.fontSize, root.fontWeight)
        color: root.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: root.pressed ? 0.75 : 1
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
