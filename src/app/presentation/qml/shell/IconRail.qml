import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel

// The desktop layout's column of sections: the logo, the top group of
// buttons, a flexible gap and the bottom group.
Rectangle {
    id: root

    required property Item shell

    width: 56
    color: Theme.appBackground
    clip: true

    component Separator: Item {
        width: 24
        height: 9
        Rectangle {
            anchors.centerIn: parent
            width: 24
            height: 1
            color: Theme.hairline
        }
    }

    // One rail row: the button with the separator lines its section asks for.
    component RailEntry: Column {
        id: entry

        property Item shell

        required property string key
        required property string label
        required property string icon
        required property string tooltip
        required property bool comingSoon
        required property int badge
        required property bool separatorAbove
        required property bool separatorBelow
        required property bool bottomGroup

        Layout.alignment: Qt.AlignHCenter
        spacing: 0

        Separator {
            visible: entry.separatorAbove
            anchors.horizontalCenter: parent.horizontalCenter
        }
        RailButton {
            objectName: "rail." + entry.key
            anchors.horizontalCenter: parent.horizontalCenter
            label: entry.label
            iconName: entry.icon
            tip: entry.tooltip
            comingSoon: entry.comingSoon
            badge: entry.badge
            current: entry.shell !== null && entry.shell.controller.section === entry.key
            onClicked: entry.shell.go(entry.key)
        }
        Separator {
            visible: entry.separatorBelow
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }

    // In a window too low for every button the rail scrolls instead of
    // cutting the bottom group off.
    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 20)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

    ColumnLayout {
        id: column
        y: 8
        width: flick.width
        height: flick.contentHeight - 20
        spacing: 2

        OstrelLogo {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 2
            size: 40
            radius: 12
        }

        Repeater {
            model: root.shell.rail
            delegate: RailEntry {
                shell: root.shell
                visible: !bottomGroup
            }
        }

        Item { Layout.fillHeight: true }

        Repeater {
            model: root.shell.rail
            delegate: RailEntry {
                shell: root.shell
                visible: bottomGroup
            }
        }
    }
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.hairline
    }
}
