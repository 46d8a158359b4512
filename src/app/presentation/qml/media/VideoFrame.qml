import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia
import Ostrel.Core
import Ostrel

// A video attachment: the picture, scaled to fit on black, above a row of
// play/pause, the seek slider and the position. Until the media has loaded,
// a box with a spinner stands in for the picture.
Rectangle {
    id: root

    property bool playing: false
    property bool loaded: false
    // Seconds; the duration is 0 until the player knows it.
    property real position: 0
    property real duration: 0

    // The player draws into this.
    readonly property alias videoOutput: output

    signal toggleRequested()
    signal seekRequested(real fraction)

    // Black around the picture, wide enough to keep it inside the rounded
    // corners.
    readonly property real inset: 4
    // The picture at the frame's width, kept within sensible bounds for very
    // wide or very tall videos.
    readonly property real pictureHeight: {
        const source = output.sourceRect
        if (source.width <= 0 || source.height <= 0)
            return 160
        const fitted = (width - 2 * inset) * source.height / source.width + 2 * inset
        return Math.max(120, Math.min(360, fitted))
    }

    implicitWidth: 280
    implicitHeight: column.implicitHeight
    color: Theme.neutral5
    radius: 12
    clip: true

    Column {
        id: column
        width: parent.width

        Item {
            id: pictureArea
            objectName: "picture"
            width: parent.width
            height: root.loaded ? root.pictureHeight : 160
            clip: true

            // Black behind the picture, rounded with the frame's top corners.
            Rectangle {
                visible: root.loaded
                width: parent.width
                height: parent.height + radius
                radius: root.radius
                color: "black"
            }

            VideoOutput {
                id: output
                anchors.fill: parent
                anchors.margins: root.inset
                visible: root.loaded
                fillMode: VideoOutput.PreserveAspectFit
            }

            Spinner {
                objectName: "loadingSpinner"
                anchors.centerIn: parent
                visible: !root.loaded
                size: 24
            }
        }

        Item {
            width: parent.width
            height: 44

            IconButton {
                id: playButton
                objectName: "playButton"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                iconName: root.playing ? "pause" : "play"
                iconSize: 20
                iconColor: Theme.neutral0
                fillColor: Theme.accent
                hoverColor: Qt.lighter(Theme.accent, 1.12)
                radius: width / 2
                tip: root.playing ? "Pause" : "Play"
                onClicked: root.toggleRequested()
            }

            SeekSlider {
                objectName: "seekSlider"
                anchors.left: playButton.right
                anchors.leftMargin: 10
                anchors.right: positionText.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                fraction: Playback.fraction(root.position, root.duration)
                onSeekRequested: (fraction) => root.seekRequested(fraction)
            }

            Text {
                id: positionText
                objectName: "positionText"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: Playback.timeText(root.position)
                font: Theme.mono(11)
                color: Theme.textMuted
            }
        }
    }
}
