import QtQuick
import QtTest
import Ostrel.Core
import Ostrel

// The version badge and the update dialog as drawn, on the offline updater
// the views get in tests: the version, the spinning icon, the labels, and the
// dialog's buttons.
Item {
    id: root
    width: 600
    height: 400

    Component {
        id: badgeComponent
        VersionBadge { }
    }

    Component {
        id: offerComponent
        UpdateOffer { updater: Updater }
    }

    Component {
        id: dialogComponent
        UpdateDialog { }
    }

    TestCase {
        name: "VersionBadge"
        when: windowShown

        function createBadge() {
            const badge = createTemporaryObject(badgeComponent, root, { x: 20, y: 20 })
            verify(badge)
            badge.controller.version = "1.4.0"
            waitForRendering(badge)
            return badge
        }

        function textOf(item) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.text !== undefined && child.visible)
                    return child.text
            }
            return ""
        }

        function test_showsTheVersionAndNothingWithoutOne() {
            const badge = createBadge()
            verify(badge.visible)
            compare(textOf(badge), "v1.4.0")
            const check = findChild(badge, "versionBadgeCheck")
            compare(check.Accessible.role, Accessible.Button)
            compare(check.Accessible.name, "Check for updates")
            verify(!findChild(badge, "versionBadgeFeedback").visible)

            badge.controller.version = ""
            verify(!badge.visible)
        }

        function test_theIconSpinsWhileCheckingAndRestsAfter() {
            const badge = createBadge()
            const icon = findChild(badge, "versionBadgeIcon")
            compare(icon.size, 10)
            compare(icon.stroke, 2)
            compare(icon.color, Theme.textMuted)

            mouseClick(findChild(badge, "versionBadgeCheck"))
            verify(badge.controller.checking)
            compare(findChild(badge, "versionBadgeCheck").Accessible.name, "Checking for updates")
            tryVerify(() => icon.rotation > 30, 2000)

            Updater.reportUpToDate()
            verify(!badge.controller.checking)
            compare(icon.rotation, 0)
            const label = findChild(badge, "versionBadgeFeedback")
            verify(label.visible)
            compare(label.text, "up to date")
            compare(label.color, Theme.textMuted)
        }

        function test_aFoundUpdateSaysSo() {
            const badge = createBadge()
            Updater.reportChecking()
            verify(badge.controller.checking)

            Updater.reportRelease("9.9.9")

            const label = findChild(badge, "versionBadgeFeedback")
            compare(label.text, "update!")
            compare(label.color, Theme.textSecondary)
            compare(label.font.family, Theme.mono(10, 500).family)
            // The label goes after its time.
            tryVerify(() => !label.visible, 5000)
        }

        function test_aFailedCheckShowsNoLabel() {
            const badge = createBadge()
            mouseClick(findChild(badge, "versionBadgeCheck"))
            Updater.reportFailure("offline")
            verify(!badge.controller.checking)
            verify(!findChild(badge, "versionBadgeFeedback").visible)
        }
    }

    TestCase {
        name: "UpdateDialog"
        when: windowShown

        function test_offersTheReleaseWithItsPagesAndLater() {
            const offer = createTemporaryObject(offerComponent, root)
            const dialog = createTemporaryObject(dialogComponent, root, { offer: offer })
            offer.offered.connect(dialog.open)

            Updater.reportRelease("7.0.0")
            tryVerify(() => dialog.opened)

            compare(findChild(dialog.contentItem, "updateText").text,
                    "Version 7.0.0 is available (you have " + Qt.application.version + ")")
            const notes = findChild(dialog.contentItem, "releaseNotesButton")
            const download = findChild(dialog.contentItem, "downloadButton")
            verify(notes.visible)
            verify(download.visible)
            compare(notes.Accessible.name, "Release notes")
            compare(download.Accessible.name, "Download")

            mouseClick(findChild(dialog.contentItem, "laterButton"))
            tryVerify(() => !dialog.visible)

            // The same release is not offered twice.
            Updater.reportRelease("7.0.0")
            wait(50)
            verify(!dialog.visible)
        }
    }
}
