import QtQuick
import Ostrel.Core
import Ostrel

// The panel's body for a section that has no list yet: its icon over a line
// of text.
Item {
    id: root

    property string icon
    property string text

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 8

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 32
            color: Theme.textMuted
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.text
            font: Theme.sans(14)
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }
    }
}
