import QtQuick
import Ostrel.Core
import Ostrel

// Above the field while editing one of one's messages.
ComposerTargetBar {
    objectName: "editBar"

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: "pencil"
        size: 12
        color: Theme.textSecondary
    }

    Item { width: 6; height: 1 }

    Text {
        text: "Editing message"
        font: Theme.sans(12)
        color: Theme.textSecondary
    }
}
