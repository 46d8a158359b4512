import QtQuick
import Ostrel.Core
import Ostrel

// The phone layout's stack: the conversation panel with the open
// conversation's pane sliding over it from the right. A drag from the left
// edge pulls the pane away; the decisions are PhoneSlide's.
Item {
    id: root

    required property Item shell
    property string activeJid
    // 0: the panel alone; 1: the pane covers it.
    property real slide: 0
    readonly property bool canClose: rules.canClose(activeJid !== "", slide)
    // The pane keeps showing the last conversation while it slides away.
    property string _shownJid
    property string _previousJid
    property bool _ready: false

    // The action that really closes the conversation, once the pane is away.
    signal closeRequested()

    // Slides the pane away, then closes the conversation.
    function close() {
        if (!canClose)
            return
        _runSlide(0, function() { root.closeRequested() })
    }

    function _runSlide(target, then) {
        slideAnimation.stop()
        slideAnimation.after = then || null
        slideAnimation.to = target
        slideAnimation.easing.type = target > slide ? Easing.OutCubic : Easing.InCubic
        slideAnimation.duration = rules.duration * Math.abs(target - slide)
        slideAnimation.start()
    }

    function _jump(target) {
        slideAnimation.stop()
        slide = target
    }

    Component.onCompleted: {
        _shownJid = activeJid
        _previousJid = activeJid
        slide = rules.initialSlide(activeJid !== "")
        _ready = true
    }

    onActiveJidChanged: {
        if (!_ready)
            return
        if (activeJid !== "")
            _shownJid = activeJid
        const change = rules.activeChange(_previousJid, activeJid)
        _previousJid = activeJid
        if (change === "animate")
            _runSlide(1)
        else if (change === "open")
            _jump(1)
        else if (change === "closed")
            _jump(0)
    }

    PhoneSlide {
        id: rules
    }

    NumberAnimation {
        id: slideAnimation
        property var after: null
        target: root
        property: "slide"
        onFinished: {
            const done = after
            after = null
            if (done)
                done()
        }
    }

    ConversationPanel {
        anchors.fill: parent
        shell: root.shell
        phone: true
        visible: root.slide < 1
    }

    // The strip along the left edge that catches horizontal drags. It lies
    // under the pane: its handler still sees presses the pane's buttons take,
    // and takes over once they turn into a drag, so a tap on the pane's close
    // button at the edge stays a tap.
    Item {
        id: edge
        width: 28
        height: parent.height
        visible: paneLoader.active

        property real lastTranslation: 0

        DragHandler {
            id: edgeDrag
            target: null
            enabled: root.activeJid !== ""
            xAxis.enabled: true
            yAxis.enabled: false

            onActiveChanged: {
                if (active) {
                    slideAnimation.stop()
                    edge.lastTranslation = 0
                    return
                }
                if (rules.closesOnDragEnd(root.slide, centroid.velocity.x)) {
                    if (root.canClose)
                        root.close()
                    else
                        root.closeRequested()
                } else {
                    root._runSlide(1)
                }
            }
            onTranslationChanged: {
                if (!active)
                    return
                const dx = translation.x - edge.lastTranslation
                edge.lastTranslation = translation.x
                root.slide = rules.dragUpdate(root.slide, dx, root.width)
            }
        }
    }

    Loader {
        id: paneLoader
        width: parent.width
        height: parent.height
        x: (1 - root.slide) * root.width
        active: root.activeJid !== "" || root.slide > 0
        sourceComponent: ChatPane {
            jid: root._shownJid
            narrow: true
            onCloseRequested: root.close()
        }
    }
}
