import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core

// An action of a dialog: a text button (coloured label, hover fill) or a
// filled one (accent fill, semibold label in neutral0).
AbstractButton {
    id: button

    property bool filled: false
    property color textColor: filled ? Theme.neutral0 : Theme.textSecondary
    property int fontWeight: filled ? 600 : 400

    implicitHeight: 36
    implicitWidth: label.implicitWidth + (filled ? 40 : 24)
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: 9
        color: button.filled ? Theme.accent
                             : (button.hovered || button.visualFocus) ? Theme.hoverFill : "transparent"

        // Hover and press on the accent fill: a light veil over it.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: button.filled
            color: "white"
            opacity: button.pressed ? 0.16 : (button.hovered || button.visualFocus) ? 0.08 : 0
        }
    }

    contentItem: Text {
        id: label
        text: button.text
        font: Theme.sans(14, button.fontWeight)
        color: button.textColor
        opacity: !button.filled && button.pressed ? 0.7 : 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
