import QtQuick
import Ostrel.Core
import Ostrel

// The message a reply answers: who wrote it and its first line, behind an
// accent line.
Item {
    id: root

    property string sender
    property string text

    implicitWidth: 10 + Math.max(head.implicitWidth, body.implicitWidth)
    implicitHeight: column.implicitHeight + 4

    Rectangle {
        width: 2
        height: parent.height
        radius: 1
        color: Theme.accent
    }

    Column {
        id: column
        x: 10
        y: 2
        width: parent.width - 10
        spacing: 1

        Row {
            id: head
            spacing: 4

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "reply"
                size: 12
                color: Theme.textSecondary
            }

            Text {
                text: root.sender
                font: Theme.sans(12)
                color: Theme.textSecondary
            }
        }

        Text {
            id: body
            width: parent.width
            // One line: line breaks of the quoted text read as blanks.
            text: root.text.replace(/\s*\n\s*/g, " ")
            font: Theme.sans(12)
            color: Theme.textSecondary
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }
    }
}
