import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Ostrel.Core
import Ostrel

// The input area at the bottom of the chat pane: the reply or edit bar, the
// recording bar, the plus menu, and the input box with its field. What it
// decides lives in ComposerController; this file draws it and forwards the
// user's actions.
Rectangle {
    id: root

    property string chatJid
    property string peerName
    property bool isSelf: false
    // Items whose taps keep the plus menu open besides the composer (the
    // pane's message rows, say).
    property var keepTapsIn: []

    readonly property var chat: App.chat
    readonly property bool editing: chat ? chat.editing : false
    readonly property bool replying: chat ? chat.replying : false
    readonly property alias controller: composer
    readonly property alias field: field

    objectName: "composer"
    color: Theme.paneBackground
    implicitHeight: column.implicitHeight

    ComposerController {
        id: composer
        chat: root.chat
        chatJid: root.chatJid
        peerName: root.peerName
        isSelf: root.isSelf
        onCursorRequested: (position) => field.cursorPosition = position
        onFocusRequested: field.forceActiveFocus()
        onNotice: (message) => snackBar.show(message)
    }

    // Printable keys typed anywhere while nothing else takes text land here.
    GlobalKeyCatcher {
        window: root.Window.window
        field: field
        composer: composer
        overlays: Overlays
        // A pane fading out after a change of conversation types nothing.
        enabled: root.visible && !!root.chat && root.chat.activeChatJid === root.chatJid
    }

    OutsideTapWatcher {
        window: root.Window.window
        regions: [root].concat(root.keepTapsIn)
        enabled: composer.plusMenuOpen
        onTappedOutside: composer.plusMenuOpen = false
    }

    // The screen gallery shows the plus menu and a recording by name.
    function showForGallery(what) {
        if (what === "plusMenu")
            composer.plusMenuOpen = true
        else if (what === "recording")
            composer.showSampleRecording(12)
        else if (what === "smileyPicker")
            smileyPicker.open()
    }

    // The shell is an ancestor holding the Escape chain; the composer's
    // handler joins it for the composer's lifetime.
    function findEscapeChain() {
        for (let item = root.parent; item; item = item.parent) {
            if (item.escapeChain !== undefined)
                return item.escapeChain
        }
        return null
    }
    onParentChanged: if (!composer.escapeChain) composer.escapeChain = findEscapeChain()
    Component.onCompleted: {
        composer.escapeChain = findEscapeChain()
        field.forceActiveFocus()
    }

    Column {
        id: column
        width: parent.width

        EditBar {
            width: parent.width
            visible: root.editing
            body: root.chat ? root.chat.editBody : ""
            onCancelled: composer.cancelTarget()
        }

        ReplyBar {
            width: parent.width
            visible: !root.editing && root.replying
            sender: root.chat ? root.chat.replySender : ""
            body: root.chat ? root.chat.replyBody : ""
            onCancelled: composer.cancelTarget()
        }

        Item {
            width: parent.width
            height: stack.implicitHeight + 20

            Column {
                id: stack
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                anchors.topMargin: 8
                spacing: 8

                RecordingBar {
                    width: parent.width
                    visible: composer.recording
                    seconds: composer.seconds
                    onCancelled: composer.cancelRecording()
                    onSent: composer.sendRecording()
                }

                PlusMenu {
                    visible: composer.plusMenuOpen
                    onVoiceMessage: {
                        composer.plusMenuOpen = false
                        composer.startRecording()
                    }
                    onImage: {
                        composer.plusMenuOpen = false
                        composer.attach(true)
                    }
                    onFile: {
                        composer.plusMenuOpen = false
                        composer.attach(false)
                    }
                }

                Rectangle {
                    id: inputBox
                    objectName: "inputBox"
                    width: parent.width
                    height: 44
                    radius: 12
                    color: Theme.inputFill
                    border.width: 1
                    border.color: Theme.inputBorder

                    Row {
                        id: leading
                        anchors.left: parent.left
                        anchors.leftMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        IconButton {
                            objectName: "attachButton"
                            iconName: "plus"
                            iconSize: 20
                            tip: "Attach"
                            onClicked: composer.togglePlusMenu()
                        }

                        IconButton {
                            objectName: "encryptedButton"
                            visible: !root.isSelf
                            iconName: "lock"
                            iconSize: 18
                            tip: "E2E encrypted"
                        }
                    }

                    TextField {
                        id: field
                        objectName: "messageField"
                        anchors.left: leading.right
                        anchors.leftMargin: 6
                        anchors.right: trailing.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        padding: 0
                        background: null
                        font: Theme.sans(14)
                        color: Theme.textPrimary
                        placeholderText: composer.hint
                        placeholderTextColor: Theme.textMuted
                        selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
                        selectedTextColor: Theme.textPrimary
                        verticalAlignment: TextInput.AlignVCenter
                        selectByMouse: true
                        text: composer.text
                        onTextEdited: composer.text = text
                        onAccepted: composer.submit()

                        Accessible.role: Accessible.EditableText
                        Accessible.name: "Message"
                        Accessible.description: placeholderText

                        cursorDelegate: Rectangle {
                            width: 1
                            color: Theme.accent
                            visible: field.activeFocus && !field.readOnly
                        }
                    }

                    Row {
                        id: trailing
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        IconButton {
                            objectName: "smileysButton"
                            iconName: "smile"
                            iconSize: 18
                            tip: "Smileys"
                            onClicked: {
                                smileyPicker.selectionStart = field.selectionStart
                                smileyPicker.selectionEnd = field.selectionEnd
                                smileyPicker.open()
                            }
                        }

                        SendButton {
                            objectName: "sendButton"
                            editing: root.editing
                            enabled: composer.canSend
                            onClicked: composer.submit()
                        }
                    }
                }
            }
        }
    }

    ComposerSnackBar {
        id: snackBar
        anchors.bottom: parent.top
        anchors.bottomMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        z: 10
    }

    SmileyPicker {
        id: smileyPicker
        objectName: "smileyPicker"

        // The field's selection when the picker opened: the focus moves to it.
        property int selectionStart: 0
        property int selectionEnd: 0

        onPicked: (code) => {
            close()
            composer.insertSmiley(code, selectionStart, selectionEnd)
        }
        onClosed: field.forceActiveFocus()
    }
}
