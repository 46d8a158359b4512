import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Ostrel.Core

// A small check box: a bordered square, filled with the accent and ticked
// when checked. A click flips `checked` and emits toggled(); a binding on
// `checked` stays in force, so an owner may keep the state itself.
AbstractButton {
    id: root

    property real boxSize: 18
    property color borderColor: Theme.inputBorder
    property color activeColor: Theme.accent
    property string accessibleName: text

    checkable: true
    implicitWidth: boxSize
    implicitHeight: boxSize
    padding: 0
    hoverEnabled: true

    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.checkable: true
    Accessible.checked: checked

    background: Rectangle {
        radius: Math.max(2, root.boxSize / 6)
        color: root.checked ? root.activeColor
                            : (root.hovered || root.visualFocus) ? Theme.hoverFill : "transparent"
        border.width: root.checked ? 0 : 1.5
        border.color: root.borderColor
        opacity: root.enabled ? 1.0 : 0.5
    }

    contentItem: Item {
        Shape {
            id: tick
            anchors.fill: parent
            visible: root.checked
            layer.enabled: true
            layer.samples: 4
            layer.smooth: true

            readonly property real s: root.boxSize

            ShapePath {
                strokeColor: Theme.neutral0
                strokeWidth: Math.max(1.5, tick.s / 9)
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: tick.s * 0.25; startY: tick.s * 0.52
                PathLine { x: tick.s * 0.43; y: tick.s * 0.70 }
                PathLine { x: tick.s * 0.76; y: tick.s * 0.33 }
            }
        }
    }

    HoverHandler {
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
    }
}
