import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel

// The card a tap on a presence mark shows on touch screens: the status's
// title and, when there is one, its description, next to the mark.
Popup {
    id: root

    property string title
    property string description

    readonly property bool _hasDescription: description.trim() !== ""

    function openAt(anchor) {
        const box = StatusPopupPlacement.hint(anchor, implicitHeight)
        if (box.width <= 0)
            return false
        x = box.x
        y = box.y
        open()
        return true
    }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    closePolicy: Popup.CloseOnPressOutside
    width: StatusPopupPlacement.hintWidth
    padding: 12

    T.Overlay.modal: Rectangle {
        color: Theme.dark ? Qt.rgba(0, 0, 0, 0.32) : Qt.rgba(0.04, 0.07, 0.13, 0.14)
    }

    background: Item {
        // Elevation 8: a tighter, closer shadow than the popups'.
        PopupShadow {
            radius: 10
            blur: 16
            strength: 0.54
            offsetY: 4
        }

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.neutral4
            border.width: 1
            border.color: Theme.hairline
        }
    }

    contentItem: Column {
        spacing: 4

        Text {
            width: parent.width
            text: root.title
            wrapMode: Text.Wrap
            font: Theme.sans(13, 600)
            color: Theme.textPrimary
        }

        Text {
            width: parent.width
            visible: root._hasDescription
            text: root.description.trim()
            wrapMode: Text.Wrap
            font: Theme.sans(12)
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.sansLineHeight(12, 1.35)
            color: Theme.textSecondary
        }
    }

    onOpened: Overlays.push(root)
    onClosed: Overlays.remove(root)
}
