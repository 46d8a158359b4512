import QtQuick
import QtTest
import Ostrel
import Ostrel.Core

Item {
    id: root
    width: 800
    height: 720

    Component {
        id: footerComponent
        StatusFooter {
            width: 300
            y: root.height - height
        }
    }

    SignalSpy {
        id: dispatches
        signalName: "dispatched"
    }

    SignalSpy {
        id: retries
        signalName: "retry"
    }

    SignalSpy {
        id: signOuts
        signalName: "signOutRequested"
    }

    TestCase {
        name: "StatusFooter"
        when: windowShown

        property var footer: null

        function init() {
            App.showSampleShell()
            verify(App.chat)
            footer = createTemporaryObject(footerComponent, root)
            dispatches.target = App.chat
            dispatches.clear()
            retries.target = footer
            retries.clear()
            signOuts.target = footer
            signOuts.clear()
        }

        // The first shown item below `item` with this accessible name.
        function named(item, name) {
            if (!item || !item.visible)
                return null
            if (item.Accessible.name === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = named(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function all(item, role, out) {
            if (!item || !item.visible)
                return out
            if (item.Accessible.role === role)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                all(item.children[i], role, out)
            return out
        }

        function statusButton() {
            return named(footer, "Status: " + App.chat.ownStatusTitle)
        }

        function openStatusPopup() {
            mouseClick(statusButton())
            tryCompare(footer.statusPopup, "opened", true)
            return footer.statusPopup
        }

        function openXStatusPopup() {
            mouseClick(named(footer, "X-status"))
            tryCompare(footer.xStatusPopup, "opened", true)
            return footer.xStatusPopup
        }

        function inPopup(popup, name) {
            const found = named(popup.contentItem, name)
            verify(found, "no \"" + name + "\" in the popup")
            return found
        }

        function typeInto(field, text) {
            mouseClick(field)
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function lastDispatch() {
            compare(dispatches.count, 1)
            compare(dispatches.signalArguments[0][0], "SetOwnPresence")
            return dispatches.signalArguments[0][1]
        }

        function test_withoutStoredPresenceShowsOnlineAndSparkles() {
            const button = statusButton()
            verify(button)
            compare(button.Accessible.name, "Status: В сети")
            compare(button.Accessible.role, Accessible.Button)
            compare(App.chat.ownStatusPicture, "assets/statuses/standard/status_online.png")
            verify(findChild(footer, "noXStatusIcon").visible)
            compare(findChild(footer, "noXStatusIcon").name, "sparkles")
            verify(!findChild(footer, "xStatusAssetPicture").visible)
            verify(named(footer, "Sign out"))
        }

        function test_statusRowSetsTheStatusAndCloses() {
            const popup = openStatusPopup()
            const rows = all(popup.contentItem, Accessible.MenuItem, [])
            compare(rows.length, 11)
            compare(rows.map(row => row.Accessible.name).join(","),
                    "В сети,Свободен,Отошёл,Не беспокоить,Не в сети,Занят,Обедаю,На работе,Дома,Злой,Депрессия")
            verify(rows[0].current, "online is current while nothing is stored")

            mouseClick(rows[3])
            const fields = lastDispatch()
            compare(fields.standardId, "dnd")
            compare(fields.birthday, false)
            compare(fields.xstatusId, undefined)
            tryCompare(popup, "visible", false)
            verify(named(footer, "Status: Не беспокоить"))
        }

        function test_statusRowKeepsTheStoredXStatus() {
            App.chat.commitXStatus("status_020", "", true, "до обеда")
            dispatches.clear()
            const popup = openStatusPopup()
            mouseClick(inPopup(popup, "Злой"))
            const fields = lastDispatch()
            compare(fields.standardId, "evil")
            compare(fields.xstatusId, "status_020")
            compare(fields.birthday, true)
            compare(fields.xstatusDesc, "до обеда")
        }

        function test_closeButtonAndOutsideClickChangeNothing() {
            let popup = openStatusPopup()
            mouseClick(inPopup(popup, "Close"))
            tryCompare(popup, "visible", false)
            popup = openStatusPopup()
            mouseClick(root, 700, 20)
            tryCompare(popup, "visible", false)
            popup = openXStatusPopup()
            mouseClick(root, 700, 20)
            tryCompare(popup, "visible", false)
            compare(dispatches.count, 0)
        }

        function test_escapeGoesThroughTheOverlayStack() {
            const before = Overlays.count
            const popup = openStatusPopup()
            compare(Overlays.count, before + 1)
            keyClick(Qt.Key_Escape)
            wait(50)
            verify(popup.opened, "the popup leaves Escape to the shell")
            verify(Overlays.closeTop())
            tryCompare(popup, "visible", false)
            compare(Overlays.count, before)
            compare(dispatches.count, 0)
        }

        function test_popupHangsAboveTheFooter() {
            const popup = openStatusPopup()
            const rowTop = footer.mapToItem(null, 0, 0).y + footer.height - 52
            compare(popup.width, 212)
            fuzzyCompare(popup.y + popup.height, rowTop - 8, 0.5)
            compare(popup.x, 8)
            popup.close()
            tryCompare(popup, "visible", false)
            const xPopup = openXStatusPopup()
            compare(xPopup.width, 336)
            verify(xPopup.x + xPopup.width <= root.width - 8)
        }

        function test_xStatusOkCommitsTheForm() {
            const popup = openXStatusPopup()
            const titleField = inPopup(popup, "Введите свой текст…")
            verify(!titleField.enabled, "no asset, no own title")
            compare(all(popup.contentItem, Accessible.Button, []).filter(b => b.width === b.height && b.width > 30).length, 35)

            mouseClick(inPopup(popup, "Пью кофе"))
            verify(titleField.enabled)
            typeInto(titleField, "  late one ")
            typeInto(inPopup(popup, "Добавить описание…"), " window seat ")
            mouseClick(inPopup(popup, "Show Birthday Balloon"))
            mouseClick(inPopup(popup, "OK"))

            const fields = lastDispatch()
            compare(fields.xstatusId, "status_015")
            compare(fields.xStatus, "late one")
            compare(fields.xstatusDesc, "window seat")
            compare(fields.birthday, true)
            compare(fields.standardId, undefined)
            tryCompare(popup, "visible", false)
            verify(findChild(footer, "xStatusAssetPicture").visible)
            verify(findChild(footer, "birthdayBalloon").visible)
            verify(!findChild(footer, "noXStatusIcon").visible)
        }

        function test_noIconWithBirthdayDropsTheTitle() {
            App.chat.commitXStatus("status_030", "Jazz", false, "")
            dispatches.clear()
            const popup = openXStatusPopup()
            const titleField = inPopup(popup, "Введите свой текст…")
            compare(titleField.text, "Jazz")
            mouseClick(inPopup(popup, "Без иконки"))
            verify(!titleField.enabled)
            mouseClick(inPopup(popup, "Show Birthday Balloon"))
            mouseClick(inPopup(popup, "OK"))

            const fields = lastDispatch()
            compare(fields.birthday, true)
            compare(fields.xstatusId, undefined)
            compare(fields.xStatus, undefined)
            verify(findChild(footer, "birthdayBalloon").visible)
            verify(!findChild(footer, "xStatusAssetPicture").visible)
        }

        function test_storedAssetTitleOpensEmpty() {
            App.chat.commitXStatus("status_015", "Пью кофе", false, "у окна")
            const popup = openXStatusPopup()
            compare(inPopup(popup, "Введите свой текст…").text, "")
            compare(inPopup(popup, "Добавить описание…").text, "у окна")
            verify(inPopup(popup, "Пью кофе").selected)
        }

        function test_cancelChangesNothing() {
            const popup = openXStatusPopup()
            mouseClick(inPopup(popup, "Курю"))
            mouseClick(inPopup(popup, "Отмена"))
            tryCompare(popup, "visible", false)
            compare(dispatches.count, 0)
            compare(App.chat.ownXStatusSet, false)

            const again = openXStatusPopup()
            verify(inPopup(again, "Без иконки").selected, "an edit that was cancelled is gone")
        }

        function test_resetClearsTheXStatusKeepingTheStandardStatus() {
            App.chat.setStandardStatus("away")
            App.chat.commitXStatus("status_015", "", true, "x")
            dispatches.clear()
            const popup = openXStatusPopup()
            mouseClick(inPopup(popup, "Сбросить X-статус"))
            const fields = lastDispatch()
            compare(fields.standardId, "away")
            compare(fields.birthday, false)
            compare(fields.xstatusId, undefined)
            compare(fields.xStatus, undefined)
            compare(fields.xstatusDesc, undefined)
            tryCompare(popup, "visible", false)
            verify(findChild(footer, "noXStatusIcon").visible)
        }

        function test_titleOnlyXStatusShowsNoPicture() {
            App.chat.commitXStatus("", "просто текст", false, "")
            verify(App.chat.ownXStatusSet)
            verify(!findChild(footer, "noXStatusIcon").visible)
            verify(!findChild(footer, "xStatusAssetPicture").visible)
            verify(!findChild(footer, "birthdayBalloon").visible)
        }

        function test_connectionErrorOffersRetry() {
            verify(!named(footer, "Retry"))
            footer.connectionError = "Couldn't reach the server"
            waitForRendering(footer)
            const retry = named(footer, "Retry")
            verify(retry)
            compare(retry.text, "Couldn't reach the server — retry")
            mouseClick(retry)
            compare(retries.count, 1)
        }

        function test_spinnerWhileConnecting() {
            verify(!named(footer, "Loading"))
            footer.isConnecting = true
            verify(named(footer, "Loading"))
        }

        function test_signOutAsks() {
            mouseClick(named(footer, "Sign out"))
            compare(signOuts.count, 1)
        }
    }
}
