import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The frame of the status popups: a card with a hairline border and a deep
// shadow. Its content is stacked top to bottom and scrolls once it is taller
// than the popup may be.
Item {
    id: root

    default property alias content: stack.data
    // Clipping stays inside the rounded corners without a mask (which the
    // software backend cannot draw): a rectangle this far in lies within the
    // inner radius of 13.
    readonly property real inset: 5
    readonly property real contentWidth: width - 2 * inset

    implicitHeight: stack.implicitHeight + 2 * inset

    PopupShadow {
        radius: 14
        blur: 40
        strength: 0.45
        offsetY: 12
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.neutral4
        border.width: 1
        border.color: Theme.hairline
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: root.inset
        clip: true
        contentWidth: width
        contentHeight: stack.implicitHeight
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: stack
            width: scroller.width
        }

        ScrollBar.vertical: ScrollBar {
            policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }
    }
}
