/*
 * Registers the smiley types for QML: one shared catalogue named "Smileys", created on first use
 * and owned by the engine, and the drawable item.
 */
#include "presentation/qml_types.h"
#include "presentation/smileys/pixel_sprite_item.h"
#include "presentation/smileys/smiley_catalogue.h"

#include <QQmlEngine>

namespace ostrel {

void registerSmileysQmlTypes(QQmlEngine &) {
    qmlRegisterSingletonType<SmileyCatalogue>(kCoreQmlUri, 1, 0, "Smileys", [](QQmlEngine *, QJSEngine *) -> QObject * {
        return new SmileyCatalogue;
    });
    qmlRegisterType<PixelSpriteItem>(kCoreQmlUri, 1, 0, "PixelSpriteItem");
}

} // namespace ostrel
