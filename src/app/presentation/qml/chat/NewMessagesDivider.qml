import QtQuick
import Ostrel.Core

// Marks where the messages unread at opening begin.
Item {
    implicitHeight: label.implicitHeight + 16

    Rectangle {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: label.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Theme.hairline
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: "New messages"
        font: Theme.sans(11)
        color: Theme.textMuted
    }

    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Theme.hairline
    }
}
