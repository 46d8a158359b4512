import QtQuick
import Ostrel.Core
import Ostrel

// Above the field while replying: whom the reply goes to and the message
// replied to.
ComposerTargetBar {
    id: root

    property string sender

    objectName: "replyBar"

    Text {
        text: "Replying to "
        font: Theme.sans(12)
        color: Theme.textSecondary
    }

    Text {
        text: root.sender
        textFormat: Text.PlainText
        font: Theme.sans(12)
        color: Theme.accent
    }
}
