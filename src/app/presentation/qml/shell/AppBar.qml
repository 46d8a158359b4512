import QtQuick
import Ostrel.Core
import Ostrel

// The strip above the desktop layout: history chevrons (not wired to any
// history yet) and the theme toggle.
Rectangle {
    id: root

    required property Item shell

    height: 40
    color: Theme.appBackground

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        IconButton {
            width: 28
            height: 28
            radius: 6
            iconName: "chevron-left"
            accessibleName: "Back"
        }

        IconButton {
            width: 28
            height: 28
            radius: 6
            iconName: "chevron-right"
            accessibleName: "Forward"
        }
    }

    ThemeToggle {
        objectName: "themeToggle"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        dark: root.shell.darkMode
        onClicked: root.shell.toggleTheme()
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
}
