import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// A picture sent in a message, at one fixed square size, cropped to fill it,
// with rounded corners; a click opens it.
AbstractButton {
    id: root

    property string address
    property string fileName
    // The colour behind the picture, for its rounded corners.
    property color backdrop: Theme.surface

    readonly property bool failed: picture.status === Image.Error

    signal openRequested()

    objectName: "imageAttachment"
    implicitWidth: 240
    implicitHeight: 240
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: root.openRequested()

    Accessible.role: Accessible.Button
    Accessible.name: fileName !== "" ? fileName : "Image"

    background: Rectangle {
        radius: 12
        color: Theme.neutral5
    }

    contentItem: Item {
        Image {
            id: picture
            anchors.fill: parent
            source: root.address === "" ? ""
                    : /^https?:\/\//i.test(root.address) || root.address.startsWith("file:") ? root.address
                    : "file://" + root.address
            sourceSize: Qt.size(480, 480)
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            smooth: true
            mipmap: true
            opacity: root.pressed ? 0.85 : 1
        }

        RoundedCorners {
            anchors.fill: parent
            radius: 12
            color: root.backdrop
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
