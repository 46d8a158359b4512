import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// One row of the plus menu: an icon and a label.
AbstractButton {
    id: root

    property string iconName
    property string label

    implicitHeight: 36
    padding: 0
    leftPadding: 10
    rightPadding: 10
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    Accessible.role: Accessible.Button
    Accessible.name: label

    background: Rectangle {
        radius: 8
        color: root.hovered || root.visualFocus ? Theme.hoverFill : "transparent"
    }

    contentItem: Row {
        spacing: 10

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 16
            color: Theme.textPrimary
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font: Theme.sans(13)
            color: Theme.textPrimary
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
