import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The frame shared by the reply and edit bars: a hairline above, a title line,
// the message's text on one line below it, and "Cancel" at the right.
Rectangle {
    id: root

    default property alias title: titleRow.data
    property string body

    signal cancelled()

    implicitHeight: column.implicitHeight + 16
    color: Theme.paneBackground

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: cancelButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            id: titleRow
            spacing: 0
        }

        Text {
            width: parent.width
            visible: root.body !== ""
            text: root.body
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Theme.sans(12)
            color: Theme.textMuted
        }
    }

    IconButton {
        id: cancelButton
        objectName: "cancelTarget"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        iconName: "x"
        iconSize: 14
        tip: "Cancel"
        onClicked: root.cancelled()
    }
}
