import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel

// Starts a conversation: the user types a name or an address, picks one of
// the directory's matches (searched once typing pauses) or starts with the
// typed text as it is.
Dialog {
    id: root

    // A non-empty, trimmed address to start a conversation with.
    signal submitted(string address)

    // The search of this showing; a new one each time, so nothing of an
    // earlier showing (nor a late answer to it) comes back.
    property UserSearch search: null

    readonly property bool searching: search ? search.searching : false
    readonly property var results: search ? search.results : []
    readonly property bool showsNoMatches: search ? search.showsNoMatches : false

    function submit(text) {
        const address = text.trim()
        close()
        if (address !== "")
            submitted(address)
    }

    // The screen gallery shows the dialog with a query typed.
    function showForGallery() {
        field.text = "al"
    }

    anchors.centerIn: T.Overlay.overlay
    width: 360
    modal: true
    // Escape reaches the shell's chain, which closes the top overlay.
    closePolicy: Popup.CloseOnPressOutside
    padding: 20
    topPadding: 18

    Component {
        id: searchComponent
        UserSearch {
            chat: App.chat
        }
    }

    onAboutToShow: {
        field.text = ""
        search = searchComponent.createObject(root)
    }
    onOpened: {
        Overlays.push(root)
        field.forceActiveFocus()
    }
    onClosed: {
        Overlays.remove(root)
        const ended = search
        search = null
        if (ended)
            ended.destroy()
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    background: Rectangle {
        color: Theme.neutral4
        radius: 14
        border.width: 1
        border.color: Theme.hairline
    }

    header: Text {
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
        text: "NEW CHAT"
        font: Theme.sans(14, 600, 0.35)
        color: Theme.textSecondary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    contentItem: Column {
        spacing: 6

        Text {
            text: "Name"
            font: Theme.sans(12)
            color: Theme.textSecondary
        }

        FilledField {
            id: field
            objectName: "nameField"
            width: parent.width
            hint: "Search or enter a name"
            accessibleName: "Name"
            onTextChanged: {
                if (root.search)
                    root.search.query(text)
            }
            onAccepted: root.submit(text)
        }

        // Room below the field; what fills it depends on the search.
        Item {
            visible: progress.visible || resultList.visible || noMatches.visible
            width: parent.width
            height: 6
        }

        // An indeterminate linear bar: a segment of the accent sweeping
        // across the track.
        Rectangle {
            id: progress
            objectName: "searchProgress"
            visible: root.searching
            width: parent.width
            height: 4
            radius: 2
            color: Theme.hoverFill
            clip: true

            Accessible.role: Accessible.ProgressBar
            Accessible.name: "Searching"

            Rectangle {
                id: sweep
                width: progress.width * 0.4
                height: parent.height
                radius: 2
                color: Theme.accent

                NumberAnimation on x {
                    from: -sweep.width
                    to: progress.width
                    duration: 1200
                    easing.type: Easing.InOutQuad
                    loops: Animation.Infinite
                    running: progress.visible
                }
            }
        }

        ListView {
            id: resultList
            objectName: "resultList"
            visible: !root.searching && count > 0
            width: parent.width
            height: Math.min(contentHeight, 240)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.results

            // Always shown when the matches overflow, so that more below
            // is visible before any scrolling.
            ScrollBar.vertical: ScrollBar {
                policy: resultList.contentHeight > resultList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                padding: 2
                contentItem: Rectangle {
                    implicitWidth: 4
                    radius: 2
                    color: Qt.rgba(Theme.textMuted.r, Theme.textMuted.g, Theme.textMuted.b, 0.5)
                }
            }

            delegate: AbstractButton {
                id: row
                required property var modelData

                width: ListView.view.width
                height: 48
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                leftPadding: 8
                rightPadding: 8

                Accessible.role: Accessible.Button
                Accessible.name: modelData.label

                onClicked: root.submit(modelData.jid)

                background: Rectangle {
                    radius: 8
                    color: row.hovered || row.visualFocus ? Theme.hoverFill : "transparent"
                }

                contentItem: Row {
                    spacing: 12

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 36
                        radius: 18
                        color: Theme.selectedFill

                        Text {
                            anchors.centerIn: parent
                            text: row.modelData.initial
                            font: Theme.sans(14, 600)
                            color: Theme.textPrimary
                            lineHeightMode: Text.FixedHeight
                            lineHeight: 14
                            verticalAlignment: Text.AlignVCenter
                        }
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.availableWidth - 48
                        text: row.modelData.label
                        font: Theme.sans(14, 500)
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                    }
                }

                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }

        Text {
            id: noMatches
            objectName: "noMatches"
            visible: root.showsNoMatches
            text: "No matching users"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Theme.sans(14)
            color: Theme.textMuted
            topPadding: 4
            bottomPadding: 4
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 20

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.top: parent.top
            spacing: 8

            DialogButton {
                text: "Cancel"
                onClicked: root.close()
            }

            DialogButton {
                text: "Start"
                filled: true
                onClicked: root.submit(field.text)
            }
        }
    }
}
