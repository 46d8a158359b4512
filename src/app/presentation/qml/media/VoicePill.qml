import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// An audio attachment: a pill with the play button, a row of 32 bars that
// fill with progress, and the total duration. A click anywhere toggles.
AbstractButton {
    id: root

    property bool playing: false
    // Seconds; the duration is 0 until the player knows it.
    property real position: 0
    property real duration: 0

    readonly property int filledBars: Playback.filledBars(position, duration)

    implicitWidth: 260
    implicitHeight: 48
    leftPadding: 6
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: "Audio message"
    Accessible.description: durationText.text

    background: Rectangle {
        radius: height / 2
        color: Theme.neutral3
        border.width: 1
        border.color: Theme.hairline
    }

    contentItem: Item {
        PlayButton {
            id: playButton
            objectName: "playButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            playing: root.playing
            onClicked: root.clicked()
        }

        Item {
            id: barArea
            anchors.left: playButton.right
            anchors.leftMargin: 10
            anchors.right: durationText.left
            anchors.rightMargin: 10
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            readonly property real barWidth: Playback.barWidth(width)

            Row {
                objectName: "bars"
                anchors.centerIn: parent

                Repeater {
                    model: Playback.barCount

                    // A bar with a pixel of room on each side.
                    Item {
                        readonly property bool filled: index < root.filledBars
                        width: barArea.barWidth + 2
                        height: barArea.height

                        Rectangle {
                            x: 1
                            anchors.verticalCenter: parent.verticalCenter
                            width: barArea.barWidth
                            height: Playback.barHeight(index)
                            radius: width / 2
                            color: parent.filled ? Theme.accent
                                                 : Qt.rgba(Theme.neutral7.r, Theme.neutral7.g, Theme.neutral7.b, 0.75)

                            Behavior on color {
                                ColorAnimation { duration: 100; easing.type: Easing.OutCubic }
                            }
                        }
                    }
                }
            }
        }

        Text {
            id: durationText
            objectName: "durationText"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: Playback.timeText(root.duration)
            font: Theme.mono(12)
            color: Theme.textMuted
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
