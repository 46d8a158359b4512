import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel

// One standard status in the status popup: its picture and title, marked
// while it is the current one. A menu item, so assistive technology
// announces it as one (Qt gives a plain button the button role whatever the
// view asks for).
T.MenuItem {
    id: root

    property string statusId
    property string title
    property string picture
    property bool current: false

    implicitHeight: 36
    padding: 0
    leftPadding: 8
    rightPadding: 8
    hoverEnabled: true

    Accessible.role: Accessible.MenuItem
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: current

    background: Rectangle {
        radius: 8
        color: root.current ? Theme.selectedFill
                            : (root.hovered || root.visualFocus) ? Theme.hoverFill : "transparent"
        Behavior on color { ColorAnimation { duration: 80 } }
    }

    contentItem: Row {
        spacing: 10

        PictureOrIcon {
            anchors.verticalCenter: parent.verticalCenter
            path: root.picture
            size: 20
            fallbackIcon: "circle"
            fallbackColor: Theme.textMuted
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: root.availableWidth - 30
            text: root.title
            elide: Text.ElideRight
            font: Theme.sans(13)
            color: root.current ? Theme.accent : Theme.textPrimary
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
