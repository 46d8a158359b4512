import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// One square of the X-status grid: an asset's picture, or the "no icon"
// sign when `picture` is empty. Its title shows as a tooltip.
AbstractButton {
    id: root

    property string title
    property string picture
    property bool selected: false

    padding: 0
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: selected

    background: Rectangle {
        radius: 8
        color: root.selected ? Theme.selectedFill : Theme.hoverFill
        border.width: root.selected || root.hovered ? 1 : 0
        border.color: Theme.accent
        Behavior on color { ColorAnimation { duration: 80 } }
    }

    contentItem: Item {
        PictureOrIcon {
            anchors.centerIn: parent
            visible: root.picture !== ""
            path: root.picture
            size: 26
            fallbackIcon: "image"
            fallbackSize: 18
            fallbackColor: Theme.textMuted
        }

        Text {
            anchors.centerIn: parent
            visible: root.picture === ""
            text: "🚫"
            font: Theme.sans(16)
            color: Theme.textSecondary
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    ThemedToolTip {
        text: root.title
        delay: 400
        visible: root.hovered
    }
}
