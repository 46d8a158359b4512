import QtQuick
import Ostrel.Core
import Ostrel

// A peer's X-status beside its name (roster tile, chat header): the
// catalogue picture and, on a birthday, the balloon, 16 × 16 each, with the
// status hint explaining them. Pictures that fail to load draw nothing.
Item {
    id: root

    // "assets/..." path of the catalogue picture, "" without one.
    property string picture
    property bool birthday: false
    property string hoverText
    property string title
    property string description

    readonly property bool shown: picture !== "" || birthday

    visible: shown
    implicitWidth: shown ? pictures.implicitWidth : 0
    implicitHeight: 16

    Row {
        id: pictures
        anchors.verticalCenter: parent.verticalCenter

        Image {
            objectName: "xStatusPicture"
            visible: root.picture !== "" && status !== Image.Error
            width: 16
            height: 16
            source: root.picture !== "" ? "qrc:/" + root.picture : ""
            sourceSize: Qt.size(32, 32)
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }

        Image {
            objectName: "xStatusBirthday"
            visible: root.birthday && status !== Image.Error
            width: 16
            height: 16
            source: root.birthday ? "qrc:/" + StatusCatalogue.birthdayBalloonPicture : ""
            sourceSize: Qt.size(32, 32)
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
    }

    StatusHint {
        hoverText: root.hoverText
        title: root.title
        description: root.description
    }
}
