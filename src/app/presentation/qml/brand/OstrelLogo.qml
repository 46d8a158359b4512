import QtQuick
import Ostrel.Core

// The brand picture as a square of `size` with rounded corners.
RoundedPicture {
    property real size: 40

    width: size
    height: size
    source: "qrc:/assets/brand/app_icon_512.png"
    Accessible.ignored: true
}
