import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel

// Starts a conversation with an address typed by the user. Searching the
// server's user directory as one types comes with the conversation views; for
// now "Start" and Enter take the typed text as it is.
Dialog {
    id: root

    // A non-empty, trimmed address to start a conversation with.
    signal submitted(string address)

    function submit(text) {
        const address = text.trim()
        close()
        if (address !== "")
            submitted(address)
    }

    anchors.centerIn: T.Overlay.overlay
    width: 360
    modal: true
    // Escape reaches the shell's chain, which closes the top overlay.
    closePolicy: Popup.CloseOnPressOutside
    padding: 20
    topPadding: 18

    onAboutToShow: field.text = ""
    onOpened: {
        Overlays.push(root)
        field.forceActiveFocus()
    }
    onClosed: Overlays.remove(root)

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    background: Rectangle {
        color: Theme.neutral4
        radius: 14
        border.width: 1
        border.color: Theme.hairline
    }

    header: Text {
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
        text: "NEW CHAT"
        font: Theme.sans(14, 600, 0.35)
        color: Theme.textSecondary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    contentItem: Column {
        spacing: 6

        Text {
            text: "Name"
            font: Theme.sans(12)
            color: Theme.textSecondary
        }

        FilledField {
            id: field
            width: parent.width
            hint: "Search or enter a name"
            accessibleName: "Name"
            onAccepted: root.submit(text)
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 20

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.top: parent.top
            spacing: 8

            DialogButton {
                text: "Cancel"
                onClicked: root.close()
            }

            DialogButton {
                text: "Start"
                filled: true
                onClicked: root.submit(field.text)
            }
        }
    }
}
