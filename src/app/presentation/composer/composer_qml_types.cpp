/*
 * Registers the composer's controller, key catcher and outside-tap watcher under one URI as
 * version 1.0, which lets QML create them by name.
 */
#include "presentation/qml_types.h"

#include "presentation/composer/composer_controller.h"
#include "presentation/composer/global_key_catcher.h"
#include "presentation/composer/outside_tap_watcher.h"

#include <QQmlEngine>

namespace ostrel {

void registerComposerQmlTypes(QQmlEngine &) {
    qmlRegisterType<ComposerController>(kCoreQmlUri, 1, 0, "ComposerController");
    qmlRegisterType<GlobalKeyCatcher>(kCoreQmlUri, 1, 0, "GlobalKeyCatcher");
    qmlRegisterType<OutsideTapWatcher>(kCoreQmlUri, 1, 0, "OutsideTapWatcher");
}

} // namespace ostrel
