import QtQuick
import Ostrel.Core
import Ostrel

// One conversation in the panel: avatar, title and last line, the time of the
// last message and the unread count. A click anywhere opens it.
Item {
    id: root

    // Roles of the conversation list.
    required property string jid
    required property string title
    required property string subtitle
    required property string initial
    required property bool isSelf
    required property bool isOnline
    required property int unreadCount
    required property string timeText
    required property string statusPicture
    required property bool selected

    signal activated(string jid)

    readonly property bool hovered: mouse.containsMouse

    implicitHeight: 56
    activeFocusOnTab: false

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: root.activated(root.jid)

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.selected ? Theme.selectedFill : root.hovered ? Theme.hoverFill : "transparent"
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    }

    // The selection marker at the left edge.
    Rectangle {
        visible: root.selected
        x: 0
        y: 6
        width: 3
        height: parent.height - 12
        radius: 1.5
        color: Theme.selectionBar
    }

    Item {
        id: avatar
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36

        BrandGradientFill {
            visible: root.isSelf
            anchors.fill: parent
            radius: 18

            Icon {
                anchors.centerIn: parent
                name: "bookmark"
                size: 16
                color: "white"
            }
        }

        Rectangle {
            visible: !root.isSelf
            anchors.fill: parent
            radius: 18
            color: Theme.neutral5

            Text {
                anchors.centerIn: parent
                text: root.initial
                font: Theme.sans(14, 600)
                color: Theme.textSecondary
                lineHeightMode: Text.FixedHeight
                lineHeight: 14
                verticalAlignment: Text.AlignVCenter
            }
        }

        // The presence dot: the peer's status picture in a ring of the panel's
        // background at the avatar's lower right.
        Rectangle {
            visible: !root.isSelf
            width: 16
            height: 16
            radius: 8
            x: parent.width - 12
            y: parent.height - 12
            color: Theme.appBackground
            border.width: 2
            border.color: Theme.appBackground

            Image {
                anchors.fill: parent
                anchors.margins: 2
                source: root.statusPicture !== "" ? "qrc:/" + root.statusPicture : ""
                sourceSize: Qt.size(24, 24)
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
        }
    }

    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Item {
            width: parent.width
            height: titleText.implicitHeight

            Text {
                id: titleText
                anchors.left: parent.left
                anchors.right: time.visible ? time.left : parent.right
                anchors.rightMargin: time.visible ? 8 : 0
                text: root.title
                font: Theme.sans(14, root.selected || root.unreadCount > 0 ? 600 : 500)
                color: root.selected || root.hovered ? Theme.textPrimary : Theme.textSecondary
                elide: Text.ElideRight
                Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.InOutQuad } }
            }

            Text {
                id: time
                visible: root.timeText !== ""
                anchors.right: parent.right
                anchors.baseline: titleText.baseline
                text: root.timeText
                font: Theme.sans(12)
                color: Theme.textSecondary
            }
        }

        Text {
            width: Math.min(parent.width - (root.unreadCount > 0 ? 28 : 0), 180)
            text: root.subtitle
            font: Theme.sans(12)
            color: Theme.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    CountBadge {
        count: root.unreadCount
        pillHeight: 16
        minWidth: 16
        y: 32
        x: parent.width - 12 - width
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated(root.jid)
    }
}
