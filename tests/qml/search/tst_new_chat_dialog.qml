import QtQuick
import QtTest
import Ostrel.Core
import Ostrel

// The new-chat dialog searching the sample directory (the sample contacts
// and a few more people) as one types.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: dialogComponent
        NewChatDialog { }
    }

    SignalSpy {
        id: submissions
        signalName: "submitted"
    }

    TestCase {
        name: "NewChatDialog"
        when: windowShown

        function init() {
            App.showSampleShell()
        }

        function openDialog() {
            const dialog = createTemporaryObject(dialogComponent, root)
            verify(dialog)
            submissions.target = dialog
            submissions.clear()
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        function shown(dialog, name) {
            const item = findChild(dialog.contentItem, name)
            verify(item, name)
            return item.visible
        }

        // The result rows, by their accessible names.
        function rows(dialog) {
            const list = findChild(dialog.contentItem, "resultList")
            list.forceLayout()
            const names = []
            for (let i = 0; i < list.count; ++i)
                names.push(list.itemAtIndex(i).Accessible.name)
            return names
        }

        function test_theFieldIsFocusedAndNamed() {
            const dialog = openDialog()
            const field = findChild(dialog.contentItem, "nameField")
            verify(field.activeFocus)
            compare(field.Accessible.name, "Name")
            compare(field.placeholderText, "Search or enter a name")
        }

        function test_oneLetterShowsNeitherProgressNorNoMatches() {
            const dialog = openDialog()
            type("a")
            // Longer than the pause after typing.
            wait(400)
            verify(!shown(dialog, "searchProgress"))
            verify(!shown(dialog, "noMatches"))
            verify(!shown(dialog, "resultList"))
        }

        function test_twoLettersListTheDirectorysMatchesAndMoreLettersNarrowThem() {
            const dialog = openDialog()
            type("gr")
            tryVerify(() => shown(dialog, "resultList"))
            compare(rows(dialog), ["Grace Hopper"])
            verify(!shown(dialog, "searchProgress"))
            verify(!shown(dialog, "noMatches"))

            type("x")
            tryVerify(() => shown(dialog, "noMatches"))
            verify(!shown(dialog, "resultList"))
        }

        function test_aQueryNobodyMatchesSaysSo() {
            const dialog = openDialog()
            type("zq")
            tryVerify(() => shown(dialog, "noMatches"))
            verify(!shown(dialog, "resultList"))
            verify(!shown(dialog, "searchProgress"))
        }

        function test_clickingAMatchStartsAChatWithItsAddress() {
            const dialog = openDialog()
            type("frank")
            tryVerify(() => shown(dialog, "resultList"))
            const list = findChild(dialog.contentItem, "resultList")
            const row = list.itemAtIndex(0)
            compare(row.Accessible.name, "Frank Miller")
            compare(row.Accessible.role, Accessible.Button)
            mouseClick(row)
            tryCompare(dialog, "visible", false)
            compare(submissions.count, 1)
            compare(submissions.signalArguments[0][0], "frank@localhost")
        }

        function test_enterStartsWithTheTrimmedText() {
            const dialog = openDialog()
            type("  zed@localhost ")
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            compare(submissions.count, 1)
            compare(submissions.signalArguments[0][0], "zed@localhost")
        }

        function test_reopeningStartsAFreshSearch() {
            const dialog = openDialog()
            type("zq")
            tryVerify(() => shown(dialog, "noMatches"))
            dialog.close()
            tryCompare(dialog, "visible", false)
            compare(submissions.count, 0)

            dialog.open()
            tryCompare(dialog, "opened", true)
            verify(!shown(dialog, "noMatches"))
            compare(findChild(dialog.contentItem, "nameField").text, "")
        }
    }
}
