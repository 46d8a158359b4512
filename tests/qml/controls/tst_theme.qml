import QtQuick
import QtTest
import Ostrel.Core

TestCase {
    name: "Theme"

    function cleanup() {
        Theme.dark = true
        tryVerify(() => Qt.colorEqual(Theme.accent, "#4FB6E8"), 2000)
    }

    function test_starts_dark_with_the_dark_palette() {
        verify(Theme.dark)
        verify(Qt.colorEqual(Theme.appBackground, "#0B1220"))
        verify(Qt.colorEqual(Theme.hairline, "#29FFFFFF"))
        compare(Theme.spectrum.length, 4)
    }

    function test_switch_blends_to_the_light_palette() {
        Theme.dark = false
        verify(!Qt.colorEqual(Theme.appBackground, "#EEF4FA"))
        tryVerify(() => Qt.colorEqual(Theme.appBackground, "#EEF4FA"), 2000)
        verify(Qt.colorEqual(Theme.accent, "#1E74D8"))
    }

    function test_fonts() {
        const sans = Theme.sans(15, 600)
        compare(sans.family, "Inter")
        compare(sans.pixelSize, 15)
        compare(sans.weight, Font.DemiBold)
        compare(Theme.mono(12).family, "JetBrains Mono")
        compare(Theme.sansLineHeight(12), 16)
        compare(Theme.sansLineHeight(14), 20)
        compare(Theme.sansLineHeight(11, 1.0), 11)
    }
}
