import QtQuick
import Ostrel.Core
import Ostrel

// The desktop layout: the app bar over a row of the icon rail, the
// conversation panel and the main area.
Item {
    id: root

    required property Item shell

    AppBar {
        id: appBar
        width: parent.width
        shell: root.shell
    }

    IconRail {
        id: rail
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        shell: root.shell
    }

    ConversationPanel {
        id: panel
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: rail.right
        width: 288
        shell: root.shell
    }

    MainArea {
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: panel.right
        anchors.right: parent.right
        shell: root.shell
    }
}
