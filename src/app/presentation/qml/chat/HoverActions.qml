import QtQuick
import Ostrel.Core
import Ostrel

// A message's actions: Reply for every message, Edit and Delete for own
// ones. Delete asks for a second click; the row disarms it when the pointer
// leaves or the actions close.
Row {
    id: root

    property bool isOwn: false
    property bool touch: false
    property bool deleteArmed: false

    signal replyRequested()
    signal editRequested()
    signal deleteRequested()

    function disarm() { deleteArmed = false }

    spacing: 4

    HoverActionButton {
        objectName: "replyAction"
        iconName: "reply"
        tip: "Reply"
        touch: root.touch
        onClicked: root.replyRequested()
    }

    HoverActionButton {
        objectName: "editAction"
        visible: root.isOwn
        iconName: "pencil"
        tip: "Edit"
        touch: root.touch
        onClicked: root.editRequested()
    }

    HoverActionButton {
        objectName: "deleteAction"
        visible: root.isOwn
        iconName: "trash-2"
        tip: root.deleteArmed ? "Click again to delete" : "Delete"
        armed: root.deleteArmed
        touch: root.touch
        onClicked: {
            if (!root.deleteArmed) {
                root.deleteArmed = true
                return
            }
            root.deleteArmed = false
            root.deleteRequested()
        }
    }
}
