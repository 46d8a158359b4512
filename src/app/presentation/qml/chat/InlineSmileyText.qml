import QtQuick
import Ostrel.Core
import Ostrel

// Text with smileys drawn inline: the runs ({kind: "text" | "link" |
// "smiley", text, url, code}) are cut into words that flow like text, one
// flow a line of the body, with each smiley an animated face of 18.
Column {
    id: root

    property var runs: []
    property real maxWidth: 400

    signal linkActivated(string url)

    // The runs as lines of pieces: a piece is one word with the blanks after
    // it, a link word, or a smiley.
    readonly property var _lines: {
        const lines = [[]]
        for (const run of root.runs || []) {
            if (run.kind === "smiley") {
                lines[lines.length - 1].push({ kind: "smiley", code: run.code, text: run.text })
                continue
            }
            const parts = String(run.text).split("\n")
            for (let p = 0; p < parts.length; ++p) {
                if (p > 0)
                    lines.push([])
                const words = parts[p].match(/\S+\s*|\s+/g) || []
                for (const word of words)
                    lines[lines.length - 1].push({ kind: run.kind, text: word, url: run.url || "" })
            }
        }
        return lines
    }

    width: Math.min(maxWidth, _naturalWidth)
    property real _naturalWidth: 0

    Repeater {
        model: root._lines

        Flow {
            id: line
            required property var modelData
            width: root.width

            Repeater {
                model: line.modelData

                Item {
                    id: piece
                    required property var modelData
                    readonly property bool isSmiley: modelData.kind === "smiley"
                    readonly property bool isLink: modelData.kind === "link"

                    width: isSmiley ? 22 : word.width
                    height: isSmiley ? 20 : Math.max(20, word.height)

                    Accessible.role: isLink ? Accessible.Link : Accessible.StaticText
                    Accessible.name: isLink ? modelData.url : modelData.text

                    Text {
                        id: word
                        visible: !piece.isSmiley
                        anchors.verticalCenter: parent.verticalCenter
                        // A word longer than the line breaks anywhere.
                        width: Math.min(implicitWidth, root.width)
                        wrapMode: Text.WrapAnywhere
                        text: piece.isSmiley ? "" : piece.modelData.text
                        textFormat: Text.PlainText
                        font: Theme.sans(14)
                        color: piece.isLink ? Theme.accent : Theme.textPrimary
                    }

                    AnimatedSmiley {
                        visible: piece.isSmiley
                        anchors.centerIn: parent
                        code: piece.isSmiley ? piece.modelData.code : ""
                        size: 18
                    }

                    TapHandler {
                        enabled: piece.isLink
                        onTapped: root.linkActivated(piece.modelData.url)
                    }

                    HoverHandler {
                        enabled: piece.isLink
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }

            // An empty line keeps its height.
            Item {
                visible: line.modelData.length === 0
                width: 1
                height: 20
            }
        }
    }

    function _measure() {
        // The widest line laid out without wrapping decides the width.
        let widest = 0
        for (const line of _lines) {
            let sum = 0
            for (const piece of line)
                sum += piece.kind === "smiley" ? 22 : metrics.advance(piece.text)
            widest = Math.max(widest, sum)
        }
        _naturalWidth = Math.ceil(widest) + 1
    }

    on_LinesChanged: _measure()
    Component.onCompleted: _measure()

    TextMetrics {
        id: metrics
        font: Theme.sans(14)
        function advance(text) {
            metrics.text = text
            return metrics.advanceWidth
        }
    }
}
