import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// An attachment that cannot be played, drawn as a file: the file icon in the
// accent and the address's last segment; a click hands it to the system.
AbstractButton {
    id: root

    property string source
    property real maxWidth: 280

    readonly property string fileName: Playback.fileName(source)

    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: 40
    leftPadding: 10
    rightPadding: 12
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: fileName

    onClicked: App.chat.openAttachment(source)

    background: Rectangle {
        radius: 8
        color: root.hovered || root.visualFocus ? Theme.hoverFill : Theme.neutral3
        border.width: 1
        border.color: Theme.hairline
    }

    contentItem: Row {
        id: row
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "file"
            size: 18
            color: Theme.accent
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.maxWidth - root.leftPadding - root.rightPadding - 26)
            text: root.fileName
            font: Theme.sans(14)
            color: Theme.textPrimary
            elide: Text.ElideRight
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
