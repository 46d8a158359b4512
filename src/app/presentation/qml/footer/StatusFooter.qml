import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel

// The foot of the conversation panel: connection progress or failure, the own
// status and name (opens the status popup), the own X-status (opens the
// X-status popup) and sign-out.
Rectangle {
    id: root

    property bool isConnecting: false
    property string connectionError: ""

    signal retry()
    signal signOutRequested()

    readonly property var chat: App.chat
    readonly property alias statusPopup: stdPopup
    readonly property alias xStatusPopup: xPopup

    function openStatusPopup() { return stdPopup.openAbove(footerRow) }
    function openXStatusPopup() { return xPopup.openAbove(xStatusButton) }

    color: Theme.appBackground
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width

        Item {
            visible: root.isConnecting
            width: parent.width
            height: 26

            Spinner {
                x: 8
                size: 20
                stroke: 3
                color: Theme.accent
            }
        }

        AbstractButton {
            id: retryButton
            visible: root.connectionError !== ""
            width: parent.width
            padding: 0
            leftPadding: 8
            rightPadding: 8
            bottomPadding: 6
            hoverEnabled: true
            text: root.connectionError + " — retry"
            onClicked: root.retry()

            Accessible.role: Accessible.Button
            Accessible.name: "Retry"
            Accessible.description: text

            contentItem: Text {
                text: retryButton.text
                wrapMode: Text.Wrap
                font: Theme.sans(10)
                color: Theme.danger
            }

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }

        RowLayout {
            id: footerRow
            x: 8
            width: parent.width - 16
            height: 52
            spacing: 4

            AbstractButton {
                id: statusButton
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                padding: 0
                leftPadding: 8
                rightPadding: 8
                hoverEnabled: true
                onClicked: root.openStatusPopup()

                Accessible.role: Accessible.Button
                Accessible.name: "Status: " + (root.chat ? root.chat.ownStatusTitle : "")

                background: Rectangle {
                    radius: 10
                    color: statusButton.hovered || statusButton.visualFocus ? Theme.hoverFill : "transparent"
                }

                contentItem: Row {
                    spacing: 10

                    PictureOrIcon {
                        id: ownPicture
                        anchors.verticalCenter: parent.verticalCenter
                        path: root.chat ? root.chat.ownStatusPicture : ""
                        size: 20
                        fallbackIcon: "circle"
                        fallbackColor: Theme.textMuted
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: statusButton.availableWidth - ownPicture.width - parent.spacing
                        text: root.chat ? root.chat.ownName : "Ostrel"
                        elide: Text.ElideRight
                        font: Theme.sans(14, 500)
                        color: Theme.textPrimary
                    }
                }

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }

            AbstractButton {
                id: xStatusButton

                readonly property bool isSet: root.chat ? root.chat.ownXStatusSet : false
                readonly property string assetPicture: root.chat ? root.chat.ownXStatusPicture : ""
                readonly property bool birthday: root.chat ? root.chat.ownBirthday : false

                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                padding: 0
                hoverEnabled: true
                onClicked: root.openXStatusPopup()

                Accessible.role: Accessible.Button
                Accessible.name: "X-status"

                background: Rectangle {
                    radius: 10
                    color: xStatusButton.hovered || xStatusButton.visualFocus ? Theme.hoverFill : "transparent"
                }

                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        visible: xStatusButton.isSet
                        spacing: 0

                        PictureOrIcon {
                            objectName: "xStatusAssetPicture"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: xStatusButton.assetPicture !== ""
                            path: xStatusButton.assetPicture
                            size: 20
                            fallbackIcon: "sparkles"
                            fallbackColor: Theme.textMuted
                        }

                        PictureOrIcon {
                            objectName: "birthdayBalloon"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: xStatusButton.birthday
                            path: StatusCatalogue.birthdayBalloonPicture
                            size: 16
                            fallbackIcon: "party-popper"
                            fallbackColor: Theme.textMuted
                        }
                    }

                    Icon {
                        objectName: "noXStatusIcon"
                        anchors.centerIn: parent
                        visible: !xStatusButton.isSet
                        name: "sparkles"
                        size: 20
                        color: Theme.textMuted
                    }
                }

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }

            IconButton {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                iconName: "log-out"
                iconSize: 16
                radius: 10
                tip: "Sign out"
                onClicked: root.signOutRequested()
            }
        }
    }

    StdStatusPopup {
        id: stdPopup
    }

    XStatusPopup {
        id: xPopup
    }
}
