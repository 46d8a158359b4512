import QtQuick
import Ostrel.Core
import Ostrel

// The raised card of the plus menu and the recording bar.
Item {
    id: root

    default property alias content: body.data
    property real padding: 6

    implicitWidth: body.implicitWidth + 2 * padding
    implicitHeight: body.implicitHeight + 2 * padding

    PopupShadow {
        radius: 12
        blur: 40
        strength: 0.45
        offsetY: 12
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.neutral4
        border.width: 1
        border.color: Theme.hairline
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: root.padding
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
