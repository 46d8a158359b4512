import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// An attachment shown by its file name. It opens on click when the address is
// one the app may hand to the system; otherwise the address is only shown.
AbstractButton {
    id: root

    property string address
    property string fileName
    property bool openable: false
    property real maxWidth: 320

    signal openRequested()

    objectName: "fileChip"
    padding: 8
    leftPadding: 10
    rightPadding: 12
    hoverEnabled: openable
    focusPolicy: openable ? Qt.TabFocus : Qt.NoFocus
    implicitWidth: Math.min(maxWidth, implicitContentWidth + leftPadding + rightPadding)
    onClicked: if (openable) root.openRequested()

    Accessible.role: openable ? Accessible.Button : Accessible.StaticText
    Accessible.name: fileName

    background: Rectangle {
        radius: 8
        color: root.openable && (root.hovered || root.visualFocus) ? Theme.hoverFill : "transparent"
        border.width: 1
        border.color: Theme.hairline
    }

    contentItem: Row {
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "file"
            size: 18
            color: Theme.accent
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(Math.max(name.implicitWidth, root.openable ? 0 : where.implicitWidth),
                            root.maxWidth - root.leftPadding - root.rightPadding - 26)

            Text {
                id: name
                width: parent.width
                text: root.fileName
                font: Theme.sans(14)
                color: Theme.textPrimary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            // An address the app will not open is shown, so it can be read.
            Text {
                id: where
                objectName: "fileChipAddress"
                visible: !root.openable
                width: parent.width
                text: root.address
                font: Theme.sans(11)
                color: Theme.textMuted
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
    }

    HoverHandler {
        enabled: root.openable
        cursorShape: Qt.PointingHandCursor
    }
}
