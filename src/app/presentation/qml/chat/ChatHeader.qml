import QtQuick
import Ostrel.Core
import Ostrel

// The open conversation's header: the close button in narrow windows, the
// avatar, the name with the inline X-status, the presence line (or the notes
// hint for oneself), the peer's action buttons and the "More" menu.
Rectangle {
    id: root

    // Whether the conversation is still the open one: a pane leaving the
    // screen keeps the name it showed.
    property bool live: true

    property string title
    property string initial
    property bool isSelf: false
    Binding on title {
        when: root.live
        value: App.chat ? App.chat.activeChatTitle : ""
        restoreMode: Binding.RestoreNone
    }
    Binding on initial {
        when: root.live
        value: App.chat ? App.chat.activeChatInitial : ""
        restoreMode: Binding.RestoreNone
    }
    Binding on isSelf {
        when: root.live
        value: App.chat ? App.chat.activeChatIsSelf : false
        restoreMode: Binding.RestoreNone
    }

    // The phone layout (below 600 of width): the pane covers the panel and
    // needs its own close button.
    property bool narrow: false
    readonly property string statusText: live && App.chat ? App.chat.activeChatStatusText : ""
    readonly property string statusPicture: live && App.chat ? App.chat.activeChatStatusPicture : ""

    signal closeRequested()
    signal deleteRequested()

    function openMoreMenu() { more.openMenu() }

    objectName: "chatHeader"
    implicitHeight: 56
    color: Theme.paneBackground

    IconButton {
        id: closeButton
        objectName: "closeChat"
        visible: root.narrow
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "x"
        iconSize: 18
        iconStroke: 2
        tip: "Close chat"
        onClicked: root.closeRequested()
    }

    ChatAvatar {
        id: avatar
        anchors.left: closeButton.visible ? closeButton.right : parent.left
        anchors.leftMargin: closeButton.visible ? 6 : 16
        anchors.verticalCenter: parent.verticalCenter
        size: 36
        initial: root.initial
        iconName: root.isSelf ? "lock" : ""
        iconSize: 14
    }

    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: actions.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            width: parent.width
            spacing: 6

            Text {
                id: name
                objectName: "chatTitle"
                width: Math.min(implicitWidth, parent.width - (xStatus.shown ? xStatus.width + parent.spacing : 0))
                text: root.title
                font: Theme.sans(14, 600)
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            XStatusInline {
                id: xStatus
                objectName: "headerXStatus"
                anchors.verticalCenter: name.verticalCenter
                width: implicitWidth
                picture: root.live && App.chat && App.chat.activeChatHasXStatus ? App.chat.activeChatXStatusPicture : ""
                birthday: root.live && App.chat ? App.chat.activeChatHasXStatus && App.chat.activeChatBirthday : false
                hoverText: App.chat ? App.chat.activeChatXStatusHover : ""
                title: App.chat ? App.chat.activeChatXStatusTitle : ""
                description: App.chat ? App.chat.activeChatXStatusDesc : ""
            }
        }

        Text {
            objectName: "selfNote"
            visible: root.isSelf
            width: parent.width
            text: "Write a note…"
            font: Theme.sans(12)
            color: Theme.textSecondary
            elide: Text.ElideRight
        }

        Item {
            id: presence
            objectName: "headerPresence"
            visible: !root.isSelf
            width: Math.min(parent.width, presenceRow.implicitWidth)
            height: presenceRow.implicitHeight

            Row {
                id: presenceRow
                spacing: 6

                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.statusPicture !== "" && status !== Image.Error
                    width: 14
                    height: 14
                    source: root.statusPicture !== "" ? "qrc:/" + root.statusPicture : ""
                    sourceSize: Qt.size(28, 28)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }

                Text {
                    objectName: "headerStatusText"
                    width: Math.min(implicitWidth, presence.parent.width - 20)
                    text: root.statusText
                    font: Theme.sans(12)
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
            }

            StatusHint {
                hoverText: root.statusText
                title: root.statusText
            }
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        IconButton {
            visible: !root.isSelf
            iconName: "shield-check"
            iconStroke: 2
            tip: "Verify fingerprint"
        }

        IconButton {
            visible: !root.isSelf
            iconName: "search"
            iconStroke: 2
            tip: "Search"
        }

        IconButton {
            visible: !root.isSelf
            iconName: "user"
            iconStroke: 2
            tip: "Profile"
        }

        MoreChatMenu {
            id: more
            onDeleteRequested: root.deleteRequested()
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
}
