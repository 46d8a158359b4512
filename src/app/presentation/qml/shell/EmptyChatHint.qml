import QtQuick
import Ostrel.Core

// The desktop main area while no conversation is open.
Item {
    Text {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        text: "Select a conversation to start chatting"
        font: Theme.sans(14)
        color: Theme.textMuted
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
