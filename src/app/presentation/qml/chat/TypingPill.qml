import QtQuick
import Ostrel.Core
import Ostrel

// "<name> is typing" with three hopping dots, on a small card above the
// composer.
Item {
    id: root

    property string name
    property bool running: visible

    // The cycle's phase, 0 to 1 every 1200 ms.
    property real phase: 0

    // How far dot i is lifted at the current phase, in pixels.
    function lift(i) {
        const p = ((phase - 0.15 * i) % 1 + 1) % 1
        if (p < 0.2)
            return 3 * p / 0.2
        if (p < 0.4)
            return 3 * (0.4 - p) / 0.2
        return 0
    }

    objectName: "typingPill"
    implicitWidth: content.implicitWidth + 24
    implicitHeight: 28

    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1200
        loops: Animation.Infinite
        running: root.running
    }

    // A small card's low shadow: two soft rings below it (the popups' blurred
    // tile is made for larger cards).
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        anchors.topMargin: 0
        anchors.bottomMargin: -4
        radius: 12
        color: "black"
        opacity: Theme.dark ? 0.22 : 0.06
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -2
        radius: 11
        color: "black"
        opacity: Theme.dark ? 0.28 : 0.08
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.neutral4
        border.width: 1
        border.color: Theme.hairline
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            height: 10

            Repeater {
                model: 3

                Rectangle {
                    required property int index
                    y: 5 - root.lift(index)
                    width: 4
                    height: 4
                    radius: 2
                    color: Theme.accent
                }
            }
        }

        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: root.name + " is typing"
            font: Theme.sans(12)
            color: Theme.textPrimary
        }
    }
}
