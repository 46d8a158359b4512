import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The desktop layout's main area. For Messages it cross-fades between the
// hint and the open conversation's pane, one pane per address, so every
// change of conversation runs the transition; other sections show their
// landing view.
Item {
    id: root

    required property Item shell

    readonly property string activeJid: shell.activeChatJid

    LandingView {
        objectName: "landingView"
        anchors.fill: parent
        visible: !root.shell.controller.isMessages
        icon: root.shell.controller.icon
        title: root.shell.controller.landingTitle
        text: root.shell.controller.landingText
    }

    StackView {
        id: switcher
        objectName: "mainSwitcher"
        anchors.fill: parent
        visible: root.shell.controller.isMessages
        clip: true

        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation {
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 280
                    easing.type: Easing.OutCubic
                }
                NumberAnimation {
                    property: "x"
                    from: switcher.width * 0.04
                    to: 0
                    duration: 280
                    easing.type: Easing.OutCubic
                }
            }
        }
        replaceExit: Transition {
            NumberAnimation {
                property: "opacity"
                from: 1
                to: 0
                duration: 280
                easing.type: Easing.InCubic
            }
        }
    }

    function _show(operation) {
        if (activeJid === "")
            switcher.replace(null, hint, {}, operation)
        else
            switcher.replace(null, pane, { jid: activeJid }, operation)
    }

    onActiveJidChanged: _show(StackView.ReplaceTransition)
    Component.onCompleted: _show(StackView.Immediate)

    Component {
        id: hint
        EmptyChatHint { }
    }

    Component {
        id: pane
        ChatPane {
            onCloseRequested: {
                if (root.shell.chat)
                    root.shell.chat.closeChat()
            }
        }
    }
}
