import QtQuick
import Ostrel.Core
import Ostrel

// The panel's header: the section's title with the version badge, and its
// action; in the phone layout also the theme toggle, which has no app bar there.
Rectangle {
    id: root

    required property Item shell
    property bool phone: false

    readonly property real actionSize: phone ? 44 : 32

    height: 56
    color: Theme.appBackground

    // The title, cut with an ellipsis where the room ends, and the version
    // badge right after it.
    Row {
        id: titleRow
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        readonly property real room: actions.x - 8 - x

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth,
                                        titleRow.room - (versionBadge.visible ? versionBadge.width + titleRow.spacing : 0)))
            text: root.shell.controller.headerTitle
            font: Theme.sans(15, 600)
            color: Theme.textPrimary
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        VersionBadge {
            id: versionBadge
            objectName: "versionBadge"
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: root.phone ? 4 : 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        IconButton {
            objectName: "phoneThemeToggle"
            visible: root.phone
            width: root.actionSize
            height: root.actionSize
            iconName: root.shell.darkMode ? "sun" : "moon"
            accessibleName: root.shell.darkMode ? "Switch to light theme" : "Switch to dark theme"
            onClicked: root.shell.toggleTheme()
        }

        IconButton {
            objectName: "headerAction"
            width: root.actionSize
            height: root.actionSize
            iconName: root.shell.controller.headerActionIcon
            accessibleName: root.shell.controller.headerActionName
            tip: root.shell.controller.isMessages ? "New chat" : ""
            // Only Messages has something to start yet.
            onClicked: {
                if (root.shell.controller.isMessages)
                    root.shell.newChat()
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
}
