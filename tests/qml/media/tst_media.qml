import QtQuick
import QtTest
import Ostrel.Core
import Ostrel

// The media preview on real files (tone.wav and clip.y4m, made by
// make-media): the voice pill, the video frame, the fallback to the file chip
// and the seek slider.
Item {
    id: root
    width: 600
    height: 500

    readonly property string tone: Qt.resolvedUrl("tone.wav").toString()
    readonly property string clip: Qt.resolvedUrl("clip.y4m").toString()

    Component {
        id: previewComponent
        MediaPreview { }
    }

    Component {
        id: pillComponent
        VoicePill { }
    }

    Component {
        id: frameComponent
        VideoFrame { }
    }

    Component {
        id: sliderComponent
        SeekSlider { width: 200 }
    }

    SignalSpy {
        id: seeks
        signalName: "seekRequested"
    }

    TestCase {
        name: "MediaPreview"
        when: windowShown

        // A preview of a file the app may read (one it wrote or picked).
        function preview(source, isVideo) {
            const item = createTemporaryObject(previewComponent, root,
                                               { source: source, isVideo: !!isVideo, openable: true })
            verify(item)
            return item
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function test_thePillShowsZeroUntilTheDurationIsKnownThenTheTotal() {
            const item = preview("")
            const text = child(item, "durationText")
            compare(text.text, "00:00")
            item.source = root.tone
            tryCompare(text, "text", "00:02", 5000)
            verify(!item.playing)
            compare(item.position, 0)
        }

        function test_clickingThePillPlaysAndClickingAgainPauses() {
            const item = preview(root.tone)
            tryVerify(() => item.loaded, 5000)
            const pill = child(item, "voicePill")
            const button = child(item, "playButton")
            compare(button.Accessible.name, "Play")

            mouseClick(pill, pill.width - 60, pill.height / 2)
            tryCompare(item, "playing", true, 5000)
            compare(button.Accessible.name, "Pause")
            tryVerify(() => item.position > 0, 5000)

            mouseClick(button)
            tryCompare(item, "playing", false, 5000)
            compare(button.Accessible.name, "Play")
        }

        function test_aSourceThePlayerCannotOpenFallsBackToTheFileChip() {
            const item = preview("/nonexistent/voice message.ogg")
            tryCompare(item, "failed", true, 5000)
            verify(!item.refused)
            const chip = child(item, "fallbackChip")
            compare(chip.Accessible.name, "voice message.ogg")
            compare(chip.Accessible.role, Accessible.Button)
            verify(!findChild(item, "voicePill"))
        }

        function test_aLocalFileThePeerNamedIsNeitherPlayedNorOpened() {
            const item = createTemporaryObject(previewComponent, root, { source: root.tone.replace("file://", "") })
            verify(item.refused)
            verify(item.failed)
            const chip = child(item, "fallbackChip")
            compare(chip.Accessible.name, "tone.wav")
            compare(chip.Accessible.role, Accessible.StaticText)
            // It stays the chip: nothing was loaded to report a duration.
            wait(300)
            compare(item.duration, 0)
            verify(!findChild(item, "voicePill"))
        }

        function test_aBrokenVideoFallsBackToTheFileChipToo() {
            const item = preview(Qt.resolvedUrl("tst_media.qml").toString().replace(".qml", ".mp4"), true)
            tryCompare(item, "failed", true, 5000)
            verify(findChild(item, "fallbackChip"))
            verify(!findChild(item, "videoFrame"))
        }

        function test_withFortyPercentPlayedThirteenBarsAreFilled() {
            const pill = createTemporaryObject(pillComponent, root, { position: 4, duration: 10 })
            compare(pill.filledBars, 13)
            const bars = child(pill, "bars")
            let accent = 0
            for (let i = 0; i < bars.children.length; ++i) {
                const slot = bars.children[i]
                if (slot.filled !== undefined && slot.filled)
                    ++accent
            }
            compare(accent, 13)
        }

        function test_aLongVideoShowsHoursInItsPosition() {
            const frame = createTemporaryObject(frameComponent, root, { position: 3909.4, duration: 4500 })
            compare(child(frame, "positionText").text, "1:05:09")
            const slider = child(frame, "seekSlider")
            verify(Math.abs(slider.value - 3909.4 / 4500) < 1e-6)
        }

        function test_theSliderSeeksOnlyWhenTheDragEnds() {
            const slider = createTemporaryObject(sliderComponent, root, { fraction: 0.25 })
            seeks.target = slider
            seeks.clear()
            compare(slider.value, 0.25)

            const y = slider.height / 2
            mousePress(slider, slider.width * 0.25, y)
            mouseMove(slider, slider.width * 0.5, y)
            mouseMove(slider, slider.width * 0.75, y)
            // The position moves on under the handle; the dragged value stays.
            slider.fraction = 0.3
            verify(Math.abs(slider.value - 0.75) < 0.05, slider.value)
            compare(seeks.count, 0)

            mouseRelease(slider, slider.width * 0.75, y)
            compare(seeks.count, 1)
            verify(Math.abs(seeks.signalArguments[0][0] - 0.75) < 0.05)
            // Back to following the player.
            slider.fraction = 0.8
            compare(slider.value, 0.8)
        }

        function test_aVideoShowsASpinnerUntilLoadedThenThePictureAndItsControls() {
            const item = preview(root.clip, true)
            const frame = child(item, "videoFrame")
            compare(frame.width, 280)
            const picture = child(frame, "picture")
            if (!item.loaded) {
                verify(child(frame, "loadingSpinner").visible)
                compare(picture.height, 160)
            }
            tryVerify(() => item.loaded, 5000)
            verify(!child(frame, "loadingSpinner").visible)
            // Opened paused, the square clip shows its first picture at the
            // frame's width.
            tryCompare(picture, "height", 280, 5000)
            verify(!item.playing)
            compare(child(frame, "positionText").text, "00:00")
            const play = child(frame, "playButton")
            compare(play.Accessible.name, "Play")
            mouseClick(play)
            tryCompare(item, "playing", true, 5000)
            compare(play.Accessible.name, "Pause")
            mouseClick(play)
            tryCompare(item, "playing", false, 5000)
        }

        function test_draggingTheVideoSliderSeeksThePlayerOnRelease() {
            const item = preview(root.clip, true)
            tryVerify(() => item.duration > 0, 5000)
            const slider = child(item, "seekSlider")
            const y = slider.height / 2
            mousePress(slider, 0, y)
            mouseMove(slider, slider.width / 2, y)
            wait(100)
            compare(item.position, 0)
            mouseRelease(slider, slider.width / 2, y)
            tryVerify(() => item.position > 0.5, 5000)
        }
    }
}
