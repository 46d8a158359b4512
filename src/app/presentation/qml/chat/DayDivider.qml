import QtQuick
import Ostrel.Core

// The day above the first message of that day: a centred label on a pill.
Item {
    id: root

    property string label

    implicitHeight: pill.height + 16

    Rectangle {
        id: pill
        anchors.centerIn: parent
        width: text.implicitWidth + 20
        height: text.implicitHeight + 6
        radius: height / 2
        color: Theme.hoverFill

        Text {
            id: text
            anchors.centerIn: parent
            text: root.label
            font: Theme.sans(11)
            color: Theme.textMuted
        }
    }
}
