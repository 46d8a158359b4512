import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The voice pill's round play button: a white play or pause icon on the brand
// gradient, with a soft accent glow below it.
AbstractButton {
    id: root

    property bool playing: false

    implicitWidth: 36
    implicitHeight: 36
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: playing ? "Pause" : "Play"

    background: Item {
        // The glow: the accent at 0.35 spread over 8 pixels, 2 below the
        // button, built from rings that fade outwards.
        Repeater {
            model: 4
            Rectangle {
                readonly property real spread: 2 * (index + 1)
                x: -spread / 2
                y: 2 - spread / 2
                width: root.width + spread
                height: root.height + spread
                radius: width / 2
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35 / 4)
            }
        }

        BrandGradientFill {
            anchors.fill: parent
            radius: width / 2

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "white"
                opacity: root.pressed ? 0.16 : (root.hovered || root.visualFocus) ? 0.08 : 0
            }
        }
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            // The play triangle's weight sits left of its box: nudge it right.
            anchors.horizontalCenterOffset: root.playing ? 0 : 1
            name: root.playing ? "pause" : "play"
            size: 18
            stroke: 2
            color: "white"
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
