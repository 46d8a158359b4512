#include "presentation/icons/icon_image_provider.h"
#include "presentation/qml_types.h"

#include <QQmlEngine>

namespace ostrel {

void registerIconsQmlTypes(QQmlEngine &engine) {
    // The engine owns its image providers.
    engine.addImageProvider(QLatin1String(IconImageProvider::kId), new IconImageProvider);
}

} // namespace ostrel
