import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 1100
    height: 720
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Ostrel"
    color: "#0B1220"

    Text {
        anchors.centerIn: parent
        text: "Ostrel"
        color: "#E3EAF2"
        font.family: "Inter"
        font.pixelSize: 24
        font.weight: Font.DemiBold
    }
}
