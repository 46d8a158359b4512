import QtQuick
import Ostrel.Core
import Ostrel

// INTERIM: stands in for the chat pane (message list, composer, header
// actions), which replaces this file. It shows which conversation is open and
// closes it, so the shell's switching, sliding and Escape work end to end.
Rectangle {
    id: root

    property string jid

    signal closeRequested()

    // Kept once known, so a pane fading or sliding out keeps its name.
    property string title
    readonly property string _liveTitle: App.chat && App.chat.activeChatJid === jid
                                         ? App.chat.activeChatTitle : ""
    on_LiveTitleChanged: if (_liveTitle !== "") title = _liveTitle
    Component.onCompleted: if (_liveTitle !== "") title = _liveTitle

    objectName: "chatPane"
    color: Theme.surface

    Rectangle {
        id: header
        width: parent.width
        height: 56
        color: Theme.paneBackground

        IconButton {
            id: closeButton
            objectName: "closeChat"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            iconName: "x"
            tip: "Close chat"
            onClicked: root.closeRequested()
        }

        Column {
            anchors.left: closeButton.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                width: parent.width
                text: root.title
                font: Theme.sans(14, 600)
                color: Theme.textPrimary
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                width: parent.width
                text: root.jid
                font: Theme.sans(12)
                color: Theme.textSecondary
                elide: Text.ElideRight
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }
    }

    Text {
        anchors.centerIn: parent
        text: "No messages yet"
        font: Theme.sans(14)
        color: Theme.textMuted
    }
}
