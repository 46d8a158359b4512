import QtQuick
import Ostrel.Core
import Ostrel

// One conversation in the panel: avatar with the presence dot, title with the
// inline X-status, the last line, the time of the last message and the unread
// count. A click anywhere opens it.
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
    // The presence dot's hint.
    required property string statusText
    required property bool hasXStatus
    required property string xStatusPicture
    required property bool birthday
    required property string xStatusTitle
    required property string xStatusDesc
    required property string xStatusHover

    signal activated(string jid)

    readonly property bool hovered: hover.hovered

    implicitHeight: 56
    activeFocusOnTab: false

    Accessible.role: Accessible.Button
    Accessible.name: title
    // The second line (last message, typing, status) is read out with the name.
    Accessible.description: subtitle
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: root.activated(root.jid)

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }

    // Under the tile's content, so the presence dot's hint still takes its
    // own taps on touch screens.
    MouseArea {
        anchors.fill: parent
        onClicked: root.activated(root.jid)
    }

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

        ChatAvatar {
            anchors.fill: parent
            size: 36
            initial: root.initial
            gradient: root.isSelf
            iconName: root.isSelf ? "bookmark" : ""
            iconSize: 16
            iconColor: "white"
        }

        // The presence dot: the peer's status picture in a ring of the panel's
        // background at the avatar's lower right.
        Rectangle {
            objectName: "presenceDot"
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
                visible: status !== Image.Error
            }

            StatusHint {
                hoverText: root.statusText
                title: root.statusText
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

            readonly property real _titleRoom: width - (time.visible ? time.width + 8 : 0)
                                               - (xStatus.visible ? xStatus.width + 6 : 0)

            Text {
                id: titleText
                anchors.left: parent.left
                width: Math.min(implicitWidth, Math.max(0, parent._titleRoom))
                text: root.title
                font: Theme.sans(14, root.selected || root.unreadCount > 0 ? 600 : 500)
                color: root.selected || root.hovered ? Theme.textPrimary : Theme.textSecondary
                elide: Text.ElideRight
                Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.InOutQuad } }
            }

            XStatusInline {
                id: xStatus
                objectName: "tileXStatus"
                visible: !root.isSelf && root.hasXStatus && shown
                anchors.left: titleText.right
                anchors.leftMargin: 6
                anchors.verticalCenter: titleText.verticalCenter
                width: implicitWidth
                picture: root.xStatusPicture
                birthday: root.birthday
                hoverText: root.xStatusHover
                title: root.xStatusTitle
                description: root.xStatusDesc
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
}
