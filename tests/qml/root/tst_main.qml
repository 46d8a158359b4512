import QtQuick
import QtTest
import Ostrel
import Ostrel.Core

// The window as the root drives it: one screen at a time, the theme the root
// selects, and the recovery code offered in its dialog.
TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    Component {
        id: mainWindow
        Main {}
    }

    property var window: null

    function init() {
        App.showLogin()
        window = createTemporaryObject(mainWindow, testCase)
        verify(window)
    }

    function cleanup() {
        if (App.darkMode !== true)
            App.toggleDarkMode()
    }

    function test_screens_follow_the_root() {
        compare(window.currentScreen.objectName, "loginScreen")
        App.showSampleShell()
        compare(window.currentScreen.objectName, "chatShell")
        App.signOut()
        compare(App.screen, "login")
        compare(window.currentScreen.objectName, "loginScreen")
    }

    function test_login_screen_keeps_its_fields_while_busy_changes() {
        const login = window.currentScreen
        App.setSampleConnecting(true)
        App.setSampleLoginError("Incorrect username or password.")
        compare(window.currentScreen, login)
        App.setSampleConnecting(false)
    }

    function test_theme_follows_dark_mode() {
        verify(Theme.dark)
        App.toggleDarkMode()
        verify(!Theme.dark)
        tryCompare(window, "color", Theme.appBackground, 1000)
    }

    function test_recovery_code_opens_its_dialog_once_offered() {
        App.showSampleShell()
        App.recoveryCodeReady("7KQ4-M2XD-9PLA")
        tryCompare(window.recoveryDialog, "opened", true, 2000)
        compare(window.recoveryDialog.code, "7KQ4-M2XD-9PLA")
        window.recoveryDialog.close()
    }
}
