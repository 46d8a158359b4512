import QtQuick

// The soft shadow under a popup card; put it first inside the card's frame.
// The blurred outline comes from the "popupshadow" provider as a nine-patch
// tile (2 × edge + 1 square, reaching `reach` beyond the card) that is
// stretched to the card.
Item {
    id: root

    property real radius: 14
    property real blur: 40
    // Black at this opacity where the shadow is full.
    property real strength: 0.45
    property real offsetY: 12

    anchors.fill: parent
    Accessible.ignored: true

    BorderImage {
        id: tile

        readonly property int edge: Math.max(0, (sourceSize.width - 1) / 2)
        readonly property int reach: Math.max(0, (edge - Math.ceil(root.radius)) / 2)

        visible: status === BorderImage.Ready
        source: "image://popupshadow/" + root.radius + "/" + root.blur + "/" + root.strength
        x: -reach
        y: -reach + root.offsetY
        width: root.width + 2 * reach
        height: root.height + 2 * reach
        border.left: edge
        border.right: edge
        border.top: edge
        border.bottom: edge
        smooth: true
    }
}
