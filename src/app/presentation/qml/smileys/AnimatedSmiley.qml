import QtQuick
import Ostrel.Core

// A smiley by its code, drawn size x size, cycling its frames. A still face
// never runs a timer; the timer goes with the item.
PixelSpriteItem {
    id: smiley

    property real size: 18
    readonly property bool animated: Smileys.animates(code)

    width: size
    height: size
    frame: 0
    onCodeChanged: frame = 0

    Timer {
        interval: Smileys.frameInterval(smiley.code)
        running: smiley.animated && smiley.visible
        repeat: true
        onTriggered: smiley.frame = (smiley.frame + 1) % Smileys.frameCount(smiley.code)
    }
}
