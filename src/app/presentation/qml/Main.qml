import QtQuick
import QtQuick.Controls.Basic
import Ostrel
import Ostrel.Core

// The window: one of the three screens of the root (booting, login, shell)
// in the theme the root selects, the recovery-code dialog and the offer of a
// new release.
ApplicationWindow {
    id: window
    width: 1100
    height: 720
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: App.productName
    color: Theme.appBackground

    Binding {
        target: Theme
        property: "dark"
        value: App.darkMode
    }

    Loader {
        id: screen
        anchors.fill: parent
        // A screen is created anew whenever the root switches to it; while
        // it stays, only its inputs (busy, errors) change.
        sourceComponent: App.screen === "booting" ? bootingScreen
                       : App.screen === "shell" ? shellScreen : loginScreen
    }

    Component {
        id: bootingScreen
        BootingView { objectName: "bootingView" }
    }
    Component {
        id: loginScreen
        LoginScreen { objectName: "loginScreen" }
    }
    Component {
        id: shellScreen
        AdaptiveChatShell { objectName: "chatShell" }
    }

    readonly property alias currentScreen: screen.item
    readonly property alias recoveryDialog: recoveryDialog

    RecoveryDialog {
        id: recoveryDialog
    }

    // A new release found by a scheduled check or the version badge's.
    UpdateOffer {
        id: updateOffer
        updater: Updater
        onOffered: updateDialog.open()
    }

    UpdateDialog {
        id: updateDialog
        objectName: "updateDialog"
        offer: updateOffer
    }

    function showRecoveryCode(code) {
        recoveryDialog.code = code
        recoveryDialog.copied = false
        recoveryDialog.open()
    }

    // The screen gallery (ostrel --gallery) opens popups and dialogs by name;
    // "" closes whatever it opened.
    function showForGallery(what, code) {
        if (what === "") {
            while (Overlays.count > 0)
                Overlays.closeTop()
            return
        }
        if (what === "recoveryDialog")
            showRecoveryCode(code)
        else if (screen.item && screen.item.showForGallery)
            screen.item.showForGallery(what)
    }

    Connections {
        target: App
        // After the next frame, like any dialog opened in reaction to an event.
        function onRecoveryCodeReady(code) {
            Qt.callLater(() => window.showRecoveryCode(code))
        }
    }
}
