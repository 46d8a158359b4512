import QtQuick
import Ostrel
import Ostrel.Core

// While the stored account is looked up: the app frame with a centred
// progress indicator.
Rectangle {
    color: Theme.appBackground

    Spinner {
        anchors.centerIn: parent
        size: 28
        Accessible.name: "Starting"
    }
}
