import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The X-status popup: a picture from the catalogue (or none) with an own
// title, a description and the birthday balloon. It edits a form that starts
// from the stored X-status each time it opens; only "OK" and
// "Сбросить X-статус" change anything.
AnchoredStatusPopup {
    id: root

    readonly property XStatusForm form: XStatusForm {}
    readonly property real gridWidth: innerWidth - 2 * sidePadding
    readonly property real sidePadding: 9
    readonly property real cellSide: (gridWidth - 30) / 7

    function commit() {
        const choice = form.choice()
        App.chat.commitXStatus(choice.assetId, choice.title, choice.birthday, choice.description)
        close()
    }

    function reset() {
        App.chat.resetXStatus()
        close()
    }

    popupWidth: 336

    onAboutToShow: {
        const chat = App.chat
        form.load(chat ? chat.ownXStatusId : "", chat ? chat.ownXStatusTitle : "",
                  chat ? chat.ownBirthday : false, chat ? chat.ownXStatusDesc : "")
        titleField.text = form.title
        descriptionField.text = form.description
    }

    StatusPopupHead {
        title: "X-СТАТУС"
        onCloseRequested: root.close()
    }

    Column {
        width: parent.width
        leftPadding: root.sidePadding
        rightPadding: root.sidePadding
        bottomPadding: 9
        spacing: 10

        Rectangle {
            width: root.gridWidth
            height: 64
            radius: 10
            color: Theme.inputFill
            border.width: 1
            border.color: Theme.inputBorder

            PictureOrIcon {
                id: preview
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                path: root.form.previewPicture
                size: 44
                fallbackIcon: "image"
                fallbackSize: 24
                fallbackColor: Theme.textMuted
            }

            FilledField {
                id: titleField
                anchors.left: preview.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                height: 34
                radius: 8
                fontSize: 12
                sidePadding: 10
                topPadding: 6
                bottomPadding: 6
                hint: "Введите свой текст…"
                enabled: root.form.titleEnabled
                restBorderColor: Theme.inputBorder
                onTextEdited: root.form.title = text
            }
        }

        Column {
            width: root.gridWidth
            spacing: 6

            Text {
                text: "ОПИСАНИЕ"
                font: Theme.sans(10, 400, 0.4)
                color: Theme.textMuted
            }

            FilledField {
                id: descriptionField
                width: parent.width
                height: 34
                radius: 8
                fontSize: 12
                sidePadding: 10
                topPadding: 6
                bottomPadding: 6
                hint: "Добавить описание…"
                onTextEdited: root.form.description = text
            }
        }

        Grid {
            columns: 7
            spacing: 5

            Repeater {
                model: StatusCatalogue.xStatusAssets

                XStatusGridCell {
                    required property var modelData

                    width: root.cellSide
                    height: root.cellSide
                    title: modelData.title
                    picture: modelData.picture
                    selected: root.form.assetId === modelData.id
                    onClicked: root.form.selectAsset(modelData.id)
                }
            }

            XStatusGridCell {
                width: root.cellSide
                height: root.cellSide
                title: "Без иконки"
                picture: ""
                selected: root.form.assetId === ""
                onClicked: root.form.selectAsset("")
            }
        }

        AbstractButton {
            id: birthdayRow
            width: root.gridWidth
            implicitHeight: 28
            padding: 0
            hoverEnabled: true
            onClicked: root.form.toggleBirthday()

            Accessible.role: Accessible.CheckBox
            Accessible.name: "Show Birthday Balloon"
            Accessible.checkable: true
            Accessible.checked: root.form.birthday

            contentItem: Row {
                spacing: 10

                CompactCheckBox {
                    anchors.verticalCenter: parent.verticalCenter
                    boxSize: 18
                    activeColor: Theme.accent
                    borderColor: Theme.inputBorder
                    checked: root.form.birthday
                    Accessible.ignored: true
                    onToggled: root.form.birthday = checked
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Show Birthday Balloon"
                    font: Theme.sans(12)
                    color: Theme.textPrimary
                }
            }

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }

        Row {
            spacing: 8

            GradientButton {
                width: (root.gridWidth - 8) / 2
                height: 36
                radius: 9
                fontSize: 13
                text: "OK"
                onClicked: root.commit()
            }

            PopupTextButton {
                width: (root.gridWidth - 8) / 2
                text: "Отмена"
                onClicked: root.close()
            }
        }

        PopupTextButton {
            width: root.gridWidth
            height: 34
            text: "Сбросить X-статус"
            textColor: Theme.danger
            hoverColor: "#1FE5484D"
            fontSize: 12
            fontWeight: 400
            onClicked: root.reset()
        }
    }
}
