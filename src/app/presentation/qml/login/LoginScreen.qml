import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel

// The sign-in card: user name, password, an optional recovery code and the
// resource, centred in a scrollable area. It reads the root's busy flag and
// error text as they change, so what the user typed stays while a login runs.
FocusScope {
    id: screen

    // Inputs from the root object.
    property bool busy: typeof App !== "undefined" && App.connecting
    property string errorText: typeof App !== "undefined" ? App.loginError : ""
    property string serviceDomain: typeof App !== "undefined" ? App.serviceDomain : ""
    property string productName: typeof App !== "undefined" ? App.productName : "Ostrel"

    // View state.
    property bool passwordHidden: true
    property bool restore: false

    readonly property real _outerMargin: 24
    readonly property real _cardPadding: 28

    // The only way to the login action: Enter in the user name, password or
    // resource field, or "Sign in".
    function submit() {
        form.submit(userField.text, passwordField.text, restore, recoveryField.text)
    }

    LoginForm {
        id: form
        objectName: "loginForm"
        busy: screen.busy
        serviceDomain: screen.serviceDomain
        productName: screen.productName
        onSubmitted: (address, password, host, recoveryCode) => {
            if (typeof App !== "undefined")
                App.login(address, password, host, recoveryCode)
        }
    }

    Component.onCompleted: userField.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: Theme.appBackground
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 2 * screen._outerMargin)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        Rectangle {
            id: card
            width: Math.max(0, Math.min(384, scroller.width - 2 * screen._outerMargin))
            height: content.implicitHeight + 2 * screen._cardPadding
            x: (scroller.width - width) / 2
            y: Math.max(screen._outerMargin, (scroller.height - height) / 2)
            radius: 16
            color: Theme.neutral4
            border.width: 1
            border.color: Theme.hairline

            Column {
                id: content
                x: screen._cardPadding
                y: screen._cardPadding
                width: card.width - 2 * screen._cardPadding
                spacing: 0

                // Logo and wordmark.
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10

                    OstrelLogo {
                        size: 34
                        radius: 9
                        anchors.verticalCenter: parent.verticalCenter
                    }

                    Row {
                        anchors.verticalCenter: parent.verticalCenter

                        Text {
                            text: screen.productName
                            font: Theme.sans(24, 600)
                            color: Theme.textPrimary
                            lineHeightMode: Text.FixedHeight
                            lineHeight: Theme.sansLineHeight(24, 1.0)
                        }
                        Text {
                            text: form.wordmarkSuffix
                            visible: text !== ""
                            font: Theme.sans(24, 600)
                            color: Theme.accent
                            lineHeightMode: Text.FixedHeight
                            lineHeight: Theme.sansLineHeight(24, 1.0)
                        }
                    }
                }

                Item { width: 1; height: 20 }

                Text {
                    width: parent.width
                    text: "Sign in to your node"
                    font: Theme.sans(18, 500)
                    color: Theme.textPrimary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                Item { width: 1; height: 4 }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, parent.width)

                    Text {
                        text: "Connect to "
                        font: Theme.sans(14)
                        color: Theme.textSecondary
                    }
                    Text {
                        text: screen.serviceDomain
                        font: Theme.sans(14)
                        color: Theme.accent
                        elide: Text.ElideRight
                    }
                }

                Item { width: 1; height: 22 }

                // The root's last login error.
                Column {
                    width: parent.width
                    visible: screen.errorText !== ""

                    Rectangle {
                        objectName: "errorBox"
                        width: parent.width
                        height: errorLabel.implicitHeight + 24
                        radius: 12
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.4)

                        Text {
                            id: errorLabel
                            x: 14
                            width: parent.width - 28
                            anchors.verticalCenter: parent.verticalCenter
                            text: screen.errorText
                            font: Theme.sans(14)
                            color: Theme.textPrimary
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }

                    Item { width: 1; height: 16 }
                }

                Column {
                    width: parent.width
                    spacing: 14

                    Column {
                        width: parent.width
                        spacing: 6

                        FieldLabel { label: "Username" }
                        FilledField {
                            id: userField
                            objectName: "usernameField"
                            width: parent.width
                            radius: 12
                            hint: "yourname"
                            accessibleName: "Username"
                            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                              | Qt.ImhNoPredictiveText
                            onAccepted: screen.submit()
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 6

                        FieldLabel { label: "Password" }
                        FilledField {
                            id: passwordField
                            objectName: "passwordField"
                            width: parent.width
                            radius: 12
                            hint: "••••••••"
                            accessibleName: "Password"
                            echoMode: screen.passwordHidden ? TextInput.Password : TextInput.Normal
                            passwordCharacter: "•"
                            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                                              | (screen.passwordHidden ? Qt.ImhSensitiveData : 0)
                            onAccepted: screen.submit()
                            rightItem: IconButton {
                                objectName: "passwordToggle"
                                width: 30
                                height: 30
                                iconName: screen.passwordHidden ? "eye" : "eye-off"
                                iconSize: 18
                                iconColor: Theme.textSecondary
                                accessibleName: screen.passwordHidden ? "Show password" : "Hide password"
                                onClicked: screen.passwordHidden = !screen.passwordHidden
                            }
                        }
                    }

                    // Restore the account's encrypted history with a code.
                    Rectangle {
                        width: parent.width
                        height: restoreContent.implicitHeight + 16
                        radius: 12
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.hairline

                        Column {
                            id: restoreContent
                            x: 8
                            y: 8
                            width: parent.width - 16
                            spacing: 0

                            // The whole row toggles; the check box on it takes its own clicks.
                            AbstractButton {
                                id: restoreRow
                                width: parent.width
                                height: 34
                                hoverEnabled: true
                                focusPolicy: Qt.NoFocus
                                // The check box is the accessible control.
                                Accessible.ignored: true
                                onClicked: screen.restore = !screen.restore

                                background: Rectangle {
                                    radius: 6
                                    color: restoreRow.hovered ? Theme.hoverFill : "transparent"
                                }

                                HoverHandler { cursorShape: Qt.PointingHandCursor }

                                CompactCheckBox {
                                    id: restoreBox
                                    objectName: "restoreToggle"
                                    x: 6
                                    anchors.verticalCenter: parent.verticalCenter
                                    boxSize: 20
                                    borderColor: Theme.hairline
                                    activeColor: Theme.accent
                                    accessibleName: "Restore from recovery code"
                                    checked: screen.restore
                                    onToggled: screen.restore = checked
                                }

                                Text {
                                    anchors.left: restoreBox.right
                                    anchors.leftMargin: 10
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Restore from recovery code"
                                    font: Theme.sans(14)
                                    color: Theme.textPrimary
                                    elide: Text.ElideRight
                                }
                            }

                            Column {
                                width: parent.width
                                visible: screen.restore
                                topPadding: 8
                                leftPadding: 4
                                rightPadding: 4
                                bottomPadding: 4
                                spacing: 8

                                FilledField {
                                    id: recoveryField
                                    objectName: "recoveryField"
                                    width: parent.width - 8
                                    radius: 12
                                    hint: "ABC123…"
                                    accessibleName: "Recovery code"
                                    font: Theme.mono(12, 400, 0.6)
                                    inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
                                    // Every typed character is shown upper-cased.
                                    onTextEdited: {
                                        const shown = form.recoveryCodeInput(text)
                                        if (shown === text)
                                            return
                                        const at = cursorPosition
                                        text = shown
                                        cursorPosition = Math.min(at, text.length)
                                    }
                                }

                                Text {
                                    width: parent.width - 8
                                    text: "Use this on a fresh device to decrypt this account's existing history."
                                    font: Theme.sans(10)
                                    color: Theme.textMuted
                                    wrapMode: Text.Wrap
                                    lineHeightMode: Text.FixedHeight
                                    lineHeight: Theme.sansLineHeight(10, 1.25)
                                }
                            }
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 6

                        FieldLabel { label: "Resource" }
                        FilledField {
                            id: resourceField
                            objectName: "resourceField"
                            width: parent.width
                            radius: 12
                            hint: "ostrel-desktop"
                            text: "ostrel-desktop"
                            accessibleName: "Resource"
                            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                            onAccepted: screen.submit()
                        }
                    }
                }

                Item { width: 1; height: 22 }

                GradientButton {
                    objectName: "signInButton"
                    width: parent.width
                    height: 44
                    radius: 12
                    text: "Sign in"
                    busy: screen.busy
                    busyText: "Connecting…"
                    onClicked: screen.submit()
                }

                Item { width: 1; height: 16 }

                Text {
                    width: parent.width
                    text: form.endpoint
                    font: Theme.mono(12)
                    color: Theme.textMuted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
    }

    // A field's caption above it.
    component FieldLabel: Text {
        property string label
        text: label.toUpperCase()
        font: Theme.sans(12, 500, 0.3)
        color: Theme.textSecondary
    }
}
