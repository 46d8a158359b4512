import QtQuick
import QtQuick.Window
import Ostrel.Core
import Ostrel

// The main screen after sign-in. From 600 pixels of width on it shows the
// desktop layout (app bar, icon rail, conversation panel, main area); below
// that the phone layout, where the panel fills the window and an open
// conversation slides in over it. The shell owns the rail's navigation, the
// Escape key, the new-chat dialog and the sign-out confirmation.
Item {
    id: root

    // What the root gives the shell: three values here and three actions
    // below (toggleTheme, retry, signOut).
    property bool darkMode: App.darkMode
    property bool isConnecting: App.connecting
    property string connectionError: App.connectionError

    function toggleTheme() { App.toggleDarkMode() }
    function retry() { App.retryConnect() }
    function signOut() { App.signOut() }

    readonly property var chat: App.chat
    readonly property string activeChatJid: chat ? chat.activeChatJid : ""
    readonly property alias controller: shell
    readonly property alias rail: railModel
    // Child views that dismiss something of their own on Escape (the composer's
    // reply bar, say) add a function returning true when they did.
    readonly property alias escapeChain: escapeKeys
    readonly property bool desktop: shell.desktop
    readonly property alias newChatDialog: newChatDialog
    readonly property alias signOutDialog: signOutDialog

    function go(section) { shell.go(section) }
    function newChat() { newChatDialog.open() }
    function confirmSignOut() { signOutDialog.open() }
    function closeActiveChat() {
        const stack = phoneLayout.item ? phoneLayout.item.stack : null
        if (stack && stack.canClose)
            stack.close()
        else if (chat)
            chat.closeChat()
    }

    // The screen gallery (ostrel --gallery) opens sections, a conversation,
    // the status popups and the sign-out dialog by name.
    function showForGallery(what) {
        if (what === "mailSection") {
            go("mail")
        } else if (what === "openChat") {
            if (chat && conversationsHaveRows())
                chat.selectChat(chat.conversations.jidAt(1))
        } else if (what === "signOutDialog") {
            confirmSignOut()
        } else if (what === "newChatDialog") {
            newChat()
            if (newChatDialog.showForGallery)
                newChatDialog.showForGallery()
        } else if (what === "plusMenu" || what === "recording" || what === "messageActions"
                   || what === "moreChatMenu" || what === "smileyPicker") {
            // The open conversation's pane shows its own states.
            const pane = findItem(root, "chatPane")
            if (pane && pane.showForGallery)
                pane.showForGallery(what)
        } else if (what === "standardStatusPopup" || what === "xStatusPopup") {
            const footer = findItem(root, "statusFooter")
            if (footer)
                what === "standardStatusPopup" ? footer.openStatusPopup() : footer.openXStatusPopup()
        }
    }
    function conversationsHaveRows() { return chat.conversations.count > 1 }
    function findItem(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findItem(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    ShellController {
        id: shell
        width: root.width
    }

    RailModel {
        id: railModel
        totalUnread: root.chat ? root.chat.totalUnread : 0
        unreadConversations: root.chat ? root.chat.unreadConversations : 0
    }

    EscapeChain {
        id: escapeKeys
        overlays: Overlays
        window: root.Window.window
        hasActiveChat: root.activeChatJid !== ""
        onCloseActiveChat: root.closeActiveChat()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.appBackground
    }

    Loader {
        id: desktopLayout
        anchors.fill: parent
        active: shell.desktop
        sourceComponent: DesktopShell {
            objectName: "desktopShell"
            shell: root
        }
    }

    Loader {
        id: phoneLayout
        anchors.fill: parent
        active: !shell.desktop
        sourceComponent: PhoneShell {
            objectName: "phoneShell"
            shell: root
        }
    }

    NewChatDialog {
        id: newChatDialog
        onSubmitted: (address) => { if (root.chat) root.chat.createChat(address) }
    }

    SignOutDialog {
        id: signOutDialog
        onConfirmed: root.signOut()
    }
}
