#include "presentation/qml_types.h"
#include "presentation/theme/theme_controller.h"

#include <QQmlEngine>

namespace ostrel {

void registerThemeQmlTypes(QQmlEngine &) {
    // The registration is process-wide; each engine then creates (and owns)
    // its own instance.
    static const int registered =
        qmlRegisterSingletonType<ThemeController>(kCoreQmlUri, 1, 0, "Theme", [](QQmlEngine *, QJSEngine *) {
            return new ThemeController;
        });
    Q_UNUSED(registered);
}

} // namespace ostrel
