/*
 * Makes the shell's C++ types available to QML under kCoreQmlUri, version 1.0. Views create the
 * first four themselves, while Overlays is a singleton built on first use. Registration is
 * process-wide, so the engine parameter stays unused; it must run before QML using these names
 * loads.
 */
#include "presentation/qml_types.h"

#include "presentation/shell/escape_chain.h"
#include "presentation/shell/overlays.h"
#include "presentation/shell/phone_slide.h"
#include "presentation/shell/rail_model.h"
#include "presentation/shell/shell_controller.h"

#include <QQmlEngine>

namespace ostrel {

void registerShellQmlTypes(QQmlEngine &) {
    qmlRegisterType<ShellController>(kCoreQmlUri, 1, 0, "ShellController");
    qmlRegisterType<RailModel>(kCoreQmlUri, 1, 0, "RailModel");
    qmlRegisterType<EscapeChain>(kCoreQmlUri, 1, 0, "EscapeChain");
    qmlRegisterType<PhoneSlide>(kCoreQmlUri, 1, 0, "PhoneSlide");
    // One stack of open popups per engine, owned by it.
    qmlRegisterSingletonType<Overlays>(kCoreQmlUri, 1, 0, "Overlays",
                                       [](QQmlEngine *, QJSEngine *) { return new Overlays; });
}

} // namespace ostrel
