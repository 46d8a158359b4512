import QtQuick
import Ostrel.Core
import Ostrel

// A message's attachment by its kind: a picture, the media player's preview
// for audio and video, or the file chip (also whenever the others cannot
// show it).
Item {
    id: root

    property string address
    // "image" | "audio" | "video" | "file"
    property string kind
    property string fileName
    property bool openable: false
    property real maxWidth: 320
    property color backdrop: Theme.surface

    signal openRequested()

    readonly property bool _remote: /^https?:\/\//i.test(address)
    // A peer names the address: local files are read only when the app wrote
    // or picked them itself.
    readonly property bool _imageLoadable: _remote || openable
    property bool _imageFailed: false
    readonly property bool _mediaMissing: media.status === Loader.Error
    readonly property string _shown: kind === "image" && _imageLoadable && !_imageFailed ? "image"
                                   : (kind === "audio" || kind === "video") && !_mediaMissing ? "media"
                                   : "file"

    onAddressChanged: _imageFailed = false

    readonly property Item _item: _shown === "media" ? media.item : shown.item
    implicitWidth: _item ? Math.min(maxWidth, _item.implicitWidth) : 0
    implicitHeight: _item ? _item.implicitHeight : 0

    Loader {
        id: shown
        width: Math.min(root.maxWidth, item ? item.implicitWidth : 0)
        height: item ? item.implicitHeight : 0
        sourceComponent: root._shown === "image" ? imageComponent
                       : root._shown === "file" ? fileComponent
                       : null
    }

    // The media preview is its own view; until it loads (or when it cannot),
    // the file chip stands in.
    Loader {
        id: media
        objectName: "mediaSlot"
        active: root.kind === "audio" || root.kind === "video"
        visible: root._shown === "media"
        width: Math.min(root.maxWidth, item ? item.implicitWidth : 0)
        height: item ? item.implicitHeight : 0
        onActiveChanged: root._loadMedia()
        Component.onCompleted: root._loadMedia()
    }

    function _loadMedia() {
        if (!media.active)
            return
        media.setSource(Qt.resolvedUrl("../media/MediaPreview.qml"),
                        { source: root.address, isVideo: root.kind === "video", openable: root.openable })
    }

    onKindChanged: _loadMedia()

    Binding {
        target: media.item
        when: media.item !== null
        property: "source"
        value: root.address
    }

    Binding {
        target: media.item
        when: media.item !== null
        property: "openable"
        value: root.openable
    }

    Component {
        id: imageComponent

        ImageAttachment {
            address: root.address
            fileName: root.fileName
            backdrop: root.backdrop
            onFailedChanged: if (failed) root._imageFailed = true
            onOpenRequested: root.openRequested()
        }
    }

    Component {
        id: fileComponent

        FileChip {
            address: root.address
            fileName: root.fileName
            openable: root.openable
            maxWidth: root.maxWidth
            onOpenRequested: root.openRequested()
        }
    }
}
