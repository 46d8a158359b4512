import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel

// Shows the account's new recovery code once so the user can keep it. The
// code lives only here; "Copy" puts it on the clipboard.
Popup {
    id: dialog

    property string code
    property bool copied: false

    anchors.centerIn: T.Overlay.overlay
    width: Math.min(440, T.Overlay.overlay ? T.Overlay.overlay.width - 48 : 440)
    modal: true
    focus: true
    // Neither a click outside nor Escape on its own: Escape comes through the
    // shell's overlay stack.
    closePolicy: Popup.NoAutoClose
    padding: 24

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InCubic }
    }

    onAboutToShow: copied = false
    onOpened: if (typeof Overlays !== "undefined") Overlays.push(dialog)
    onClosed: if (typeof Overlays !== "undefined") Overlays.remove(dialog)

    background: Rectangle {
        radius: 16
        color: Theme.neutral4
        border.width: 1
        border.color: Theme.hairline
    }

    contentItem: Column {
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        Text {
            id: title
            width: parent.width
            text: "Save your recovery code"
            font: Theme.sans(18, 600)
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }

        Item { width: 1; height: 12 }

        Text {
            width: parent.width
            text: "This unlocks encrypted history on a new device. Store it somewhere safe — it cannot be recovered."
            font: Theme.sans(14)
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.sansLineHeight(14, 1.35)
        }

        Item { width: 1; height: 16 }

        Rectangle {
            width: parent.width
            height: codeText.implicitHeight + 24
            radius: 12
            color: Theme.inputFill
            border.width: 1
            border.color: Theme.inputBorder

            TextEdit {
                id: codeText
                objectName: "recoveryCodeText"
                x: 14
                width: parent.width - 28
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.code
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font: Theme.mono(12, 400, 0.6)
                color: Theme.textPrimary
                selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
                selectedTextColor: Theme.textPrimary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Item { width: 1; height: 20 }

        Row {
            anchors.right: parent.right
            spacing: 8

            DialogButton {
                objectName: "copyButton"
                text: dialog.copied ? "Copied!" : "Copy"
                textColor: Theme.accent
                onClicked: {
                    Clipboard.setText(dialog.code)
                    dialog.copied = true
                }
            }

            DialogButton {
                objectName: "savedButton"
                text: "I saved it"
                textColor: Theme.textPrimary
                fontWeight: 500
                onClicked: dialog.close()
            }
        }
    }
}
