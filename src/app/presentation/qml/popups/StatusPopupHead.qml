import QtQuick
import Ostrel.Core
import Ostrel

// The head of a status popup: its title in small capitals and a close button.
Item {
    id: root

    property string title
    signal closeRequested()

    width: parent ? parent.width : implicitWidth
    implicitHeight: 40

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 11
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font: Theme.sans(11, 700, 0.44)
        color: Theme.textSecondary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    IconButton {
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 26
        height: 26
        radius: 6
        iconName: "x"
        iconSize: 14
        iconColor: Theme.textSecondary
        accessibleName: "Close"
        onClicked: root.closeRequested()
    }
}
