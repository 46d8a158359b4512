import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// One smiley of the picker: the animated face centred in its cell, a
// rounded highlight under the pointer and while pressed.
AbstractButton {
    id: cell

    property string code

    padding: 0
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: ":" + code + ":"

    background: Rectangle {
        radius: 8
        color: cell.pressed ? Theme.selectedFill
                            : (cell.hovered || cell.visualFocus) ? Theme.hoverFill : "transparent"
        Behavior on color { ColorAnimation { duration: 80 } }
    }

    contentItem: Item {
        AnimatedSmiley {
            anchors.centerIn: parent
            code: cell.code
            size: 28
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
