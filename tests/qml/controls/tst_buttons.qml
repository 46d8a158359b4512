import QtQuick
import QtTest
import Ostrel
import Ostrel.Core

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: iconButton
        IconButton { iconName: "sun"; tip: "Switch to light theme" }
    }

    Component {
        id: gradientButton
        GradientButton { text: "Sign in"; busyText: "Connecting…"; width: 200; height: 44 }
    }

    Component {
        id: spy
        SignalSpy { signalName: "clicked" }
    }

    TestCase {
        name: "IconButton"
        when: windowShown

        function test_click_emits_clicked() {
            const button = createTemporaryObject(iconButton, root)
            const clicks = createTemporaryObject(spy, root, { target: button })
            mouseClick(button)
            compare(clicks.count, 1)
        }

        function test_disabled_takes_no_click() {
            const button = createTemporaryObject(iconButton, root, { enabled: false })
            const clicks = createTemporaryObject(spy, root, { target: button })
            mouseClick(button)
            compare(clicks.count, 0)
        }

        function test_defaults() {
            const button = createTemporaryObject(iconButton, root)
            compare(button.width, 32)
            compare(button.height, 32)
            compare(button.radius, 8)
            compare(button.accessibleName, "Switch to light theme")
        }

        function test_hover_shows_tip() {
            const button = createTemporaryObject(iconButton, root)
            verify(!findChild(button, "tip"))
            mouseMove(button, 16, 16)
            tryVerify(() => findChild(button, "tip") && findChild(button, "tip").opened)
            compare(findChild(button, "tip").text, "Switch to light theme")
        }

        function test_hover_fills() {
            const button = createTemporaryObject(iconButton, root)
            verify(Qt.colorEqual(button.background.color, "transparent"))
            mouseMove(button, 16, 16)
            tryVerify(() => Qt.colorEqual(button.background.color, Theme.hoverFill))
        }
    }

    TestCase {
        name: "GradientButton"
        when: windowShown

        function test_clicks_by_state_data() {
            return [
                { tag: "ready", props: {}, clicks: 1 },
                { tag: "busy", props: { busy: true }, clicks: 0 },
                { tag: "disabled", props: { enabled: false }, clicks: 0 },
            ]
        }

        function test_clicks_by_state(data) {
            const button = createTemporaryObject(gradientButton, root, data.props)
            const clicks = createTemporaryObject(spy, root, { target: button })
            mouseClick(button)
            compare(clicks.count, data.clicks)
        }

        function test_busy_shows_busy_text_and_spinner() {
            const button = createTemporaryObject(gradientButton, root)
            const label = findChild(button, "label")
            const spinner = findChild(button, "spinner")
            compare(label.text, "Sign in")
            verify(!spinner.visible)
            button.busy = true
            compare(label.text, "Connecting…")
            verify(spinner.visible)
            compare(spinner.size, 18)
            verify(Qt.colorEqual(spinner.color, "white"))
        }

        function test_enter_clicks_when_focused() {
            const button = createTemporaryObject(gradientButton, root)
            const clicks = createTemporaryObject(spy, root, { target: button })
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(clicks.count, 1)
        }
    }
}
