import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel

// A modal status popup hanging above its anchor in the window's overlay. A
// click outside closes it; Escape reaches it through the shell's escape chain
// (Overlays), not through the popup itself.
Popup {
    id: root

    property real popupWidth: 212
    default property alias content: chrome.content
    readonly property real innerWidth: chrome.contentWidth

    property real _maxHeight: 120
    property real _bottom: 0

    // Measures the anchor and opens above it; nothing happens for an anchor
    // without a box in a window.
    function openAbove(anchor) {
        const placed = StatusPopupPlacement.anchored(anchor, popupWidth)
        if (placed.left === undefined)
            return false
        x = placed.left
        _bottom = placed.bottom
        _maxHeight = placed.maxHeight
        open()
        return true
    }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside
    padding: 0
    width: popupWidth
    height: Math.min(chrome.implicitHeight, _maxHeight)
    y: _bottom - height

    T.Overlay.modal: Rectangle {
        color: Theme.dark ? Qt.rgba(0, 0, 0, 0.32) : Qt.rgba(0.04, 0.07, 0.13, 0.14)
    }

    background: Item {}
    contentItem: StatusPopupChrome {
        id: chrome
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90; easing.type: Easing.InCubic }
    }

    onOpened: Overlays.push(root)
    onClosed: Overlays.remove(root)
}
