import QtQuick
import Ostrel.Core
import Ostrel

// The attachment menu over the input box: a voice message, an image or any
// file. Each row closes the menu before it acts.
ComposerCard {
    id: root

    signal voiceMessage()
    signal image()
    signal file()

    objectName: "plusMenu"
    width: 188

    Column {
        width: root.width - 2 * root.padding

        PlusMenuRow {
            width: parent.width
            iconName: "mic"
            label: "Voice message"
            onClicked: root.voiceMessage()
        }

        PlusMenuRow {
            width: parent.width
            iconName: "image"
            label: "Image"
            onClicked: root.image()
        }

        PlusMenuRow {
            width: parent.width
            iconName: "paperclip"
            label: "File"
            onClicked: root.file()
        }
    }
}
