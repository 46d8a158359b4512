import QtQuick
import Ostrel.Core

// An unread counter: the number in white on a danger-coloured pill, hidden
// while there is nothing to count.
Rectangle {
    id: root

    property int count: 0
    property real pillHeight: 18
    property real minWidth: 18
    property color ringColor: "transparent"
    property real ringWidth: 0

    visible: count > 0
    height: pillHeight
    width: Math.max(minWidth, number.implicitWidth + 10 + 2 * ringWidth)
    radius: height / 2
    color: Theme.danger
    border.color: ringColor
    border.width: ringWidth

    Accessible.role: Accessible.StaticText
    Accessible.name: String(count)

    Text {
        id: number
        anchors.centerIn: parent
        text: root.count
        color: "white"
        font: Theme.sans(10, 700)
        lineHeightMode: Text.FixedHeight
        lineHeight: 10
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
}
