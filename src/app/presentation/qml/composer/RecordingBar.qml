import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// While a voice message is recorded: cancel, a red dot, the seconds so far,
// and send.
ComposerCard {
    id: root

    property int seconds: 0

    signal cancelled()
    signal sent()

    objectName: "recordingBar"

    Item {
        width: root.width - 2 * root.padding
        height: 32

        IconButton {
            id: cancelButton
            objectName: "cancelRecording"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            iconName: "x"
            iconSize: 16
            tip: "Cancel"
            onClicked: root.cancelled()
        }

        Rectangle {
            id: dot
            anchors.left: cancelButton.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: "#FFE5484D"
        }

        Text {
            objectName: "recordingSeconds"
            anchors.left: dot.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            // Wide enough for three digits, so the count does not shift.
            width: 32
            text: root.seconds + "s"
            font: Theme.sans(12)
            color: Theme.textPrimary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        AbstractButton {
            id: sendButton
            objectName: "sendRecording"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            padding: 0
            focusPolicy: Qt.NoFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Send"

            background: BrandGradientFill {
                radius: 16
            }

            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "send"
                    size: 16
                    color: Theme.neutral0
                    opacity: sendButton.pressed ? 0.7 : 1
                }
            }

            onClicked: root.sent()

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}
