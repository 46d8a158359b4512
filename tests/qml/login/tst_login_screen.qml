import QtQuick
import QtTest
import Ostrel
import Ostrel.Core

Item {
    id: root
    width: 800
    height: 900

    Component {
        id: screenComponent
        LoginScreen { anchors.fill: parent }
    }

    TestCase {
        id: test
        name: "LoginScreen"
        when: windowShown

        property var screen: null

        SignalSpy {
            id: submits
            signalName: "submitted"
        }

        function field(name) { return findChild(screen, name) }

        // The root's busy flag and error text, through the sample root when
        // there is one.
        function setBusy(busy) {
            if (typeof App !== "undefined")
                App.setSampleConnecting(busy)
            else
                screen.busy = busy
        }
        function setError(text) {
            if (typeof App !== "undefined")
                App.setSampleLoginError(text)
            else
                screen.errorText = text
        }

        // A real pointer moves between clicks; clicks at a standstill in
        // quick succession would count as double clicks.
        function click(item, x, y) {
            mouseMove(root, 0, 0)
            if (x === undefined)
                mouseClick(item)
            else
                mouseClick(item, x, y)
        }

        // Lets the card lay itself out again after a part of it appeared or
        // went, before the next click is aimed.
        function settle() {
            waitForRendering(root, 200)
        }

        function type(fieldName, text) {
            const f = field(fieldName)
            click(f)
            verify(f.activeFocus, fieldName + " has focus")
            for (const ch of text)
                keyClick(ch)
        }

        function visibleText(item, text) {
            if (item.visible === false)
                return false
            if (item.text === text && item instanceof Text)
                return true
            for (let i = 0; i < item.children.length; ++i) {
                if (visibleText(item.children[i], text))
                    return true
            }
            return false
        }

        function lastSubmit() {
            return Array.from(submits.signalArguments[submits.count - 1])
        }

        function init() {
            if (typeof App !== "undefined")
                App.showLogin()
            screen = createTemporaryObject(screenComponent, root)
            verify(screen)
            if (screen.serviceDomain === "")
                screen.serviceDomain = "ostrel.chat"
            submits.target = field("loginForm")
            submits.clear()
        }

        function cleanup() {
            if (typeof App !== "undefined")
                App.showLogin()
        }

        function test_startsReadyToType() {
            tryVerify(() => field("usernameField").activeFocus)
            compare(field("usernameField").text, "")
            compare(field("passwordField").text, "")
            compare(field("resourceField").text, "ostrel-desktop")
            verify(!field("recoveryField").visible)
            verify(!field("errorBox").visible)
            verify(visibleText(screen, "wss://" + screen.serviceDomain + "/xmpp-websocket"))
        }

        function test_submitCompletesTheAddress_data() {
            return [
                { tag: "bare name, Enter in password", user: "alice", password: "secret",
                  submitIn: "passwordField", address: "alice@DOMAIN", sentPassword: "secret" },
                { tag: "full address, Enter in user name", user: " bob@example.org ", password: "pw",
                  submitIn: "usernameField", address: "bob@example.org", sentPassword: "pw" },
                { tag: "blank password, Enter in resource", user: "carol", password: "   ",
                  submitIn: "resourceField", address: "carol@DOMAIN", sentPassword: "   " },
                { tag: "click on Sign in", user: "dave", password: "p w", submitIn: "",
                  address: "dave@DOMAIN", sentPassword: "p w" },
            ]
        }

        function test_submitCompletesTheAddress(data) {
            type("usernameField", data.user)
            type("passwordField", data.password)
            if (data.submitIn === "") {
                click(field("signInButton"))
            } else {
                click(field(data.submitIn))
                keyClick(Qt.Key_Return)
            }
            compare(submits.count, 1)
            compare(lastSubmit(), [data.address.replace("DOMAIN", screen.serviceDomain),
                                   data.sentPassword, screen.serviceDomain, ""])
        }

        function test_nothingWithoutUserNameOrPassword_data() {
            return [
                { tag: "empty password", user: "alice", password: "" },
                { tag: "empty user name", user: "", password: "pw" },
                { tag: "blank user name", user: "   ", password: "pw" },
            ]
        }

        function test_nothingWithoutUserNameOrPassword(data) {
            type("usernameField", data.user)
            type("passwordField", data.password)
            keyClick(Qt.Key_Return)
            click(field("signInButton"))
            compare(submits.count, 0)
            verify(!field("errorBox").visible, "nothing is shown")
        }

        function test_recoveryCodeIsUpperCasedAndSent() {
            type("usernameField", "alice")
            type("passwordField", "pw")
            click(field("restoreToggle"))
            settle()
            verify(screen.restore)
            tryVerify(() => field("recoveryField").visible)
            type("recoveryField", "k7q2-m9xa 4tpb")
            compare(field("recoveryField").text, "K7Q2-M9XA 4TPB")
            // Enter in the code field is not a submit.
            keyClick(Qt.Key_Return)
            compare(submits.count, 0)
            click(field("signInButton"))
            compare(submits.count, 1)
            compare(lastSubmit()[3], "K7Q2-M9XA 4TPB")
        }

        function test_restoreWithEmptyCodeSendsNone() {
            type("usernameField", "alice")
            type("passwordField", "pw")
            click(field("restoreToggle"))
            settle()
            type("recoveryField", "   ")
            click(field("signInButton"))
            compare(submits.count, 1)
            compare(lastSubmit()[3], "")
        }

        function test_codeTypedThenUntickedIsNotSent() {
            type("usernameField", "alice")
            type("passwordField", "pw")
            click(field("restoreToggle"))
            settle()
            type("recoveryField", "abc")
            click(field("restoreToggle"))
            settle()
            verify(!screen.restore)
            click(field("signInButton"))
            compare(lastSubmit()[3], "")
        }

        function test_busyShowsProgressAndIgnoresSubmits() {
            type("usernameField", "alice")
            type("passwordField", "pw")
            setBusy(true)
            verify(visibleText(screen, "Connecting…"))
            verify(!visibleText(screen, "Sign in"))
            click(field("signInButton"))
            keyClick(Qt.Key_Return)
            for (const name of ["usernameField", "resourceField"]) {
                click(field(name))
                keyClick(Qt.Key_Return)
            }
            compare(submits.count, 0)

            setBusy(false)
            verify(visibleText(screen, "Sign in"))
            click(field("signInButton"))
            compare(submits.count, 1)
        }

        function test_fieldsSurviveBusyAndErrorChanges() {
            type("usernameField", "alice")
            type("passwordField", "pw")
            click(field("restoreToggle"))
            settle()
            type("recoveryField", "q1")
            setBusy(true)
            setError("Incorrect username or password.")
            setBusy(false)
            verify(field("errorBox").visible)
            verify(visibleText(screen, "Incorrect username or password."))
            compare(field("usernameField").text, "alice")
            compare(field("passwordField").text, "pw")
            compare(field("recoveryField").text, "Q1")
            verify(screen.restore)
            setError("")
            verify(!field("errorBox").visible)
        }

        function test_eyeTogglesThePassword() {
            const password = field("passwordField")
            const eye = field("passwordToggle")
            compare(password.echoMode, TextInput.Password)
            compare(eye.iconName, "eye")
            compare(eye.Accessible.name, "Show password")
            click(eye)
            compare(password.echoMode, TextInput.Normal)
            compare(eye.iconName, "eye-off")
            compare(eye.Accessible.name, "Hide password")
            click(eye)
            compare(password.echoMode, TextInput.Password)
        }

        function test_restoreRowTogglesToo() {
            const box = field("restoreToggle")
            // The caption beside the box belongs to the same row.
            click(box.parent, box.parent.width - 20, box.parent.height / 2)
            settle()
            verify(screen.restore)
            verify(box.checked)
            click(box.parent, box.parent.width - 20, box.parent.height / 2)
            settle()
            verify(!screen.restore)
            verify(!box.checked)
        }

        function test_accessibleNames() {
            compare(field("usernameField").Accessible.name, "Username")
            compare(field("passwordField").Accessible.name, "Password")
            compare(field("recoveryField").Accessible.name, "Recovery code")
            compare(field("resourceField").Accessible.name, "Resource")
            compare(field("signInButton").text, "Sign in")
            compare(field("restoreToggle").Accessible.name, "Restore from recovery code")
            compare(field("restoreToggle").Accessible.role, Accessible.CheckBox)
        }
    }
}
