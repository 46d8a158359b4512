import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel

// Offers a new release: its version against the running one, and buttons
// that open its release notes or download page in the browser (each only when
// the feed gives a safe page). "Later" (or Escape through the shell) closes.
Popup {
    id: dialog

    property UpdateOffer offer

    anchors.centerIn: T.Overlay.overlay
    width: Math.min(440, T.Overlay.overlay ? T.Overlay.overlay.width - 48 : 440)
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 24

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
            width: parent.width
            text: dialog.offer ? dialog.offer.title : ""
            font: Theme.sans(15, 600)
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }

        Item { width: 1; height: 12 }

        Text {
            objectName: "updateText"
            width: parent.width
            text: dialog.offer ? dialog.offer.text : ""
            font: Theme.sans(12)
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.sansLineHeight(12)
        }

        Item { width: 1; height: 20 }

        Row {
            anchors.right: parent.right
            spacing: 8

            DialogButton {
                objectName: "laterButton"
                text: "Later"
                onClicked: dialog.close()
            }

            DialogButton {
                objectName: "releaseNotesButton"
                visible: !!dialog.offer && dialog.offer.hasReleaseNotes
                text: "Release notes"
                onClicked: dialog.offer.openReleaseNotes()
            }

            DialogButton {
                objectName: "downloadButton"
                visible: !!dialog.offer && dialog.offer.hasDownloadPage
                text: "Download"
                filled: true
                onClicked: {
                    dialog.offer.openDownloadPage()
                    dialog.close()
                }
            }
        }
    }
}
