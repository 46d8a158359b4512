import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// One of a message's action buttons: a small outlined square with an icon;
// `armed` turns it into the danger-coloured confirmation of a deletion.
AbstractButton {
    id: root

    property string iconName
    property string tip
    property bool armed: false
    property bool touch: false

    implicitWidth: touch ? 36 : 26
    implicitHeight: touch ? 36 : 26
    padding: 0
    hoverEnabled: !touch
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: tip

    background: Rectangle {
        radius: 7
        color: root.armed ? "#33C13A3A" : Theme.hoverFill
        border.width: 1
        border.color: root.armed ? "#80C13A3A" : Theme.hairline
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.armed ? "x" : root.iconName
            size: root.touch ? 18 : 15
            color: root.armed ? Theme.danger : Theme.textSecondary
            stroke: 2
            opacity: root.pressed ? 0.7 : 1
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    // Made only while hovered: every message row holds these buttons, and a
    // tooltip is a popup of its own.
    Loader {
        active: !root.touch && root.hovered && root.tip !== ""
        sourceComponent: ThemedToolTip {
            parent: root
            text: root.tip
            visible: true
        }
    }
}
