import QtQuick
import QtTest
import Ostrel.Core
import Ostrel

// The shell on the sample conversations: navigation, both layouts, selection,
// Escape, the new-chat dialog and the theme switch, driven by clicks and keys
// on the items screen readers see.
Item {
    id: root
    width: 1100
    height: 720

    Component {
        id: shellComponent
        AdaptiveChatShell { }
    }

    SignalSpy {
        id: dispatches
        signalName: "dispatched"
    }

    TestCase {
        name: "AdaptiveChatShell"
        when: windowShown

        function init() {
            App.showSampleShell()
            if (App.chat.activeChatJid !== "")
                App.chat.closeChat()
            tryCompare(App.chat, "activeChatJid", "")
            App.chat.searchText = ""
            dispatches.target = App.chat
            dispatches.clear()
        }

        function createShell(width, height) {
            const shell = createTemporaryObject(shellComponent, root,
                                                { width: width || 1100, height: height || 720 })
            verify(shell)
            waitForRendering(shell)
            return shell
        }

        // The first shown button below `item` with this accessible name.
        function button(item, name) {
            if (!item || !item.visible)
                return null
            if (item.Accessible.name === name && item.Accessible.role === Accessible.Button)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = button(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        function tiles(shell) {
            const list = findChild(shell, "conversationList")
            verify(list)
            tryVerify(() => list.count > 0)
            list.forceLayout()
            const result = []
            for (let i = 0; i < list.count; ++i)
                result.push(list.itemAtIndex(i))
            return result
        }

        function test_railBadgesShowTheChatCounts() {
            // The sample conversations hold 2, 0 and 5 unread messages (and two
            // more with none).
            const shell = createShell()
            compare(button(shell, "Messages").badge, 7)
            compare(button(shell, "Contacts").badge, 2)
            compare(button(shell, "Rooms").badge, 0)
            compare(button(shell, "Reminders").badge, 7)
        }

        function test_comingSoonSectionShowsItsPlaceholderAndKeepsItsBadge() {
            const shell = createShell()
            const mail = button(shell, "Mail")
            verify(mail)
            compare(mail.badge, 3)
            mouseClick(mail)
            compare(shell.controller.section, "mail")
            verify(mail.current)
            verify(!button(shell, "Messages").current)
            compare(mail.badge, 3)

            const placeholder = findChild(shell, "panelPlaceholder")
            verify(placeholder.visible)
            compare(placeholder.text, "Mail — coming soon")
            verify(!findChild(shell, "searchField").visible)
            const landing = findChild(shell, "landingView")
            verify(landing.visible)
            compare(landing.title, "Mail")
            compare(landing.text, "Mail (coming soon).")

            mouseClick(button(shell, "Messages"))
            verify(findChild(shell, "searchField").visible)
            verify(!findChild(shell, "landingView").visible)
        }

        function test_layoutSwitchesAtSixHundredPixels() {
            const shell = createShell(600, 720)
            verify(findChild(shell, "desktopShell"))
            verify(!findChild(shell, "phoneShell"))
            shell.width = 599
            tryVerify(() => findChild(shell, "phoneShell") !== null)
            tryVerify(() => findChild(shell, "desktopShell") === null)
            verify(!button(shell, "Messages"), "no rail in the phone layout")
            verify(button(shell, "Switch to light theme"), "the theme toggle moves to the header")
            shell.width = 600
            tryVerify(() => findChild(shell, "desktopShell") !== null)
            verify(button(shell, "Messages"))
        }

        function test_clickingATileSelectsIt() {
            const shell = createShell()
            const tile = tiles(shell)[1]
            verify(!tile.selected)
            mouseClick(tile)
            tryCompare(App.chat, "activeChatJid", tile.jid)
            tryCompare(tile, "selected", true)
            tryVerify(() => findChild(shell, "chatPane") !== null)
            compare(findChild(shell, "chatPane").jid, tile.jid)
        }

        function test_searchFiltersTheList() {
            const shell = createShell()
            const field = findChild(shell, "searchField")
            const list = findChild(shell, "conversationList")
            tryVerify(() => list.count > 1)
            mouseClick(field)
            type("CAR")
            compare(App.chat.searchText, "CAR")
            tryCompare(list, "count", 1)
        }

        function test_escapeClosesTheDialogFirstThenTheConversation() {
            const shell = createShell()
            const tile = tiles(shell)[1]
            mouseClick(tile)
            tryCompare(App.chat, "activeChatJid", tile.jid)

            mouseClick(button(shell, "New chat"))
            tryCompare(shell.newChatDialog, "opened", true)
            compare(Overlays.count, 1)

            keyClick(Qt.Key_Escape)
            tryCompare(shell.newChatDialog, "visible", false)
            compare(Overlays.count, 0)
            compare(App.chat.activeChatJid, tile.jid)

            keyClick(Qt.Key_Escape)
            tryCompare(App.chat, "activeChatJid", "")
        }

        function test_escapeHandlersComeBeforeClosingTheConversation() {
            const shell = createShell()
            mouseClick(tiles(shell)[1])
            tryVerify(() => App.chat.activeChatJid !== "")
            let calls = 0
            const handler = function() { calls += 1; return calls === 1 }
            shell.escapeChain.add(handler)
            keyClick(Qt.Key_Escape)
            compare(calls, 1)
            verify(App.chat.activeChatJid !== "")
            keyClick(Qt.Key_Escape)
            compare(calls, 2)
            tryCompare(App.chat, "activeChatJid", "")
            shell.escapeChain.remove(handler)
        }

        function test_phoneEscapeSlidesTheConversationAway() {
            const shell = createShell(420, 720)
            const tile = tiles(shell)[1]
            wait(500) // past the stack's first half second: opening slides in
            mouseClick(tile)
            tryCompare(App.chat, "activeChatJid", tile.jid)
            const stack = findChild(shell, "phoneChatStack")
            verify(stack.slide < 1)
            tryCompare(stack, "slide", 1)
            keyClick(Qt.Key_Escape)
            // The conversation stays open until the pane has slid away.
            compare(App.chat.activeChatJid, tile.jid)
            tryCompare(App.chat, "activeChatJid", "")
            compare(stack.slide, 0)
        }

        function test_phoneCloseButtonWorksUnderTheEdgeStrip() {
            const shell = createShell(420, 720)
            mouseClick(tiles(shell)[1])
            const stack = findChild(shell, "phoneChatStack")
            tryCompare(stack, "slide", 1)
            const close = button(stack, "Close chat")
            verify(close)
            mouseClick(close, 4, close.height / 2) // inside the 28-pixel strip
            tryCompare(App.chat, "activeChatJid", "")
        }

        function test_phoneEdgeDragThatStaysMostlyOpenSlidesBackIn() {
            const shell = createShell(420, 720)
            mouseClick(tiles(shell)[1])
            const stack = findChild(shell, "phoneChatStack")
            tryCompare(stack, "slide", 1)
            const jid = App.chat.activeChatJid
            // A slow pull (200 px/s) that leaves 0.6 of the pane in view.
            mousePress(stack, 10, 300)
            for (let x = 14; x <= 178; x += 4)
                mouseMove(stack, x, 300, 20)
            compare(stack.slide.toFixed(2), "0.60")
            mouseRelease(stack, 178, 300, Qt.LeftButton, Qt.NoModifier, 20)
            tryCompare(stack, "slide", 1)
            compare(App.chat.activeChatJid, jid)

            // Pulled past the middle it closes.
            mousePress(stack, 10, 300)
            for (let x = 20; x <= 300; x += 10)
                mouseMove(stack, x, 300, 20)
            mouseRelease(stack, 300, 300, Qt.LeftButton, Qt.NoModifier, 20)
            tryCompare(App.chat, "activeChatJid", "")
        }

        function test_newChatStartsAConversationWithTheTypedAddress() {
            const shell = createShell()
            mouseClick(button(shell, "New chat"))
            tryCompare(shell.newChatDialog, "opened", true)
            type("  Carol ")
            keyClick(Qt.Key_Return)
            tryCompare(shell.newChatDialog, "visible", false)
            const created = dispatches.signalArguments.filter(args => args[0] === "CreateChat")
            compare(created.length, 1)
            compare(created[0][1].jid, "Carol")
        }

        function test_newChatWithNothingTypedStartsNothing() {
            const shell = createShell()
            mouseClick(button(shell, "New chat"))
            tryCompare(shell.newChatDialog, "opened", true)
            type("   ")
            mouseClick(button(shell.newChatDialog.contentItem.parent, "Start"))
            tryCompare(shell.newChatDialog, "visible", false)
            compare(dispatches.signalArguments.filter(args => args[0] === "CreateChat").length, 0)
        }

        function test_signOutAsksFirst() {
            const shell = createShell()
            const footer = findChild(shell, "statusFooter")
            mouseClick(button(footer, "Sign out"))
            tryCompare(shell.signOutDialog, "opened", true)
            mouseClick(button(shell.signOutDialog.contentItem, "Cancel"))
            tryCompare(shell.signOutDialog, "visible", false)
            compare(App.screen, "shell")

            mouseClick(button(footer, "Sign out"))
            tryCompare(shell.signOutDialog, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(shell.signOutDialog, "visible", false)
            compare(App.screen, "shell")

            mouseClick(button(footer, "Sign out"))
            tryCompare(shell.signOutDialog, "opened", true)
            mouseClick(button(shell.signOutDialog.contentItem, "Sign out"))
            tryCompare(App, "screen", "login")
        }

        function test_themeToggleFlipsTheRootsFlag() {
            const shell = createShell()
            const before = App.darkMode
            const toggle = button(shell, before ? "Switch to light theme" : "Switch to dark theme")
            verify(toggle)
            mouseClick(toggle)
            compare(App.darkMode, !before)
            compare(toggle.Accessible.name, before ? "Switch to dark theme" : "Switch to light theme")
            mouseClick(toggle)
            compare(App.darkMode, before)
        }
    }
}
