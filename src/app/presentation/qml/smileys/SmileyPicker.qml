import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel

// The smiley picker: every smiley in a five-column grid. A click emits
// picked(code); the opener closes the dialog and inserts the token.
// "Отмена" (or Escape through the shell) only closes.
Popup {
    id: dialog

    signal picked(string code)

    anchors.centerIn: T.Overlay.overlay
    modal: true
    focus: true
    // Escape reaches the dialog through the shell's overlay stack.
    closePolicy: Popup.NoAutoClose
    padding: 20

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InCubic }
    }

    onOpened: if (typeof Overlays !== "undefined") Overlays.push(dialog)
    onClosed: if (typeof Overlays !== "undefined") Overlays.remove(dialog)

    background: Rectangle {
        radius: 14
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
            text: "СМАЙЛЫ"
            font: Theme.sans(11, 700, 0.44)
            color: Theme.textSecondary
        }

        Item { width: 1; height: 12 }

        Grid {
            objectName: "smileyGrid"
            width: 300
            columns: 5
            spacing: 0

            Repeater {
                model: Smileys.codes
                SmileyPickerCell {
                    required property string modelData
                    code: modelData
                    width: 60
                    height: 48
                    onClicked: dialog.picked(code)
                }
            }
        }

        Item { width: 1; height: 12 }

        Text {
            width: 300
            text: "Кликните смайл, чтобы вставить в сообщение"
            font: Theme.sans(10)
            color: Theme.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Item { width: 1; height: 16 }

        DialogButton {
            objectName: "cancelButton"
            anchors.right: parent.right
            text: "Отмена"
            onClicked: dialog.close()
        }
    }
}
