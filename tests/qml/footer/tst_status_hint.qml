import QtQuick
import QtTest
import Ostrel
import Ostrel.Core

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: markComponent
        Rectangle {
            property alias hint: hint
            width: 12
            height: 12
            radius: 6
            color: "green"
            StatusHint {
                id: hint
                hoverText: "Пью кофе — у окна"
                title: ""
                description: "у окна"
            }
        }
    }

    TestCase {
        name: "StatusHint"
        when: windowShown

        function test_desktopShowsTheHoverTextAfterAPause() {
            const mark = createTemporaryObject(markComponent, root, {x: 100, y: 100})
            mouseMove(mark, 6, 6)
            wait(150)
            const tip = findChild(mark.hint, "statusHintToolTip")
            verify(tip)
            verify(!tip.opened, "not before 350 ms")
            tryCompare(tip, "opened", true, 1000)
            compare(tip.text, "Пью кофе — у окна")
            mouseClick(mark, 6, 6)
            verify(!findChild(mark.hint, "statusHintCard"), "a click opens nothing on desktop")
        }

        function test_touchTapOpensACardBesideTheMark() {
            const cases = [
                {tag: "room below", y: 100, below: true},
                {tag: "near the bottom", y: 360, below: false},
            ]
            for (const c of cases) {
                const mark = createTemporaryObject(markComponent, root, {x: 570, y: c.y})
                mark.hint.touch = true
                mouseClick(mark, 6, 6)
                const card = findChild(mark.hint, "statusHintCard")
                verify(card, c.tag)
                tryCompare(card, "opened", true)
                compare(card.title, "Пью кофе — у окна", "the hover text stands in for a missing title")
                compare(card.description, "у окна")
                compare(card.width, 240)
                compare(card.x, 600 - 248, "kept off the right edge")
                if (c.below)
                    compare(card.y, c.y + 12 + 6)
                else
                    compare(card.y + card.height, c.y - 6)
                card.close()
                tryVerify(() => !findChild(mark.hint, "statusHintCard"), 1000, "the card goes once closed")
            }
        }
    }
}
