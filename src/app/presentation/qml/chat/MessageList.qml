import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The open conversation's messages, newest at the bottom. The model is
// newest first, so the list is laid out bottom to top: older rows loaded
// while reading land above the view and leave what is shown in place.
ListView {
    id: root

    // Scrolled this close to the oldest loaded row, older ones are asked for.
    property real loadAhead: 600
    property int _requestedAtCount: -1

    // Whether the newest row is in view; while it is, the list stays on it
    // when it gets shorter (the composer grows) or a message comes in.
    property bool followsNewest: true

    readonly property bool nearOldest: count > 0 && contentY - originY < loadAhead
    // Older messages exist beyond the loaded ones.
    property bool hasOlder: false

    // Scrolled near the oldest loaded row while older ones exist: once for
    // every count of loaded rows.
    signal olderWanted()

    // Asks once for every count of loaded rows: a request that brings rows
    // allows the next one.
    function _maybeLoadOlder() {
        if (!nearOldest || !hasOlder || !model || count === _requestedAtCount)
            return
        _requestedAtCount = count
        root.olderWanted()
    }

    objectName: "messageList"
    verticalLayoutDirection: ListView.BottomToTop
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    cacheBuffer: 480
    clip: true

    onNearOldestChanged: _maybeLoadOlder()
    onHasOlderChanged: _maybeLoadOlder()
    onCountChanged: {
        if (followsNewest)
            positionViewAtBeginning()
        Qt.callLater(_maybeLoadOlder)
    }
    // Laid out bottom to top, the newest row is at the content's end.
    onContentYChanged: followsNewest = atYEnd
    onHeightChanged: if (followsNewest) positionViewAtBeginning()

    delegate: MessageRow { }

    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }
}
