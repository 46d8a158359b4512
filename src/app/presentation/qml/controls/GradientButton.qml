import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core

// The brand call to action: a label in neutral0 on the brand gradient. While
// `busy` it takes no clicks and shows a white spinner with `busyText`.
FocusScope {
    id: root

    property string text
    property real radius: 9
    property bool busy: false
    property string busyText: ""
    property real fontSize: 14

    signal clicked()

    implicitWidth: Math.max(88, label.implicitWidth + (spinner.visible ? spinner.width + 8 : 0) + 32)
    implicitHeight: 40
    activeFocusOnTab: true

    AbstractButton {
        id: button
        anchors.fill: parent
        focus: true
        enabled: !root.busy
        hoverEnabled: true
        padding: 0

        Accessible.role: Accessible.Button
        Accessible.name: root.text

        onClicked: root.clicked()

        background: BrandGradientFill {
            radius: root.radius
            opacity: root.enabled || root.busy ? 1.0 : 0.5

            // A light veil for hover and press, inside the same corners.
            Rectangle {
                anchors.fill: parent
                radius: root.radius
                color: "white"
                opacity: !button.enabled ? 0 : button.pressed ? 0.16 : (button.hovered || button.visualFocus) ? 0.08 : 0
            }
        }

        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8

                Spinner {
                    id: spinner
                    objectName: "spinner"
                    visible: root.busy
                    size: 18
                    stroke: 2
                    color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                }

                Text {
                    id: label
                    objectName: "label"
                    text: root.busy && root.busyText !== "" ? root.busyText : root.text
                    font: Theme.sans(root.fontSize, 600)
                    color: Theme.neutral0
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        HoverHandler {
            enabled: button.enabled
            cursorShape: Qt.PointingHandCursor
        }
    }
}
