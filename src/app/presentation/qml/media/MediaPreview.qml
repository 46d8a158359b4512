import QtQuick
import QtMultimedia
import Ostrel.Core
import Ostrel

// An audio or video attachment played inside its message row: a voice pill
// for audio, a video frame for video, the file chip once the player fails.
// The media opens paused; nothing plays until the user asks.
Item {
    id: root

    // A web address or a local path.
    property string source
    property bool isVideo: false
    // The row's word on whether the app may open this address itself: a
    // local file is played only then, and the file chip opens only then.
    property bool openable: false

    // Seconds; the duration is kept only once the player knows it.
    property real position: 0
    property real duration: 0
    property bool playerFailed: false
    // A local file the app may not read is never handed to the player.
    readonly property bool refused: source !== "" && Playback.sourceUrl(source, openable).toString() === ""
    readonly property bool failed: playerFailed || refused
    readonly property bool playing: player.playbackState === MediaPlayer.PlayingState
    readonly property bool loaded: player.mediaStatus === MediaPlayer.LoadedMedia
                                   || player.mediaStatus === MediaPlayer.BufferingMedia
                                   || player.mediaStatus === MediaPlayer.BufferedMedia
                                   || player.mediaStatus === MediaPlayer.EndOfMedia

    function toggle() {
        if (playing)
            player.pause()
        else
            player.play()
    }

    function seek(fraction) {
        player.position = Playback.seekTarget(fraction, duration)
    }

    implicitWidth: view.implicitWidth
    implicitHeight: view.implicitHeight

    // A row rebuilt for another attachment starts over.
    onSourceChanged: {
        position = 0
        duration = 0
        playerFailed = false
    }

    MediaDevices {
        id: devices
    }

    AudioOutput {
        id: speaker
    }

    MediaPlayer {
        id: player
        source: Playback.sourceUrl(root.source, root.openable)
        // Without a sound device the player gets no audio output: Qt's
        // FFmpeg backend crashes writing to an output that never opened.
        audioOutput: devices.audioOutputs.length > 0 ? speaker : null
        videoOutput: root.isVideo && view.item && view.item.videoOutput ? view.item.videoOutput : null
        onPositionChanged: root.position = player.position / 1000
        onDurationChanged: {
            if (player.duration > 0)
                root.duration = player.duration / 1000
        }
        onErrorOccurred: root.playerFailed = true
        // A video opens paused rather than stopped, so that its first
        // picture shows before it plays.
        onMediaStatusChanged: {
            if (root.isVideo && player.mediaStatus === MediaPlayer.LoadedMedia
                    && player.playbackState === MediaPlayer.StoppedState)
                player.pause()
        }
    }

    Loader {
        id: view
        objectName: "mediaView"
        sourceComponent: root.failed ? chip : root.isVideo ? video : pill
    }

    Component {
        id: pill
        VoicePill {
            objectName: "voicePill"
            width: Math.min(implicitWidth, root.width > 0 ? root.width : implicitWidth)
            playing: root.playing
            position: root.position
            duration: root.duration
            onClicked: root.toggle()
        }
    }

    Component {
        id: video
        VideoFrame {
            objectName: "videoFrame"
            playing: root.playing
            loaded: root.loaded
            position: root.position
            duration: root.duration
            onToggleRequested: root.toggle()
            onSeekRequested: (fraction) => root.seek(fraction)
        }
    }

    Component {
        id: chip
        FileChip {
            objectName: "fallbackChip"
            address: root.source
            fileName: Playback.fileName(root.source)
            openable: root.openable
            onOpenRequested: App.chat.openAttachment(root.source)
        }
    }
}
