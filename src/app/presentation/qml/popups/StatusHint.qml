import QtQuick
import Ostrel.Core
import Ostrel

// Explains a presence mark (a status dot, a header's status, an X-status
// icon): put it inside the mark. On desktop the mark gets a tooltip with the
// hover text after 350 ms; on touch screens a tap opens a card with the title
// (the hover text when there is none) and the description.
Item {
    id: root

    property string hoverText
    property string title
    property string description
    property bool touch: Qt.platform.os === "android"

    anchors.fill: parent

    Accessible.ignored: !root.touch
    Accessible.role: Accessible.Button
    Accessible.name: hoverText

    HoverHandler {
        id: hover
        enabled: !root.touch
    }

    // Every roster tile holds a hint: its tooltip, a popup, is made only
    // while the pointer is on the mark.
    Loader {
        active: !root.touch && hover.hovered && root.hoverText !== ""
        sourceComponent: ThemedToolTip {
            objectName: "statusHintToolTip"
            parent: root
            text: root.hoverText
            delay: 350
            visible: true
        }
    }

    TapHandler {
        enabled: root.touch
        onTapped: {
            const card = cardComponent.createObject(root, {
                title: root.title.trim() !== "" ? root.title : root.hoverText,
                description: root.description
            })
            if (!card.openAt(root))
                card.destroy()
        }
    }

    // Marks are many (a dot on every roster row); a card is made on a tap only.
    Component {
        id: cardComponent

        StatusHintCard {
            objectName: "statusHintCard"
            onClosed: destroy()
        }
    }
}
