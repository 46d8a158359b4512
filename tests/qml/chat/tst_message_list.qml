import QtQuick
import QtTest
import Ostrel.Core
import Ostrel

// The message list on a plain model, newest first: older rows are asked for
// once per growth when the reader nears the oldest one, and rows appended
// for older messages leave what is shown in place.
Item {
    id: root
    width: 600
    height: 400

    ListModel {
        id: messages
    }

    function message(i) {
        return {
            messageId: "m" + i, text: "Message number " + i, richText: "Message number " + i,
            isOwn: i % 3 === 0, timeText: "12:00", dayLabel: "Today", startsNewDay: false,
            showsNewMessagesDivider: false, deliveryStatus: 1, isFailed: false, isEdited: false,
            attachmentUrl: "", attachmentKind: "", attachmentFileName: "", attachmentOpenable: false,
            hasReplyQuote: false, replyQuoteText: "", replyQuoteSender: "", sender: i % 3 === 0 ? "you" : "Bob",
            avatarInitial: "B", textRuns: [], hasSmileys: false, arriving: false, editFlash: false,
            exiting: false
        }
    }

    // Appends `n` older messages after the `count` loaded ones.
    function appendOlder(n) {
        const first = messages.count
        for (let i = first; i < first + n; ++i)
            messages.append(message(i))
    }

    Component {
        id: listComponent
        MessageList {
            width: root.width
            height: root.height
            model: messages
        }
    }

    SignalSpy {
        id: wanted
        signalName: "olderWanted"
    }

    TestCase {
        name: "MessageList"
        when: windowShown

        function init() {
            messages.clear()
            appendOlder(40)
        }

        function create(hasOlder) {
            const list = createTemporaryObject(listComponent, root, { hasOlder: hasOlder })
            verify(list)
            wanted.target = list
            wanted.clear()
            list.forceLayout()
            waitForRendering(list)
            return list
        }

        function test_theNewestRowIsAtTheBottom() {
            const list = create(false)
            const newest = list.itemAtIndex(0)
            verify(newest)
            const bottom = newest.mapToItem(list, 0, newest.height).y
            verify(Math.abs(bottom - list.height) < 1, "bottom at " + bottom)
        }

        function test_olderRowsAreAskedForOncePerGrowth() {
            const list = create(true)
            compare(wanted.count, 0)
            list.positionViewAtEnd()
            tryCompare(wanted, "count", 1)
            // Moving about near the oldest row asks no more until rows come.
            list.contentY += 20
            list.contentY -= 20
            wait(50)
            compare(wanted.count, 1)
            appendOlder(20)
            list.positionViewAtEnd()
            tryCompare(wanted, "count", 2)
        }

        function test_nothingIsAskedForWithoutOlderMessages() {
            const list = create(false)
            list.positionViewAtEnd()
            wait(50)
            compare(wanted.count, 0)
        }

        function test_olderRowsLeaveTheShownRowsInPlace() {
            const list = create(false)
            list.positionViewAtIndex(20, ListView.Center)
            list.forceLayout()
            const row = list.itemAtIndex(20)
            const before = row.mapToItem(list, 0, 0).y
            appendOlder(30)
            list.forceLayout()
            compare(row.mapToItem(list, 0, 0).y, before)
            compare(list.itemAtIndex(20), row)
        }
    }
}
