import QtQuick
import QtQuick.Window
import Ostrel.Core
import Ostrel

// One message of the open conversation, with the day and new-messages
// dividers above it when the list places them there. The row only draws and
// forwards: what it shows and which animation plays come from the model's
// roles, and each animation reports its end back to the model.
Item {
    id: root

    // Roles of the message list.
    required property string messageId
    required property string text
    required property string richText
    required property bool isOwn
    required property string timeText
    required property string dayLabel
    required property bool startsNewDay
    required property bool showsNewMessagesDivider
    required property int deliveryStatus
    required property bool isFailed
    required property bool isEdited
    required property string attachmentUrl
    required property string attachmentKind
    required property string attachmentFileName
    required property bool attachmentOpenable
    required property bool hasReplyQuote
    required property string replyQuoteText
    required property string replyQuoteSender
    required property string sender
    required property string avatarInitial
    required property var textRuns
    required property bool hasSmileys
    required property bool arriving
    required property bool editFlash
    required property bool exiting

    // Touch screens open the actions with a tap instead of hovering.
    property bool touch: Qt.platform.os === "android"
    property bool actionsOpen: false
    readonly property bool hovered: hover.hovered
    readonly property bool actionsShown: !exiting && (actionsOpen || (!touch && hovered))
    readonly property bool deleteArmed: actions.deleteArmed

    readonly property bool _hasAttachment: attachmentUrl !== ""
    readonly property bool _inBubble: isOwn && !_hasAttachment
    readonly property real _screenWidth: Window.width > 0 ? Window.width : width
    readonly property real _contentX: 16 + 32 + 10
    readonly property real _contentMax: Math.max(80, width - _contentX - 16)
    readonly property real _bubbleMax: Math.min(_contentMax, _screenWidth >= 600 ? _screenWidth / 2 : _screenWidth * 0.82)
    readonly property real _innerMax: _inBubble ? _bubbleMax - 2 * bubble.hPadding : _contentMax

    // Animation progress: 1 at rest for arrival, 0 at rest for the others.
    property real arrivalT: 1
    property real exitT: 0
    property real flashT: 1

    objectName: "message." + messageId
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: column.implicitHeight
    height: column.implicitHeight * (1 - exitT)
    clip: exitT > 0
    opacity: arrivalT * (1 - exitT)
    transform: [
        Scale {
            // Arrival grows about the bottom-left corner, exit shrinks about the top-left.
            origin.x: 0
            origin.y: root.exitT > 0 ? 0 : root.height
            xScale: (0.94 + 0.06 * root.arrivalT) * (1 - 0.08 * root.exitT)
            yScale: xScale
        },
        Translate {
            y: 16 * (1 - root.arrivalT)
        }
    ]

    Accessible.role: Accessible.ListItem
    Accessible.name: sender + ", " + timeText + ": " + (text !== "" ? text : attachmentFileName)

    // Each animation starts when its role turns on, or with the row when the
    // role is already on.
    function _arrive() {
        if (!arriving || arrival.running)
            return
        arrivalT = 0
        arrival.restart()
    }
    function _flash() {
        if (!editFlash || flash.running)
            return
        flashT = 0
        flash.restart()
    }
    function _exit() {
        if (!exiting || exit.running || exitT > 0)
            return
        actionsOpen = false
        exit.restart()
    }
    function _play() {
        _arrive()
        _flash()
        _exit()
    }

    // A row that goes away mid-animation still reports the end, so the model
    // never waits for it.
    function _finishAll() {
        if (arrival.running) {
            arrival.stop()
            if (App.chat)
                App.chat.finishArrival(messageId)
        }
        if (flash.running) {
            flash.stop()
            if (App.chat)
                App.chat.finishEditFlash(messageId)
        }
        if (exit.running) {
            exit.stop()
            if (App.chat)
                App.chat.finishExit(messageId)
        }
        arrivalT = 1
        flashT = 1
        exitT = 0
        actionsOpen = false
        actions.disarm()
    }

    onArrivingChanged: _arrive()
    onEditFlashChanged: _flash()
    onExitingChanged: _exit()
    Component.onCompleted: _play()
    Component.onDestruction: _finishAll()
    // A row waiting in the list's pool is hidden, so screen readers do not
    // find a message that is no longer there.
    property bool pooled: false
    visible: !pooled
    ListView.onPooled: {
        pooled = true
        _finishAll()
    }
    ListView.onReused: {
        pooled = false
        _play()
    }

    // Touch: a tap anywhere outside the row closes its open actions.
    Loader {
        active: root.touch && root.actionsOpen
        sourceComponent: OutsideTapWatcher {
            window: root.Window.window
            regions: [row]
            onTappedOutside: {
                root.actionsOpen = false
                actions.disarm()
            }
        }
    }

    NumberAnimation {
        id: arrival
        target: root
        property: "arrivalT"
        to: 1
        duration: 260
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.2, 0.8, 0.3, 1.0, 1, 1]
        onFinished: if (App.chat) App.chat.finishArrival(root.messageId)
    }

    NumberAnimation {
        id: flash
        target: root
        property: "flashT"
        to: 1
        duration: 420
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1, 1]
        onFinished: if (App.chat) App.chat.finishEditFlash(root.messageId)
    }

    NumberAnimation {
        id: exit
        target: root
        property: "exitT"
        to: 1
        duration: 200
        easing.type: Easing.InCubic
        onFinished: if (App.chat) App.chat.finishExit(root.messageId)
    }

    Column {
        id: column
        width: parent.width

        DayDivider {
            objectName: "dayDivider"
            visible: root.startsNewDay && !root.exiting
            width: parent.width
            label: root.dayLabel
        }

        NewMessagesDivider {
            objectName: "newMessagesDivider"
            visible: root.showsNewMessagesDivider && !root.exiting
            width: parent.width
        }

        Item {
            id: row
            width: parent.width
            height: content.y + content.height + 8

            HoverHandler {
                id: hover
                enabled: !root.touch
                onHoveredChanged: if (!hovered) actions.disarm()
            }

            TapHandler {
                onTapped: {
                    if (!root.touch)
                        return
                    root.actionsOpen = !root.actionsOpen
                    if (!root.actionsOpen)
                        actions.disarm()
                }
                onLongPressed: {
                    if (root.touch) {
                        root.actionsOpen = !root.actionsOpen
                        if (!root.actionsOpen)
                            actions.disarm()
                    } else {
                        App.chat.replyTo(root.messageId)
                    }
                }
            }

            // The edited flash: an accent glow behind the row, up fast, down slow.
            Rectangle {
                objectName: "editFlash"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                radius: 8
                color: Theme.accent
                visible: root.flashT < 1
                opacity: 0.22 * (root.flashT < 0.25 ? root.flashT / 0.25 : (1 - root.flashT) / 0.75)
            }

            ChatAvatar {
                x: 16
                y: 2
                size: 32
                initial: root.avatarInitial
                gradient: root.isOwn
            }

            Rectangle {
                id: bubble

                readonly property real hPadding: root._inBubble ? 10 : 0
                readonly property real vPadding: root._inBubble ? 6 : 0

                x: root._contentX
                y: 2
                width: content.width + 2 * hPadding
                height: content.height + 2 * vPadding
                radius: 8
                color: root._inBubble ? Theme.ownBubble : "transparent"
            }

            Column {
                id: content
                x: bubble.x + bubble.hPadding
                y: bubble.y + bubble.vPadding
                width: root._inBubble ? Math.min(implicitWidth, root._innerMax) : root._innerMax

                MessageHeaderLine {
                    sender: root.sender
                    isOwn: root.isOwn
                    timeText: root.timeText
                    deliveryStatus: root.deliveryStatus
                    failed: root.isFailed
                    onRetryRequested: App.chat.retryMessage(root.messageId)
                }

                Item {
                    visible: root.hasReplyQuote
                    width: Math.min(quote.implicitWidth, root._innerMax)
                    height: visible ? quote.implicitHeight + 6 : 0

                    ReplyQuote {
                        id: quote
                        objectName: "replyQuote"
                        y: 2
                        width: parent.width
                        sender: root.replyQuoteSender
                        text: root.replyQuoteText
                    }
                }

                Item {
                    visible: root._hasAttachment
                    width: attachment.width
                    height: visible ? attachment.height + 2 : 0

                    AttachmentPreview {
                        id: attachment
                        y: 2
                        width: implicitWidth
                        height: implicitHeight
                        address: root.attachmentUrl
                        kind: root.attachmentKind
                        fileName: root.attachmentFileName
                        openable: root.attachmentOpenable
                        maxWidth: root._innerMax
                        onOpenRequested: App.chat.openAttachment(root.attachmentUrl)
                    }
                }

                Item {
                    visible: root.text !== ""
                    width: body.width
                    height: visible ? body.height + (root._hasAttachment ? 4 : 0) : 0

                    MessageText {
                        id: body
                        y: root._hasAttachment ? 4 : 0
                        plainText: root.text
                        richText: root.richText
                        runs: root.textRuns
                        hasSmileys: root.hasSmileys
                        isEdited: root.isEdited
                        maxWidth: root._innerMax
                        onLinkActivated: (url) => App.chat.openLink(url)
                    }
                }
            }

            HoverActions {
                id: actions
                objectName: "hoverActions"
                visible: root.actionsShown
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 0
                isOwn: root.isOwn
                touch: root.touch
                onReplyRequested: {
                    root.actionsOpen = false
                    App.chat.replyTo(root.messageId)
                }
                onEditRequested: {
                    root.actionsOpen = false
                    App.chat.startEdit(root.messageId)
                }
                onDeleteRequested: {
                    root.actionsOpen = false
                    App.chat.deleteMessage(root.messageId)
                }
            }
        }
    }
}
