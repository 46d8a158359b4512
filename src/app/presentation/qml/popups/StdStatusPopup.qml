import QtQuick
import Ostrel.Core
import Ostrel

// The standard status popup: the eleven statuses of the catalogue; a click
// sets the own status and closes.
AnchoredStatusPopup {
    id: root

    readonly property string currentId: StatusCatalogue.currentStandardId(App.chat ? App.chat.ownStandardId : "")

    popupWidth: 212

    StatusPopupHead {
        title: "СТАТУС"
        onCloseRequested: root.close()
    }

    Column {
        width: parent.width
        leftPadding: 5
        rightPadding: 5
        bottomPadding: 5
        spacing: 2

        Repeater {
            model: StatusCatalogue.standardStatuses

            StdStatusRow {
                required property var modelData

                width: root.innerWidth - 10
                statusId: modelData.id
                title: modelData.title
                picture: modelData.picture
                current: modelData.id === root.currentId
                onClicked: {
                    App.chat.setStandardStatus(statusId)
                    root.close()
                }
            }
        }
    }
}
