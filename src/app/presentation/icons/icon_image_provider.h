#pragma once

#include <QQuickImageProvider>

namespace ostrel {

// Serves the outline icons shipped in the resources (":/assets/icons/") to QML
// as "image://icon/<name>?stroke=<width>&color=<hex rgb or argb>", drawn at the
// size the Image asks for so they stay sharp at every device pixel ratio.
// Without a stroke the icon keeps its own width; without a colour it is black.
// An unknown name gives a transparent image and a warning.
class IconImageProvider : public QQuickImageProvider {
public:
    static constexpr const char *kId = "icon";
    // Lucide draws on a 24-unit grid; used when the Image asks for no size.
    static constexpr int kNaturalSize = 24;

    IconImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace ostrel
