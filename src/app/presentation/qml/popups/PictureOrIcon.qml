import QtQuick
import Ostrel

// A status picture shipped with the app ("assets/..."), contained in a square;
// an outline icon stands in while the path is empty or the picture fails.
Item {
    id: root

    property string path
    property real size: 20
    property string fallbackIcon: "image"
    property real fallbackSize: size
    property color fallbackColor: "black"

    readonly property bool failed: path === "" || picture.status === Image.Error

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        id: picture
        anchors.fill: parent
        visible: !root.failed
        source: root.path === "" ? "" : "qrc:/" + root.path
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        asynchronous: false
    }

    Icon {
        anchors.centerIn: parent
        visible: root.failed
        name: root.fallbackIcon
        size: root.fallbackSize
        color: root.fallbackColor
    }
}
