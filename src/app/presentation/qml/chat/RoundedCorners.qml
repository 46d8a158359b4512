import QtQuick
import QtQuick.Shapes

// Rounds the corners of whatever lies below it by painting the four corner
// wedges outside a rounded rectangle in the background's colour; cheaper
// than a mask and drawn alike by every scene graph backend.
Shape {
    id: root

    property real radius: 12
    property color color: "white"

    readonly property real _r: Math.max(0, Math.min(radius, width / 2, height / 2))

    layer.enabled: true
    layer.samples: 4
    layer.smooth: true

    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillColor: root.color
        fillRule: ShapePath.OddEvenFill

        // The outer box.
        startX: 0
        startY: 0
        PathLine { x: root.width; y: 0 }
        PathLine { x: root.width; y: root.height }
        PathLine { x: 0; y: root.height }
        PathLine { x: 0; y: 0 }

        // The rounded rectangle cut out of it.
        PathMove { x: root._r; y: 0 }
        PathLine { x: root.width - root._r; y: 0 }
        PathArc { x: root.width; y: root._r; radiusX: root._r; radiusY: root._r }
        PathLine { x: root.width; y: root.height - root._r }
        PathArc { x: root.width - root._r; y: root.height; radiusX: root._r; radiusY: root._r }
        PathLine { x: root._r; y: root.height }
        PathArc { x: 0; y: root.height - root._r; radiusX: root._r; radiusY: root._r }
        PathLine { x: 0; y: root._r }
        PathArc { x: root._r; y: 0; radiusX: root._r; radiusY: root._r }
    }
}
