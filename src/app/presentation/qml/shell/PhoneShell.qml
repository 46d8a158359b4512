import QtQuick
import Ostrel.Core
import Ostrel

// The phone layout: the conversation panel fills the window and an open
// conversation slides in over it. A section other than Messages (chosen
// before the window was narrowed) shows its landing view instead.
Item {
    id: root

    required property Item shell
    readonly property alias stack: phoneStack

    PhoneChatStack {
        id: phoneStack
        objectName: "phoneChatStack"
        anchors.fill: parent
        visible: root.shell.controller.isMessages
        enabled: visible
        shell: root.shell
        activeJid: root.shell.activeChatJid
        onCloseRequested: {
            if (root.shell.chat)
                root.shell.chat.closeChat()
        }
    }

    LandingView {
        objectName: "landingView"
        anchors.fill: parent
        visible: !root.shell.controller.isMessages
        icon: root.shell.controller.icon
        title: root.shell.controller.landingTitle
        text: root.shell.controller.landingText
    }
}
