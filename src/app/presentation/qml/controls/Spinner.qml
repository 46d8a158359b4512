import QtQuick
import QtQuick.Shapes
import Ostrel.Core

// An indeterminate circular progress indicator: while the whole turns, the
// arc's head runs ahead and then its tail catches up.
Item {
    id: root

    property real size: 20
    property real stroke: 3
    property color color: Theme.accent
    property bool running: visible

    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Loading"

    Shape {
        id: arc
        anchors.centerIn: parent
        width: root.size
        height: root.size
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        // Three grow-and-shrink cycles, each leaving the arc 240° further on,
        // make two whole turns, so the loop restarts seamlessly.
        property real phase: 0
        readonly property real _base: Math.floor(phase) * 240
        readonly property real _f: phase - Math.floor(phase)
        readonly property real tail: _base + (_f < 0.5 ? 0 : 480 * (_f - 0.5))
        readonly property real head: _base + (_f < 0.5 ? 30 + 480 * _f : 270)

        ShapePath {
            strokeColor: root.color
            strokeWidth: root.stroke
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap

            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: Math.max(0, (root.size - root.stroke) / 2)
                radiusY: Math.max(0, (root.size - root.stroke) / 2)
                startAngle: arc.tail - 90
                sweepAngle: arc.head - arc.tail
            }
        }

        NumberAnimation on phase {
            from: 0
            to: 3
            duration: 4200
            loops: Animation.Infinite
            running: root.running
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1600
            loops: Animation.Infinite
            running: root.running
        }
    }
}
