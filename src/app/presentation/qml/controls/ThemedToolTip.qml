import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core

// The app's tooltip: a small dark-on-light (or light-on-dark) card that
// follows the theme instead of the style's fixed colours.
ToolTip {
    id: root

    delay: 500
    padding: 6
    leftPadding: 8
    rightPadding: 8

    contentItem: Text {
        text: root.text
        font: Theme.sans(12)
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        color: Theme.neutral5
        radius: 6
        border.width: 1
        border.color: Theme.hairline
    }
}
