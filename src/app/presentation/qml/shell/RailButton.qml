import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// A section of the icon rail: its icon in a 40-pixel square, filled while it
// is the current section, with a dot for sections still to come and a badge
// for counts above 0.
AbstractButton {
    id: root

    property string label
    property string iconName
    property string tip: label
    property bool comingSoon: false
    property bool current: false
    property int badge: 0

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selectable: true
    Accessible.selected: current

    background: Rectangle {
        radius: 8
        color: root.current ? Theme.selectedFill
                            : (root.hovered || root.visualFocus) ? Theme.hoverFill : "transparent"
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: 20
            stroke: 1.75
            color: root.comingSoon ? Theme.textMuted
                                   : root.current ? Theme.accent : Theme.textSecondary
            opacity: root.pressed ? 0.7 : 1.0
        }
    }

    Rectangle {
        visible: root.comingSoon
        width: 6
        height: 6
        radius: 3
        x: parent.width - 7 - width
        y: 7
        color: Theme.textMuted
    }

    CountBadge {
        count: root.badge
        pillHeight: 18
        minWidth: 18
        ringColor: Theme.appBackground
        ringWidth: 2
        x: parent.width - 2 - width
        y: 2
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    ThemedToolTip {
        text: root.tip
        visible: root.hovered
    }
}
