import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The header's "More" button and its card with the one destructive action:
// a first click on "Удалить чат" arms it for three seconds, a second click
// deletes the conversation.
IconButton {
    id: root

    readonly property bool open: card.opened
    property bool armed: false

    signal deleteRequested()

    function openMenu() { card.open() }

    function _onDelete() {
        if (!armed) {
            armed = true
            disarmTimer.restart()
            return
        }
        disarmTimer.stop()
        card.close()
        armed = false
        root.deleteRequested()
    }

    objectName: "moreChat"
    iconName: "ellipsis-vertical"
    iconSize: 18
    iconStroke: 2
    tip: "More"
    onClicked: card.opened ? card.close() : card.open()

    Timer {
        id: disarmTimer
        interval: 3000
        onTriggered: root.armed = false
    }

    Popup {
        id: card
        objectName: "moreChatCard"
        x: root.width - width
        y: 40
        width: 220
        padding: 4
        // A press on the button itself toggles; one anywhere else closes.
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        onOpened: Overlays.push(card)
        onClosed: {
            Overlays.remove(card)
            disarmTimer.stop()
            root.armed = false
        }

        background: Item {
            PopupShadow {
                radius: 12
                blur: 16
                strength: 0.54
                offsetY: 4
            }

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Theme.neutral4
                border.width: 1
                border.color: Theme.hairline
            }
        }

        contentItem: AbstractButton {
            id: deleteRow
            objectName: "deleteChat"
            implicitHeight: 40
            padding: 0
            leftPadding: 12
            rightPadding: 12
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            text: root.armed ? "Нажмите ещё раз" : "Удалить чат"
            onClicked: root._onDelete()

            Accessible.role: Accessible.MenuItem
            Accessible.name: text

            background: Rectangle {
                radius: 8
                color: deleteRow.hovered || deleteRow.visualFocus ? Theme.hoverFill : "transparent"
                Behavior on color { ColorAnimation { duration: 80 } }
            }

            contentItem: Row {
                spacing: 10

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "trash-2"
                    size: 16
                    color: Theme.danger
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: deleteRow.text
                    font: Theme.sans(14)
                    color: Theme.danger
                }
            }

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}
