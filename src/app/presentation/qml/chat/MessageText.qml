import QtQuick
import Ostrel.Core
import Ostrel

// A message's text: the "(edited)" marker, then the body. The body comes
// escaped with its links as anchors; one holding smileys is laid out from its
// runs instead, word by word, with the animated faces inline.
Row {
    id: root

    property string plainText
    property string richText
    property var runs: []
    property bool hasSmileys: false
    property bool isEdited: false
    property real maxWidth: 400

    signal linkActivated(string url)

    readonly property real _bodyMax: Math.max(40, maxWidth - (edited.visible ? edited.width + spacing : 0))

    spacing: 4

    Accessible.role: Accessible.StaticText
    Accessible.name: plainText

    Text {
        id: edited
        objectName: "editedMarker"
        visible: root.isEdited
        topPadding: 2
        text: "(edited)"
        font: Theme.sans(10)
        color: Theme.textMuted
    }

    Text {
        id: rich
        objectName: "messageBody"
        visible: !root.hasSmileys
        width: Math.min(implicitWidth, root._bodyMax)
        text: visible ? root.richText : ""
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        font: Theme.sans(14)
        color: Theme.textPrimary
        linkColor: Theme.accent
        onLinkActivated: (link) => root.linkActivated(link)

        HoverHandler {
            cursorShape: rich.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    Loader {
        active: root.hasSmileys
        visible: active
        sourceComponent: InlineSmileyText {
            runs: root.runs
            maxWidth: root._bodyMax
            onLinkActivated: (url) => root.linkActivated(url)
        }
    }
}
