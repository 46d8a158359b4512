import QtQuick
import QtTest
import Ostrel.Core
import Ostrel

// A message's attachment by kind: a picture that loads is drawn as one and
// opens on click; a picture that fails, or a local one the app did not write
// itself, is drawn as the file chip; a chip opens only what may be opened.
Item {
    id: root
    width: 600
    height: 400

    readonly property string picture: Qt.resolvedUrl("../../../assets/brand/app_icon_512.png")

    Component {
        id: previewComponent
        AttachmentPreview { }
    }

    SignalSpy {
        id: opens
        signalName: "openRequested"
    }

    TestCase {
        name: "AttachmentPreview"
        when: windowShown

        function create(properties) {
            const preview = createTemporaryObject(previewComponent, root, properties)
            verify(preview)
            opens.target = preview
            opens.clear()
            return preview
        }

        function test_aPictureIsDrawnAndOpensOnClick() {
            const preview = create({ address: root.picture, kind: "image", fileName: "app_icon_512.png",
                                     openable: true })
            const image = findChild(preview, "imageAttachment")
            verify(image)
            tryVerify(() => preview.width === 240 && preview.height === 240)
            compare(image.Accessible.role, Accessible.Button)
            mouseClick(image)
            compare(opens.count, 1)
        }

        function test_aPictureThatFailsIsAFileChip() {
            const preview = create({ address: root.picture + ".missing", kind: "image",
                                     fileName: "gone.png", openable: true })
            tryVerify(() => findChild(preview, "fileChip") !== null)
            compare(findChild(preview, "imageAttachment"), null)
        }

        function test_aLocalPictureTheAppDidNotWriteIsNotRead() {
            const preview = create({ address: "/etc/secret.png", kind: "image", fileName: "secret.png",
                                     openable: false })
            const chip = findChild(preview, "fileChip")
            verify(chip)
            // Shown by its address, not opened.
            compare(findChild(chip, "fileChipAddress").text, "/etc/secret.png")
            verify(findChild(chip, "fileChipAddress").visible)
            mouseClick(chip)
            compare(opens.count, 0)
        }

        function test_audioAndVideoGoToTheMediaPreview() {
            for (const kind of ["audio", "video"]) {
                const preview = create({ address: "http://127.0.0.1:9/clip." + kind, kind: kind,
                                         fileName: "clip." + kind, openable: true })
                const slot = findChild(preview, "mediaSlot")
                tryCompare(slot, "status", Loader.Ready)
                compare(slot.item.source, "http://127.0.0.1:9/clip." + kind)
                compare(slot.item.isVideo, kind === "video")
                compare(slot.item.openable, true)
                preview.openable = false
                compare(slot.item.openable, false)
            }
        }

        function test_aFileOpensOnlyWhenItMay() {
            const preview = create({ address: "https://upload.example.org/tickets.pdf", kind: "file",
                                     fileName: "tickets.pdf", openable: true })
            const chip = findChild(preview, "fileChip")
            compare(chip.Accessible.name, "tickets.pdf")
            compare(chip.Accessible.role, Accessible.Button)
            verify(!findChild(chip, "fileChipAddress").visible)
            mouseClick(chip)
            compare(opens.count, 1)
        }
    }
}
