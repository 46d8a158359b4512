import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// Above a message: who wrote it and when; for own messages the delivery mark,
// or the "retry" mark of one that failed.
Row {
    id: root

    property string sender
    property bool isOwn: false
    property string timeText
    // 0 pending, 1 delivered, 2 displayed, 3 failed.
    property int deliveryStatus: 0
    property bool failed: false

    signal retryRequested()

    spacing: 6

    Text {
        text: root.sender
        font: Theme.sans(14, 500)
        color: root.isOwn ? Theme.selfAccent : Theme.accent
        elide: Text.ElideRight
        width: Math.min(implicitWidth, 260)
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.timeText
        font: Theme.mono(10)
        color: Theme.textMuted
    }

    Icon {
        objectName: "deliveryMark"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.isOwn && !root.failed
        name: root.deliveryStatus === 2 ? "check-check" : "check"
        size: 13
        color: root.deliveryStatus === 2 ? Theme.success : Theme.textMuted
        stroke: 2
    }

    AbstractButton {
        id: retry
        objectName: "retry"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.isOwn && root.failed
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        onClicked: root.retryRequested()

        Accessible.role: Accessible.Button
        Accessible.name: "retry"

        contentItem: Row {
            spacing: 3

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "send"
                size: 11
                color: Theme.danger
                stroke: 2
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "retry"
                font: Theme.sans(10)
                color: Theme.danger
            }
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }
}
