import QtQuick
import Ostrel.Core
import Ostrel

// A round avatar: the initial on neutral5, or on the brand gradient for the
// own account; an icon (the lock of the notes to oneself, the bookmark of the
// saved-messages tile) stands in for the initial when named.
Item {
    id: root

    property string initial
    property bool gradient: false
    property string iconName
    property real iconSize: 14
    property color iconColor: Theme.textSecondary
    property real size: 32

    width: size
    height: size
    Accessible.ignored: true

    BrandGradientFill {
        visible: root.gradient
        anchors.fill: parent
        radius: root.size / 2
    }

    Rectangle {
        visible: !root.gradient
        anchors.fill: parent
        radius: root.size / 2
        color: Theme.neutral5
    }

    Icon {
        visible: root.iconName !== ""
        anchors.centerIn: parent
        name: root.iconName
        size: root.iconSize
        color: root.iconColor
    }

    Text {
        visible: root.iconName === ""
        anchors.centerIn: parent
        text: root.initial
        font: Theme.sans(root.size > 32 ? 14 : 12, 600)
        color: root.gradient ? Theme.neutral0 : Theme.textSecondary
        lineHeightMode: Text.FixedHeight
        lineHeight: root.size > 32 ? 14 : 12
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
}
