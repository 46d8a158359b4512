import QtQuick
import Ostrel.Core
import Ostrel

// The main area of a section other than Messages: its icon, title and a line
// of text, centred on the surface.
Rectangle {
    id: root

    property string icon
    property string title
    property string text

    color: Theme.surface

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 8

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 44
            color: Theme.textMuted
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            font: Theme.sans(14, 600)
            color: Theme.textPrimary
            elide: Text.ElideRight
        }

        Text {
            width: parent.width
            visible: root.text !== ""
            horizontalAlignment: Text.AlignHCenter
            text: root.text
            font: Theme.sans(12)
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }
}
