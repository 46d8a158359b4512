import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core

// A square button that shows one outline icon: hover fill, tooltip, pointing
// cursor.
AbstractButton {
    id: root

    property string iconName
    property real iconSize: 18
    property color iconColor: Theme.textSecondary
    property real iconStroke: 1.5
    property real radius: 8
    property string tip: ""
    property string accessibleName: tip
    property color hoverColor: Theme.hoverFill
    property color fillColor: "transparent"

    implicitWidth: 32
    implicitHeight: 32
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    background: Rectangle {
        radius: root.radius
        color: root.enabled && (root.hovered || root.visualFocus) ? root.hoverColor : root.fillColor
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: root.iconSize
            color: root.iconColor
            stroke: root.iconStroke
            opacity: root.enabled ? (root.pressed ? 0.7 : 1.0) : 0.4
        }
    }

    HoverHandler {
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
    }

    // A tooltip is a popup of its own: made only while the pointer is here.
    Loader {
        active: root.tip !== "" && root.hovered
        sourceComponent: ThemedToolTip {
            objectName: "tip"
            parent: root
            text: root.tip
            visible: true
        }
    }
}
