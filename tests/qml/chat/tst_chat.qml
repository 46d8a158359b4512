import QtQuick
import QtTest
import Ostrel.Core
import Ostrel

// The chat pane and the roster tiles on the sample conversations: opening a
// conversation, the message actions (reply, edit, two-click delete, retry),
// the header's more menu, the typing pill and the tiles' presence marks,
// driven by the pointer on the items screen readers see.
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
        name: "ChatPane"
        when: windowShown

        function init() {
            App.showSampleShell()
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

        // The first shown item below `item` with this accessible name (and role).
        function accessible(item, name, role) {
            if (!item || !item.visible)
                return null
            if (item.Accessible.name === name && (role === undefined || item.Accessible.role === role))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = accessible(item.children[i], name, role)
                if (found)
                    return found
            }
            return null
        }

        function button(item, name) {
            return accessible(item, name, Accessible.Button)
        }

        function kinds() {
            const result = []
            for (let i = 0; i < dispatches.count; ++i)
                result.push(dispatches.signalArguments[i][0])
            return result
        }

        // Opens a conversation by clicking its tile; returns its pane.
        function open(shell, jid) {
            const list = findChild(shell, "conversationList")
            tryVerify(() => list.count > 0)
            list.forceLayout()
            const tile = findChild(list, "tile." + jid)
            verify(tile, "tile of " + jid)
            mouseClick(tile)
            tryCompare(App.chat, "activeChatJid", jid)
            tryVerify(() => {
                const pane = findChild(shell, "chatPane")
                return pane !== null && pane.jid === jid && pane.opacity === 1
            })
            const pane = findChild(shell, "chatPane")
            waitForRendering(pane)
            dispatches.clear()
            return pane
        }

        // The row of a message, scrolled into view, with the pointer over it.
        function hoveredRow(pane, messageId) {
            const list = findChild(pane, "messageList")
            const index = App.chat.messages.rowOf(messageId)
            verify(index >= 0, messageId + " is listed")
            list.positionViewAtIndex(index, ListView.Center)
            list.forceLayout()
            const row = list.itemAtIndex(index)
            verify(row, "row of " + messageId)
            waitForRendering(list)
            mouseMove(row, row.width / 2, row.height - 12)
            tryVerify(() => row.actionsShown, 2000, "actions of " + messageId + " shown on hover")
            return row
        }

        function test_clickingATileOpensItsConversationWithItsMessages() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const list = findChild(pane, "messageList")
            tryVerify(() => list.count === App.chat.messages.count && list.count > 5)
            verify(!findChild(pane, "noMessages").visible)
            compare(findChild(pane, "chatTitle").text, "Bob")
            // A wide window has no close button; the peer's actions are there.
            verify(!button(pane, "Close chat"))
            verify(button(pane, "Verify fingerprint"))
            verify(button(pane, "Search"))
            verify(button(pane, "Profile"))
            verify(button(pane, "More"))
        }

        // Whether a row lies wholly inside the list's view.
        function inView(list, row) {
            const top = row.mapToItem(list, 0, 0).y
            return top >= 0 && top + row.height <= list.height + 0.5
        }

        function test_theNewestMessageStaysInViewWhenTheListShrinks() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const list = findChild(pane, "messageList")
            list.forceLayout()
            verify(inView(list, list.itemAtIndex(0)))
            // The composer grows (a reply bar, more lines).
            findChild(pane, "composerSlot").height = 240
            list.forceLayout()
            tryVerify(() => inView(list, list.itemAtIndex(0)))
            App.chat.sendMessage("On my way")
            list.forceLayout()
            tryVerify(() => inView(list, list.itemAtIndex(0)))
            compare(list.itemAtIndex(0).text, "On my way")
        }

        function test_aConversationWithoutMessagesSaysSo() {
            const shell = createShell()
            const pane = open(shell, "erin@localhost")
            tryVerify(() => findChild(pane, "noMessages").visible)
        }

        function test_theNotesToOneselfHaveNoPeerActions() {
            const shell = createShell()
            const pane = open(shell, "alice@localhost")
            compare(findChild(pane, "chatTitle").text, "Saved messages")
            compare(findChild(pane, "selfNote").text, "Write a note…")
            verify(findChild(pane, "selfNote").visible)
            verify(!button(pane, "Verify fingerprint"))
            verify(!button(pane, "Profile"))
            verify(button(pane, "More"))
            verify(!findChild(pane, "headerPresence").visible)
        }

        function test_replyActionSetsTheReply() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const row = hoveredRow(pane, "b5")
            // A peer's message can be replied to, not edited or deleted.
            verify(!button(row, "Edit"))
            verify(!button(row, "Delete"))
            mouseClick(button(row, "Reply"))
            compare(kinds(), ["ReplyMessage"])
            tryCompare(App.chat, "replying", true)
            compare(App.chat.replyId, "b5")
        }

        function test_editActionStartsTheEdit() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const row = hoveredRow(pane, "b4")
            mouseClick(button(row, "Edit"))
            tryCompare(App.chat, "editing", true)
            compare(App.chat.editId, "b4")
        }

        function test_deleteTakesASecondClick() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const before = App.chat.messages.count
            const row = hoveredRow(pane, "b4")
            mouseClick(button(row, "Delete"))
            // Armed: it asks again and nothing is deleted.
            const armed = button(row, "Click again to delete")
            verify(armed)
            verify(row.deleteArmed)
            compare(kinds(), [])
            compare(App.chat.messages.count, before)
            mouseClick(armed)
            compare(kinds(), ["DeleteMessage"])
            // The row collapses out, then leaves the list.
            verify(row.exiting)
            tryVerify(() => row.exitT > 0)
            tryCompare(App.chat.messages, "count", before - 1, 2000)
            compare(App.chat.messages.rowOf("b4"), -1)
        }

        function test_aSentMessageArrivesAtTheBottom() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const list = findChild(pane, "messageList")
            App.chat.sendMessage("On my way")
            list.forceLayout()
            const row = list.itemAtIndex(0)
            compare(row.text, "On my way")
            verify(row.arriving)
            verify(row.arrivalT < 1)
            tryCompare(row, "arriving", false, 1000)
            compare(row.arrivalT, 1)
            compare(row.opacity, 1)
        }

        function test_anEditedMessageFlashes() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const list = findChild(pane, "messageList")
            const index = App.chat.messages.rowOf("b4")
            list.positionViewAtIndex(index, ListView.Center)
            const row = list.itemAtIndex(index)
            App.chat.startEdit("b4")
            App.chat.editMessage("The train leaves at 9:45")
            compare(row.text, "The train leaves at 9:45")
            verify(row.editFlash)
            verify(row.flashT < 1)
            tryCompare(row, "editFlash", false, 1000)
            tryCompare(row, "flashT", 1)
            verify(!findChild(row, "editFlash").visible)
        }

        function test_leavingTheRowDisarmsDelete() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const row = hoveredRow(pane, "b4")
            mouseClick(button(row, "Delete"))
            verify(row.deleteArmed)
            mouseMove(findChild(pane, "chatHeader"), 200, 20)
            tryCompare(row, "deleteArmed", false)
            verify(!row.actionsShown)
        }

        function test_retryResendsAFailedMessage() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const list = findChild(pane, "messageList")
            const index = App.chat.messages.rowOf("b7")
            list.positionViewAtIndex(index, ListView.Center)
            const row = list.itemAtIndex(index)
            const retry = button(row, "retry")
            verify(retry)
            mouseClick(retry)
            compare(kinds(), ["RetryMessage"])
            compare(dispatches.signalArguments[0][1].localId, "b7")
            tryVerify(() => button(row, "retry") === null)
            compare(row.deliveryStatus, 1)
        }

        function test_moreMenuDeletesTheConversationOnTheSecondClick() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            mouseClick(button(pane, "More"))
            const card = findChild(pane, "moreChatCard")
            tryCompare(card, "opened", true)
            const item = findChild(pane, "deleteChat")
            compare(item.Accessible.role, Accessible.MenuItem)
            compare(item.text, "Удалить чат")
            mouseClick(item)
            compare(item.text, "Нажмите ещё раз")
            compare(kinds(), [])
            compare(App.chat.activeChatJid, "bob@localhost")
            mouseClick(item)
            compare(kinds(), ["DeleteConversation"])
            tryCompare(App.chat, "activeChatJid", "")
            const list = findChild(shell, "conversationList")
            list.forceLayout()
            compare(findChild(list, "tile.bob@localhost"), null)
        }

        function test_moreMenuDisarmsAfterThreeSeconds() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            mouseClick(button(pane, "More"))
            const item = findChild(pane, "deleteChat")
            tryCompare(findChild(pane, "moreChatCard"), "opened", true)
            mouseClick(item)
            compare(item.text, "Нажмите ещё раз")
            wait(2500)
            compare(item.text, "Нажмите ещё раз")
            tryCompare(item, "text", "Удалить чат", 1500)
            compare(kinds(), [])
        }

        function test_typingPeerShowsThePill() {
            const shell = createShell()
            const pane = open(shell, "bob@localhost")
            const pill = findChild(pane, "typingPill")
            verify(!pill.visible)
            App.setSamplePeerTyping("bob@localhost", true)
            tryCompare(pill, "visible", true)
            compare(pill.Accessible.name, "Bob is typing")
            App.setSamplePeerTyping("bob@localhost", false)
            tryCompare(pill, "visible", false)
        }

        function test_narrowWindowsHaveTheCloseButton() {
            const shell = createShell(420, 720)
            const pane = open(shell, "bob@localhost")
            const close = button(pane, "Close chat")
            verify(close)
            const stack = findChild(shell, "phoneChatStack")
            tryCompare(stack, "slide", 1)
            mouseClick(close)
            tryCompare(App.chat, "activeChatJid", "")
        }

        function test_tilesShowPresenceAndXStatus() {
            const shell = createShell()
            const list = findChild(shell, "conversationList")
            tryVerify(() => list.count > 0)
            list.forceLayout()
            const carol = findChild(list, "tile.carol@localhost")
            verify(findChild(carol, "tileXStatus").visible)
            verify(findChild(carol, "presenceDot").visible)
            const saved = findChild(list, "tile.alice@localhost")
            verify(!findChild(saved, "presenceDot").visible)
            verify(!findChild(saved, "tileXStatus").visible)
            // Tiles are buttons that tell whether they are the open one.
            compare(carol.Accessible.role, Accessible.Button)
            verify(!carol.Accessible.selected)
            mouseClick(carol)
            tryVerify(() => carol.Accessible.selected)
        }
    }
}
