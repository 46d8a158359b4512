import QtQuick
import Ostrel.Core
import Ostrel

// The conversation panel: the section's header, then for Messages the search
// field, the conversations and the status footer; for any other section its
// placeholder.
Rectangle {
    id: root

    required property Item shell
    // Phone layout: full width, no line at the right, larger header actions
    // and the theme toggle in the header.
    property bool phone: false

    readonly property var chat: shell.chat

    color: Theme.appBackground

    PanelHeader {
        id: header
        width: parent.width
        shell: root.shell
        phone: root.phone
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: root.phone ? 0 : 1

        FilledField {
            id: search
            objectName: "searchField"
            visible: root.shell.controller.isMessages
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            // Dense: a shorter field than the login screen's.
            topPadding: 8
            bottomPadding: 8
            hint: "Search chats…"
            accessibleName: "Search chats"
            leftIcon: "search"
            leftIconColor: Theme.textMuted
            text: root.chat ? root.chat.searchText : ""
            onTextEdited: {
                if (root.chat)
                    root.chat.searchText = text
            }
        }

        ListView {
            id: list
            objectName: "conversationList"
            visible: root.shell.controller.isMessages
            anchors.top: search.bottom
            anchors.topMargin: 8
            anchors.bottom: footer.top
            anchors.left: parent.left
            anchors.right: parent.right
            leftMargin: 8
            rightMargin: 8
            bottomMargin: 8
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: root.chat ? root.chat.conversations : null
            delegate: RosterTile {
                objectName: "tile." + jid
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                onActivated: (jid) => {
                    if (root.chat)
                        root.chat.selectChat(jid)
                }
            }
        }

        Text {
            anchors.centerIn: list
            visible: list.visible && list.count === 0
            text: "No conversations yet"
            font: Theme.sans(14)
            color: Theme.textMuted
        }

        StatusFooter {
            id: footer
            objectName: "statusFooter"
            visible: root.shell.controller.isMessages
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            isConnecting: root.shell.isConnecting
            connectionError: root.shell.connectionError
            onRetry: root.shell.retry()
            onSignOutRequested: root.shell.confirmSignOut()
        }

        PanelPlaceholder {
            objectName: "panelPlaceholder"
            anchors.fill: parent
            visible: !root.shell.controller.isMessages
            icon: root.shell.controller.icon
            text: root.shell.controller.panelText
        }
    }

    Rectangle {
        visible: !root.phone
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.hairline
    }
}
