import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The version beside the panel's title; its refresh icon checks for updates
// and the answer shows after it for a moment. The decisions are the
// controller's (VersionBadgeController); this only draws and forwards clicks.
Row {
    id: root

    readonly property alias controller: badge

    spacing: 4
    visible: badge.version !== ""

    VersionBadgeController {
        id: badge
        updater: Updater
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "v" + badge.version
        font: Theme.mono(10, 500)
        color: Theme.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: "Version " + badge.version
    }

    AbstractButton {
        id: checkButton
        objectName: "versionBadgeCheck"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: content.implicitWidth + 8
        implicitHeight: 18
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: badge.checking ? "Checking for updates" : "Check for updates"
        Accessible.description: badge.feedbackText

        background: Rectangle {
            radius: 4
            color: checkButton.hovered || checkButton.visualFocus ? Theme.hoverFill : "transparent"
        }

        contentItem: Item {
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 4

                Icon {
                    id: refreshIcon
                    objectName: "versionBadgeIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "refresh-cw"
                    size: 10
                    stroke: 2
                    color: Theme.textMuted

                    // One turn per 900 ms while checking; back at rest after.
                    NumberAnimation on rotation {
                        id: spin
                        running: badge.checking
                        from: 0
                        to: 360
                        duration: 900
                        loops: Animation.Infinite
                        onRunningChanged: if (!running) refreshIcon.rotation = 0
                    }
                }

                Text {
                    objectName: "versionBadgeFeedback"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    text: badge.feedbackText
                    font: Theme.mono(10, 500)
                    color: badge.feedback === VersionBadgeController.Hit ? Theme.textSecondary : Theme.textMuted
                }
            }
        }

        onClicked: badge.check()

        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
