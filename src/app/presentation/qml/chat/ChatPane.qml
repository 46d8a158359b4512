import QtQuick
import Ostrel.Core
import Ostrel

// The open conversation: its header, the messages (or "No messages yet"),
// the peer's typing pill and the composer at the bottom. The shell makes one
// pane per address; a pane that is leaving the screen keeps its header and
// lets go of the messages, which belong to the next conversation by then.
Rectangle {
    id: root

    property string jid
    // Set by the phone layout, where the pane covers the conversation panel.
    property bool narrow: false

    signal closeRequested()

    readonly property bool live: App.chat !== null && jid !== "" && App.chat.activeChatJid === jid
    readonly property bool isSelf: header.isSelf
    readonly property string peerName: header.title

    // The screen gallery's states of the pane: a message's actions, the more
    // menu; the composer's own states go to the composer.
    function showForGallery(what) {
        if (what === "messageActions") {
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row && row.isOwn && row.attachmentUrl === "") {
                    row.actionsOpen = true
                    return
                }
            }
        } else if (what === "moreChatMenu") {
            header.openMoreMenu()
        } else if (composerSlot.item && composerSlot.item.showForGallery) {
            composerSlot.item.showForGallery(what)
        }
    }

    objectName: "chatPane"
    color: Theme.surface

    ChatHeader {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        live: root.live
        narrow: root.narrow
        onCloseRequested: root.closeRequested()
        onDeleteRequested: App.chat.deleteConversation()
    }

    MessageList {
        id: list
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composerSlot.top
        model: root.live ? App.chat.messages : null
        hasOlder: root.live && App.chat.hasOlderMessages
        onOlderWanted: App.chat.loadOlderMessages()
    }

    Text {
        objectName: "noMessages"
        anchors.centerIn: list
        visible: root.live && list.count === 0
        text: "No messages yet"
        font: Theme.sans(14)
        color: Theme.textMuted
    }

    // The composer is its own view; the pane gives it the conversation and
    // anchors it at the bottom. Until it loads, an empty strip keeps its place.
    Loader {
        id: composerSlot
        objectName: "composerSlot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: item ? item.implicitHeight : 64
        Component.onCompleted: setSource(Qt.resolvedUrl("../composer/Composer.qml"),
                                         { chatJid: root.jid, peerName: root.peerName, isSelf: root.isSelf })
    }

    Binding {
        target: composerSlot.item
        when: composerSlot.item !== null
        property: "chatJid"
        value: root.jid
    }

    // Message rows share the composer's tap group: a tap on a message does not
    // count as a tap outside the composer.
    Binding {
        target: composerSlot.item
        when: composerSlot.item !== null
        property: "keepTapsIn"
        value: [list]
    }

    Binding {
        target: composerSlot.item
        when: composerSlot.item !== null
        property: "peerName"
        value: root.peerName
    }

    Binding {
        target: composerSlot.item
        when: composerSlot.item !== null
        property: "isSelf"
        value: root.isSelf
    }

    TypingPill {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.bottom: composerSlot.top
        anchors.bottomMargin: 8
        visible: root.live && !root.isSelf && App.chat.peerTyping
        name: root.peerName
    }
}
