import QtQuick
import QtQml
import QtTest
import Ostrel.Core
import Ostrel

// The composer under the sample conversation with Bob: typing, sending,
// the send button's fade, the plus menu and Escape, the reply and edit bars,
// and keys typed outside the field.
Item {
    id: root
    width: 720
    height: 480

    // Stands in for the shell: the ancestor holding the Escape chain.
    Component {
        id: paneComponent
        Item {
            id: pane
            property alias escapeChain: chain
            property alias composer: composer
            property alias elsewhere: elsewhere
            property int closes: 0
            anchors.fill: parent

            EscapeChain {
                id: chain
                window: pane.Window.window
                overlays: Overlays
                hasActiveChat: true
                onCloseActiveChat: ++pane.closes
            }

            // Something else that can hold the focus.
            Rectangle {
                id: elsewhere
                width: 100
                height: 100
                activeFocusOnTab: true
            }

            Composer {
                id: composer
                anchors.bottom: parent.bottom
                width: parent.width
                chatJid: "bob@localhost"
                peerName: "Bob"
                isSelf: false
            }
        }
    }

    // The open conversation's rows, to find message ids by their text.
    Instantiator {
        id: rows
        model: App.chat ? App.chat.messages : null
        delegate: QtObject {
            required property string messageId
            required property string text
            required property bool isOwn
        }
    }

    SignalSpy {
        id: dispatches
        signalName: "dispatched"
    }

    TestCase {
        name: "Composer"
        when: windowShown

        function init() {
            App.showSampleShell()
            App.chat.selectChat("bob@localhost")
            tryCompare(App.chat, "activeChatJid", "bob@localhost")
            dispatches.target = App.chat
            dispatches.clear()
        }

        function createPane() {
            const pane = createTemporaryObject(paneComponent, root)
            verify(pane)
            waitForRendering(pane)
            return pane
        }

        function find(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        function lastDispatch() {
            return dispatches.signalArguments[dispatches.count - 1]
        }

        function rowWhere(test) {
            for (let i = 0; i < rows.count; ++i) {
                if (test(rows.objectAt(i)))
                    return rows.objectAt(i)
            }
            return null
        }

        function test_typingAndSendingAddsTheMessageAndEmptiesTheField() {
            const pane = createPane()
            const field = find(pane, "messageField")
            tryVerify(() => field.activeFocus)
            compare(field.Accessible.name, "Message")
            compare(field.placeholderText, "Message Bob")

            type("Hello there")
            compare(pane.composer.controller.text, "Hello there")
            mouseClick(find(pane, "sendButton"))

            compare(lastDispatch()[0], "SendMessage")
            compare(lastDispatch()[1].text, "Hello there")
            compare(field.text, "")
            tryVerify(() => rowWhere(r => r.isOwn && r.text === "Hello there") !== null)
        }

        function test_enterSubmitsWhateverTheFieldHolds() {
            const pane = createPane()
            const field = find(pane, "messageField")
            tryVerify(() => field.activeFocus)
            type("   ")
            keyClick(Qt.Key_Return)
            compare(lastDispatch()[0], "SendMessage")
            compare(lastDispatch()[1].text, "   ")
            compare(field.text, "")
        }

        function test_theSendButtonIsFadedAndInertWithoutText() {
            const pane = createPane()
            const send = find(pane, "sendButton")
            compare(send.Accessible.name, "Send")
            verify(!send.enabled)
            compare(send.opacity, 0.45)
            mouseClick(send)
            compare(dispatches.count, 0)

            type("a")
            verify(send.enabled)
            tryCompare(send, "opacity", 1)
        }

        function test_escapeClosesOnlyThePlusMenuThenCancelsTheReply() {
            const pane = createPane()
            const bobsLine = rowWhere(r => !r.isOwn)
            verify(bobsLine)
            App.chat.replyTo(bobsLine.messageId)
            const replyBar = find(pane, "replyBar")
            tryVerify(() => replyBar.visible)

            const attach = find(pane, "attachButton")
            compare(attach.Accessible.name, "Attach")
            mouseClick(attach)
            const menu = find(pane, "plusMenu")
            verify(menu.visible)
            for (const name of ["Voice message", "Image", "File"])
                verify(findButton(menu, name), name)
            dispatches.clear()

            keyClick(Qt.Key_Escape)
            verify(!menu.visible)
            verify(App.chat.replying)
            compare(dispatches.count, 0)

            keyClick(Qt.Key_Escape)
            verify(!App.chat.replying)
            compare(lastDispatch()[0], "CancelReply")
            compare(pane.closes, 0)

            keyClick(Qt.Key_Escape)
            compare(pane.closes, 1)
        }

        function test_aTapOutsideTheComposerClosesThePlusMenu() {
            const pane = createPane()
            const menu = find(pane, "plusMenu")
            mouseClick(find(pane, "attachButton"))
            verify(menu.visible)
            mouseClick(find(pane, "messageField"))
            verify(menu.visible)
            // Items the pane adds to the tap group (its message rows) keep it open.
            pane.composer.keepTapsIn = [pane.elsewhere]
            mouseClick(pane.elsewhere, 10, 10)
            verify(menu.visible)
            pane.composer.keepTapsIn = []
            mouseClick(pane, 50, 50)
            verify(!menu.visible)
        }

        function test_theReplyBarNamesTheSenderAndItsCancelCancels() {
            const pane = createPane()
            const bobsLine = rowWhere(r => !r.isOwn)
            App.chat.replyTo(bobsLine.messageId)
            const replyBar = find(pane, "replyBar")
            tryVerify(() => replyBar.visible)
            compare(find(pane, "messageField").placeholderText, "Reply to Bob…")

            const cancel = find(replyBar, "cancelTarget")
            compare(cancel.Accessible.name, "Cancel")
            mouseClick(cancel)
            compare(lastDispatch()[0], "CancelReply")
            tryVerify(() => !replyBar.visible)
        }

        function test_editingFillsTheFieldAndSendsTheEdit() {
            const pane = createPane()
            const own = rowWhere(r => r.isOwn && r.text !== "")
            verify(own)
            const body = own.text
            App.chat.startEdit(own.messageId)
            const field = find(pane, "messageField")
            tryCompare(field, "text", body)
            compare(field.cursorPosition, body.length)
            verify(find(pane, "editBar").visible)
            compare(field.placeholderText, "Edit message…")

            type("!")
            keyClick(Qt.Key_Return)
            compare(lastDispatch()[0], "EditMessage")
            compare(lastDispatch()[1].text, body + "!")
        }

        function test_aKeyTypedElsewhereLandsInTheField() {
            const pane = createPane()
            const field = find(pane, "messageField")
            pane.elsewhere.forceActiveFocus()
            verify(!field.activeFocus)
            keyClick("a")
            compare(field.text, "a")
            verify(field.activeFocus)
            compare(field.cursorPosition, 1)

            pane.elsewhere.forceActiveFocus()
            keyClick("b", Qt.ControlModifier)
            compare(field.text, "a")
        }

        function test_aPickedSmileyGoesIntoTheField() {
            const pane = createPane()
            const field = find(pane, "messageField")
            type("hi ")
            const smileys = find(pane, "smileysButton")
            compare(smileys.Accessible.name, "Smileys")
            mouseClick(smileys)
            const picker = find(pane, "smileyPicker")
            tryVerify(() => picker.opened)
            picker.picked(Smileys.codes[0])
            compare(field.text, "hi :" + Smileys.codes[0] + ":")
            tryVerify(() => !picker.visible)
            tryVerify(() => field.activeFocus)
        }

        function findButton(item, name) {
            if (!item || !item.visible)
                return null
            if (item.Accessible.name === name && item.Accessible.role === Accessible.Button)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findButton(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
    }
}
