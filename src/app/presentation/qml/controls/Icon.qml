import QtQuick

// One outline icon by name (a file of assets/icons/), drawn by the "icon"
// image provider with this stroke width and colour at the size it is shown.
// The stroke is in the icon's 24-unit grid: 1.75 on the rail, 1.5 elsewhere.
//   Icon { name: "sun"; size: 14; color: Theme.textSecondary; stroke: 1.5 }
Image {
    id: root

    property string name
    property real size: 16
    property color color: "black"
    property real stroke: 1.5

    width: size
    height: size
    // sourceSize is in logical pixels: for image providers Qt asks for
    // sourceSize times the window's device pixel ratio and shows the result at
    // sourceSize, so the icon is drawn pixel for pixel on every screen.
    sourceSize: Qt.size(Math.ceil(size), Math.ceil(size))
    fillMode: Image.PreserveAspectFit
    smooth: true
    cache: true
    source: name === "" ? ""
                        : "image://icon/" + name + "?stroke=" + stroke
                          + "&color=" + root.color.toString().substring(1)

    Accessible.ignored: true
}
