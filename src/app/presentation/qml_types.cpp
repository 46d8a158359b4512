/*
 * Runs the registration of each area on one engine; call it before loading QML that imports
 * kCoreQmlUri, or its types will be unknown there.
 */
#include "presentation/qml_types.h"

namespace ostrel {

void registerQmlTypes(QQmlEngine &engine) {
    registerThemeQmlTypes(engine);
    registerIconsQmlTypes(engine);
    registerModelsQmlTypes(engine);
    registerShellQmlTypes(engine);
    registerFooterQmlTypes(engine);
    registerLoginQmlTypes(engine);
    registerSmileysQmlTypes(engine);
    registerComposerQmlTypes(engine);
    registerMediaQmlTypes(engine);
    registerSearchQmlTypes(engine);
    registerUpdaterQmlTypes(engine);
}

} // namespace ostrel
