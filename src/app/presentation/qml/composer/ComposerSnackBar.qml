import QtQuick
import Ostrel.Core

// A short message above the composer for four seconds.
Rectangle {
    id: root

    function show(message) {
        label.text = message
        visible = true
        hideTimer.restart()
    }

    objectName: "snackBar"
    visible: false
    width: Math.min(label.implicitWidth + 32, parent ? parent.width - 32 : 400)
    height: label.implicitHeight + 20
    radius: 8
    color: Theme.neutral5
    border.width: 1
    border.color: Theme.hairline

    Accessible.role: Accessible.AlertMessage
    Accessible.name: label.text

    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 10
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        font: Theme.sans(13)
        color: Theme.textPrimary
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: root.visible = false
    }
}
