import QtQuick
import QtQuick.Shapes
import Ostrel.Core

// The brand gradient: top-left corner to bottom-right corner through
// gradientStart, gradientMiddle and gradientEnd, evenly spaced, clipped to a
// rounded rectangle of `radius`.
Item {
    id: root

    property real radius: 0

    readonly property real _r: Math.max(0, Math.min(radius, width / 2, height / 2))

    Shape {
        anchors.fill: parent
        // The geometry renderer does not antialias on its own: a multisampled
        // layer keeps the rounded corners smooth.
        layer.enabled: root._r > 0
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: root.width
                y2: root.height
                GradientStop { position: 0.0; color: Theme.gradientStart }
                GradientStop { position: 0.5; color: Theme.gradientMiddle }
                GradientStop { position: 1.0; color: Theme.gradientEnd }
            }

            startX: root._r
            startY: 0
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
}
